#include "BrixComputedFields.h"

#include <string>

#include "BrixGenParams.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvSimTime.h"

namespace {

// An optional number: its value, else (silently) the default.
int optional_Int(const char* key, int default_Value) {
  int value = default_Value;
  if (Is_Entry_Exist(key, ext_Kind_Number)) GetInt(value, key);
  return value;
}

}  // namespace

uint32_t brix_Interlaced_Value() { return static_cast<uint32_t>(optional_Int("N_BRIX_FRAMES_INTERLACED", 1)); }

namespace {

bool is_Interlaced(BrixGenParams& p) { return p.FramesFields.GetValue() == brix_Interlaced_Value(); }

}  // namespace

void BrixTimeStampField::GenValue(void*) { SetUint64(get_Sim_Time()); }

void BrixNumberOfObjectsField::GenValue(void* user_Arg) {
  if (!user_Arg) return;
  params = static_cast<BrixUserArg*>(user_Arg)->params;
  if (!params) return;
  const int simple = optional_Int("N_BRIX_MODE_SIMPLE_HDR", 0);
  BrixPacketDefElemGen& source = params->NumberOfObjects;
  // Mode is generated after this field: its value is the previous packet's.
  if (params->Mode.GetValue() != static_cast<uint32_t>(simple) && source.HasGenerator())
    source.SetMode(BrixPacketDefElemGen::mode_Generator);
  else
    source.SetWordConst(4, true);
  GetValue() = source.gen();
}

bool BrixObjectField::take_Arg(void* user_Arg) {
  if (!user_Arg) return false;
  const BrixUserArg& arg = *static_cast<BrixUserArg*>(user_Arg);
  if (!arg.params || arg.object_Index >= BrixGenParams::num_Objects) return false;
  params = arg.params;
  object_Index = arg.object_Index;
  return true;
}

// The frame mode is drawn once per packet: the first draw becomes the
// source's constant, so every later use in the packet sees the same value.
uint32_t BrixObjectSizeField::video_Size() {
  BrixGenParams& p = *params;
  p.FramesFields.SetConst(p.FramesFields.gen(), true);
  const KrvImage& image = p.TestImage;
  if (!image.HasMatrix()) return 0;
  const uint32_t bytes_Per_Pixel = image.GetBitDepth() / 8;
  const uint32_t width = image.GetWidth();
  if (!is_Interlaced(p)) return object_Index == 2 ? width * image.GetHeight() * bytes_Per_Pixel : 0;
  const uint32_t rows = object_Index == 2 ? image.GetInterlacedOddHeight() : image.GetInterlacedEvenHeight();
  return width * rows * bytes_Per_Pixel;
}

void BrixObjectSizeField::GenValue(void* user_Arg) {
  if (!take_Arg(user_Arg)) return;
  BrixPacketDefElemGen& source = params->ObjectSize[object_Index];
  uint32_t size = 0;
  switch (object_Index) {
    case 0:
      size = 16 + 4 * BrixGenParams::GetNumPalettes();
      break;
    case 1:
      // The audio size is whatever the bench put into its source (0): the
      // header then agrees with the offsets and with the audio data.
      GetValue() = source.GetValue();
      return;
    default:
      size = video_Size();
      break;
  }
  GetValue() = size;
  source.SetWordConst(size, true);
}

void BrixObjectOffsetField::GenValue(void* user_Arg) {
  if (!take_Arg(user_Arg)) return;
  uint32_t offset = data_Offset;
  if (object_Index > 0) {
    const uint32_t before = object_Index - 1;
    offset = params->ObjectOffset[before].GetValue() + params->ObjectSize[before].GetValue();
  }
  params->ObjectOffset[object_Index].SetWordConst(offset, true);
  GetValue() = offset;
}

void BrixAudioDataField::GenValue(void* user_Arg) {
  if (!take_Arg(user_Arg)) return;
  // Kept bits: a resize keeps the low bits and zero-fills the rest. A size
  // whose bit count passes 32 bits is held at the widest vector.
  const uint64_t bits = uint64_t{params->ObjectSize[object_Index].GetValue()} * 8;
  Resize(bits > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bits));
}

void BrixVideoDataField::GenValue(void* user_Arg) {
  if (!take_Arg(user_Arg)) return;
  if (params->ObjectSize[object_Index].GetValue() == 0) {
    Resize(0);
    return;
  }
  const KrvImage& image = params->TestImage;
  KrvBitVec pixels;
  bool made = false;
  if (is_Interlaced(*params))
    made = object_Index == 2 ? image.GetInterlacedOddVector(pixels) : image.GetInterlacedEvenVector(pixels);
  else if (object_Index == 2)
    made = image.GetImageVector(pixels);
  if (made)
    Copy(pixels);
  else
    Resize(0);
}
