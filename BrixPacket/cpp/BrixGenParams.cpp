/*
 * Binds the per-packet value sources held in BrixGenParams to generators from the entry file,
 * gives the clamped palette count, and fixes the sources that depend on the loaded test picture.
 * LoadFromConfig changes only sources whose key exists with a generator; every other source keeps
 * its earlier mode and value. For arrayed members the shared key is attached first and the indexed
 * key second, so when both exist the indexed generator replaces the shared one. The driver and the
 * collector call LoadFromConfig and then SetPictureConsts for each packet, after loading its
 * picture.
 */
#include "BrixGenParams.h"

#include <string>

#include "KrvEntry.h"

namespace {

// A missing entry or a null generator leaves the source as it was, whether a constant or a
// generator attached for an earlier packet.
void attach(BrixPacketDefElemGen& source, const std::string& key, uint32_t index = 0xFFFFFFFFu) {
  if (!Is_Entry_Exist(key, ext_Kind_Generator, index)) return;
  if (KrvGen* gen = GetGenerator(key, index)) source.SetGenerator(gen);
}

// The whole key for every member, then each member's own indexed key.
void attach_Family(BrixPacketDefElemGen& source, const std::string& key, uint32_t index) {
  attach(source, key);
  attach(source, key, index);
}

}  // namespace

// The entry is read on every call, so a changed count shows at once. A negative count gives 0, and
// a count above max_Palettes gives max_Palettes: for example -3 gives 0.
uint32_t BrixGenParams::GetNumPalettes() {
  int n = GetInt("N_BRIX_NUM_PALLETES");
  if (n < 0) return 0;
  return static_cast<uint32_t>(n) > max_Palettes ? max_Palettes : static_cast<uint32_t>(n);
}

// The audio size 0 set here is what BrixObjectSizeField copies into the header for object 1, so
// the audio object stays empty.
void BrixGenParams::SetPictureConsts() {
  NumColumns.SetWordConst(TestImage.GetWidth(), true);
  NumberRows.SetWordConst(TestImage.GetHeight(), true);
  ObjectSize[1].SetWordConst(0, true);
}

void BrixGenParams::LoadFromConfig(BrixGenParams& p) {
  // Four sub-pixel sources, each taking the shared key and then its own index.
  for (uint32_t i = 0; i < 4; ++i) attach_Family(p.BitsPerSubPixel[i], "G_BRIX_BITS_PER_SUB_PIXEL", i);

  attach(p.ClipId, "G_BRIX_CLIP_ID");
  attach(p.ColorInfoType, "G_BRIX_COLOR_INFO_TYPE");
  attach(p.FramesFields, "G_FRAMES_FIELDS");
  attach(p.Gamma, "G_GAMMA");
  attach(p.Mode, "G_MODE");
  attach(p.NumColumns, "G_NUM_COLUMNS");
  attach(p.NumContainerPerClip, "G_NUM_CONTAINER_PER_CLIP");
  attach(p.NumberOfObjects, "G_NUM_OBJ");
  attach(p.NumberRows, "G_NUM_ROWS");

  // The object index i is the same number used for the object descriptors and the data objects.
  for (uint32_t i = 0; i < num_Objects; ++i) {
    attach_Family(p.ObjectIndex[i], "G_BRIX_OBJ_INDEX", i);
    attach_Family(p.ObjectLinkPointer[i], "G_BRIX_OBJ_LINK_PTR", i);
    attach_Family(p.ObjectSize[i], "G_BRIX_OBJ_SIZE", i);
    attach_Family(p.ObjectTypeDef[i], "G_BRIX_OBJ_TYPE_DEF", i);
    attach_Family(p.ObjectType[i], "G_BRIX_OBJ_TYPE", i);
  }

  attach(p.PackingTableNum, "G_BRIX_PACKING_TABLE_NUM");
  attach(p.PixelArrayOrder, "G_BRIX_PIXEL_ARRAY_ORDER");
  attach(p.PixelAspectRatio, "G_BRIX_PIXEL_ASPECT_RATIO");
  attach(p.SizeOfExtendedHeader, "G_BRIX_SIZE_EXTEND_HDR");
  attach(p.TanThetaCorrection, "G_BRIX_TAN_THETA_CORRECTION");
  attach(p.TileNum, "G_BRIX_TILE_NUM");
  attach(p.TransmissionRate, "G_BRIX_TRANS_RATE");
  attach(p.Undefined, "G_BRIX_UNDEFINED");
  attach(p.VideoFrameRate, "G_BRIX_VIDEO_FRAME_RATE");

  // The palette count is read again before each palette.
  for (uint32_t i = 0; i < GetNumPalettes(); ++i) {
    // Only palettes below the current clamped count get generators; the others keep their earlier
    // sources.
    BrixPaletteParams& g = p.Palettes[i];
    attach_Family(g.RedIntensityCode, "G_BRIX_RED_INTENSITY_CODE", i);
    attach_Family(g.RedIntensityValue, "G_BRIX_RED_INTENSITY_VALUE", i);
    attach_Family(g.GreenIntensityCode, "G_BRIX_GREEN_INTENSITY_CODE", i);
    attach_Family(g.GreenIntensityValue, "G_BRIX_GREEN_INTENSITY_VALUE", i);
    attach_Family(g.BlueIntensityCode, "G_BRIX_BLUE_INTENSITY_CODE", i);
    attach_Family(g.BlueIntensityValue, "G_BRIX_BLUE_INTENSITY_VALUE", i);
    attach_Family(g.PaletteColor, "G_BRIX_PALETTE_COLOR", i);
    attach_Family(g.PaletteNum, "G_BRIX_PALETTE_NUM", i);
  }
}
