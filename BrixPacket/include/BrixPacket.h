// The Brix packet: a container of one picture (or its two interlaced
// fields) with the headers that describe it. Each part registers its fields
// and nested parts in layout order, field 0 in the lowest bits; nested parts
// are registered with 32 bits and take their size from their own fields.
//
//   BrixPacket           BrixContainerHeader (192) | BrixDataHeader (512) | BrixData
//   BrixContainerHeader  ContainerCnt 32, ClipId 32, TimeStamp 64, TransType, ContainerType
//   BrixDataHeader       OBJECT0 .. OBJECT3, 128 bits each
//   BrixData             ancillary object (128 + 32 per palette), audio, two video objects
#ifndef BRIX_PACKET_H
#define BRIX_PACKET_H

#include <cstdint>

#include "BrixComputedFields.h"
#include "BrixGenParams.h"
#include "KrvPacket.h"

class BrixTransType : public KrvPacket {
 public:
  BrixTransType();
  KrvField TransmissionTypeReservedA;
  KrvField TransmissionTypeReservedB;
  KrvField TransmissionRate;
  KrvField VideoFrameRate;
};

class BrixContainerType : public KrvPacket {
 public:
  BrixContainerType();
  KrvField SizeOfExtendedHeadr;
  KrvField ContainerTypeReserved;
  BrixNumberOfObjectsField NumberOfObjects;
  KrvField Mode;
};

class BrixContainerHeader : public KrvPacket {
 public:
  BrixContainerHeader();
  KrvField ContainerCnt;
  KrvField ClipId;
  BrixTimeStampField TimeStamp;
  BrixTransType TransType;
  BrixContainerType ContainerType;
};

class BrixObjectDesc : public KrvPacket {
 public:
  BrixObjectDesc();
  KrvField ObjectIndex;
  KrvField ObjectLinkPointer;
  KrvField ObjectType;
  BrixObjectSizeField ObjectSize;
  BrixObjectOffsetField ObjectOffset;
  KrvField ObjectTypeDef;
};

class BrixDataHeader : public KrvPacket {
 public:
  BrixDataHeader();
  BrixObjectDesc Object[BrixGenParams::num_Objects];
};

class BrixColorPalette : public KrvPacket {
 public:
  BrixColorPalette();
  KrvField BlueIntensityCode;
  KrvField BlueIntensityValue;
  KrvField GreenIntensityCode;
  KrvField GreenIntensityValue;
  KrvField RedIntensityCode;
  KrvField RedIntensityValue;
  KrvField PaletteColor;
  KrvField PaletteNum;
};

// Registers the first N_BRIX_NUM_PALLETES palettes of its 64.
class BrixAncillaryObj : public KrvPacket {
 public:
  BrixAncillaryObj();
  uint32_t GetNumPalettes() const { return num_Palettes; }

  KrvField FramesFields;
  KrvField NumColumns;
  KrvField NumberRows;
  KrvField BitsPerSubPixel[4];  // registered 3, 2, 1, 0
  KrvField PackingTableNum;
  KrvField PixelArrayOrder;
  KrvField PixelAspectRatio;
  KrvField ColorInfoType;
  KrvField Undefined;
  KrvField TileNum;
  KrvField TanThetaCorrection;
  KrvField Gamma;
  KrvField NumContainerPerClip;
  BrixColorPalette ColorPalette[BrixGenParams::max_Palettes];

 private:
  uint32_t num_Palettes = 0;
};

// An object whose data may be empty adds no bits to the packet's value.
class BrixAudioObj : public KrvPacket {
 public:
  BrixAudioObj();
  BrixAudioDataField AudioData;
};

class BrixVideoObj : public KrvPacket {
 public:
  BrixVideoObj();
  BrixVideoDataField VideoData;
};

class BrixData : public KrvPacket {
 public:
  BrixData();
  BrixAncillaryObj AncillaryObj;
  BrixAudioObj AudioObj;
  BrixVideoObj VideoObj[2];  // objects 2 and 3
};

class BrixPacket : public KrvPacket {
 public:
  BrixPacket();
  BrixContainerHeader ContainerHeader;
  BrixDataHeader DataHeader;
  BrixData Data;
};

#endif
