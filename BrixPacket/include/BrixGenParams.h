// The parameter block of a Brix packet stream: one field value source per
// generated field, 64 palette groups and the test picture of the current
// packet. The driver and the collector each own one.
#ifndef BRIX_GEN_PARAMS_H
#define BRIX_GEN_PARAMS_H

#include <cstdint>

#include "BrixPacketDefElemGen.h"
#include "KrvImage.h"

// The sources of one colour palette.
class BrixPaletteParams {
 public:
  BrixPacketDefElemGen PaletteNum;
  BrixPacketDefElemGen PaletteColor;
  BrixPacketDefElemGen RedIntensityValue;
  BrixPacketDefElemGen RedIntensityCode;
  BrixPacketDefElemGen GreenIntensityValue;
  BrixPacketDefElemGen GreenIntensityCode;
  BrixPacketDefElemGen BlueIntensityValue;
  BrixPacketDefElemGen BlueIntensityCode;
};

class BrixGenParams {
 public:
  // Room for this many palettes in the block and in the ancillary object.
  static constexpr uint32_t max_Palettes = 64;
  static constexpr uint32_t num_Objects = 4;

  BrixGenParams() = default;
  BrixGenParams(const BrixGenParams&) = delete;
  BrixGenParams& operator=(const BrixGenParams&) = delete;

  // Attaches the entry file's G_ generators to the sources; a whole key
  // first, then the indexed key for its own member.
  static void LoadFromConfig(BrixGenParams& params);
  // N_BRIX_NUM_PALLETES (value form, so a missing entry is reported and
  // stops), held to the 0 to 64 palettes the packet has room for.
  static uint32_t GetNumPalettes();
  // The constants both components set after LoadFromConfig for each packet:
  // the test picture's width and height, and an empty audio object. They
  // override any generator attached to those sources.
  void SetPictureConsts();

  BrixPacketDefElemGen ClipId;
  BrixPacketDefElemGen VideoFrameRate;
  BrixPacketDefElemGen TransmissionRate;
  BrixPacketDefElemGen Mode;
  BrixPacketDefElemGen NumberOfObjects;
  BrixPacketDefElemGen SizeOfExtendedHeader;
  BrixPacketDefElemGen ObjectType[num_Objects];
  BrixPacketDefElemGen ObjectLinkPointer[num_Objects];
  BrixPacketDefElemGen ObjectIndex[num_Objects];
  BrixPacketDefElemGen ObjectSize[num_Objects];
  BrixPacketDefElemGen ObjectOffset[num_Objects];
  BrixPacketDefElemGen ObjectTypeDef[num_Objects];
  BrixPacketDefElemGen NumberRows;
  BrixPacketDefElemGen NumColumns;
  BrixPacketDefElemGen FramesFields;
  BrixPacketDefElemGen ColorInfoType;
  BrixPacketDefElemGen PixelAspectRatio;
  BrixPacketDefElemGen PixelArrayOrder;
  BrixPacketDefElemGen PackingTableNum;
  BrixPacketDefElemGen BitsPerSubPixel[4];
  BrixPacketDefElemGen Gamma;
  BrixPacketDefElemGen TanThetaCorrection;
  BrixPacketDefElemGen TileNum;
  BrixPacketDefElemGen Undefined;
  BrixPacketDefElemGen NumContainerPerClip;
  BrixPaletteParams Palettes[max_Palettes];
  KrvImage TestImage;
};

// The user argument of the computed fields: the block and the object index.
struct BrixUserArg {
  BrixGenParams* params = nullptr;
  uint32_t object_Index = 0;
};

#endif
