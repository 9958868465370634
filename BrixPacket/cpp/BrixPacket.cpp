/*
 * Declares the bit layout of a Brix packet: each constructor registers its fields with their owner
 * and a bit width, and nested parts register in the same way with nested_Width. The packet holds a
 * container header, a data header with four object descriptors, and the data part with one
 * ancillary, one audio and two video objects. The audio and video payloads start at 0 bits and are
 * sized when they are generated.
 */
#include "BrixPacket.h"

namespace {
// Nested parts take their size from their own fields.
constexpr uint32_t nested_Width = 32;
}  // namespace

BrixTransType::BrixTransType() {
  // Four 8-bit fields: 32 bits in all.
  TransmissionTypeReservedA.set_Field(this, 8);
  TransmissionTypeReservedB.set_Field(this, 8);
  TransmissionRate.set_Field(this, 8);
  VideoFrameRate.set_Field(this, 8);
}

BrixContainerType::BrixContainerType() {
  SizeOfExtendedHeadr.set_Field(this, 8);
  ContainerTypeReserved.set_Field(this, 8);
  NumberOfObjects.set_Field(this, 8);
  Mode.set_Field(this, 8);
}

// Declared widths add to 32 + 32 + 64 + 32 + 32 = 192 bits, counting both nested 32-bit type
// parts.
BrixContainerHeader::BrixContainerHeader() {
  ContainerCnt.set_Field(this, 32);
  ClipId.set_Field(this, 32);
  TimeStamp.set_Field(this, 64);
  TransType.set_Field(this, nested_Width);
  ContainerType.set_Field(this, nested_Width);
}

// Each descriptor declares 16 + 8 + 8 + 32 + 32 + 32 = 128 bits, so the four descriptors of the
// data header take 512.
BrixObjectDesc::BrixObjectDesc() {
  ObjectIndex.set_Field(this, 16);
  ObjectLinkPointer.set_Field(this, 8);
  ObjectType.set_Field(this, 8);
  ObjectSize.set_Field(this, 32);
  ObjectOffset.set_Field(this, 32);
  ObjectTypeDef.set_Field(this, 32);
}

BrixDataHeader::BrixDataHeader() {
  for (BrixObjectDesc& desc : Object) desc.set_Field(this, nested_Width);
}

// Eight 4-bit fields: each palette adds 32 bits.
BrixColorPalette::BrixColorPalette() {
  for (KrvField* f : {&BlueIntensityCode, &BlueIntensityValue, &GreenIntensityCode, &GreenIntensityValue,
                      &RedIntensityCode, &RedIntensityValue, &PaletteColor, &PaletteNum})
    f->set_Field(this, 4);
}

// The palette count is read once here, and palettes past it get no field. The fixed fields add to
// 128 bits, so with 2 palettes the object declares 128 + 2 * 32 = 192.
BrixAncillaryObj::BrixAncillaryObj() : num_Palettes(BrixGenParams::GetNumPalettes()) {
  FramesFields.set_Field(this, 4);
  // 14 bits hold at most 16383 columns or rows.
  NumColumns.set_Field(this, 14);
  NumberRows.set_Field(this, 14);
  // The loop counts down, so index 3 is registered first and index 0 last.
  for (uint32_t i = 4; i-- > 0;) BitsPerSubPixel[i].set_Field(this, 4);
  PackingTableNum.set_Field(this, 4);
  PixelArrayOrder.set_Field(this, 4);
  PixelAspectRatio.set_Field(this, 4);
  ColorInfoType.set_Field(this, 4);
  Undefined.set_Field(this, 12);
  TileNum.set_Field(this, 8);
  TanThetaCorrection.set_Field(this, 4);
  Gamma.set_Field(this, 8);
  NumContainerPerClip.set_Field(this, 32);
  for (uint32_t p = 0; p < num_Palettes; ++p) ColorPalette[p].set_Field(this, nested_Width);
}

// Empty until generated: the audio object is sized by its size source.
BrixAudioObj::BrixAudioObj() { AudioData.set_Field(this, 0); }

// The video payload is likewise empty until BrixVideoDataField copies in picture rows, or leaves
// it at 0 bits.
BrixVideoObj::BrixVideoObj() { VideoData.set_Field(this, 0); }

BrixData::BrixData() {
  AncillaryObj.set_Field(this, nested_Width);
  AudioObj.set_Field(this, nested_Width);
  // Two video objects follow the audio object.
  for (BrixVideoObj& video : VideoObj) video.set_Field(this, nested_Width);
}

BrixPacket::BrixPacket() {
  ContainerHeader.set_Field(this, nested_Width);
  DataHeader.set_Field(this, nested_Width);
  Data.set_Field(this, nested_Width);
}
