/*
 * Builds the generator tree that mirrors BrixPacket. Each generator owns a prototype of its part,
 * and on_Gen tells every field where its value comes from: a reserved constant, a source in the
 * one shared BrixGenParams, a computed field given a user argument, or a nested generator. Each
 * constructor calls on_Gen once. Because the sources are pointers into the caller's BrixGenParams,
 * changes made there between packets (LoadFromConfig, SetPictureConsts, per-packet constants) show
 * in the next packet. The palette count of the tree is fixed when the ancillary generator is
 * built.
 */
#include "BrixPacketGen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KrvConfig.h"
#include "KrvEntry.h"

namespace {

// A reserved constant: the entry's value, else (silently) the format's default.
KrvBitVec reserved(const std::string& key, uint32_t default_Value) {
  // A failed read leaves the default, so the value is the entry's when readable, else the format's
  // default, and it is held in an 8-bit vector.
  int value = static_cast<int>(default_Value);
  if (Is_Entry_Exist(key, ext_Kind_Number)) GetInt(value, key);
  return KrvBitVec(static_cast<uint32_t>(value), 8);
}

// For example, indexed("ObjectSize", 2) gives "ObjectSize2".
std::string indexed(const char* name, uint32_t i) { return name + std::to_string(i); }

// The palette count for the generator tree, read once; a count outside the
// packet's room is a configuration error.
uint32_t palettes_For_Generator() {
  // An out-of-range count is reported but the run goes on with the clamped count: -1 gives 0, and
  // a count above max_Palettes gives max_Palettes.
  int n = GetInt("N_BRIX_NUM_PALLETES");
  const uint32_t held = n < 0 ? 0 : std::min(static_cast<uint32_t>(n), BrixGenParams::max_Palettes);
  if (n < 0 || static_cast<uint32_t>(n) > BrixGenParams::max_Palettes)
    KrvConfig::error("N_BRIX_NUM_PALLETES is " + std::to_string(n) + ", a Brix packet holds 0 to " +
                     std::to_string(BrixGenParams::max_Palettes) + " palettes; using " + std::to_string(held));
  return held;
}

}  // namespace

BrixTransTypeGen::BrixTransTypeGen(BrixGenParams* p) : params(p) { on_Gen(); }

void BrixTransTypeGen::on_Gen() {
  BrixTransType& t = prototype;
  SetByConst(t.TransmissionTypeReservedA, reserved("BRIX_TRANS_TYPE_RESERVE_A", 0xAA),
             "TransmissionTypeReservedA");
  SetByConst(t.TransmissionTypeReservedB, reserved("BRIX_TRANS_TYPE_RESERVE_B", 0x55),
             "TransmissionTypeReservedB");
  // The rates are drawn from the shared sources, which LoadFromConfig may bind to generators.
  SetByGenerator(t.TransmissionRate, &params->TransmissionRate, "TransmissionRate", false);
  SetByGenerator(t.VideoFrameRate, &params->VideoFrameRate, "VideoFrameRate", false);
}

BrixContainerTypeGen::BrixContainerTypeGen(BrixGenParams* p) : params(p) {
  // The computed NumberOfObjects field reads params through this argument.
  user_Arg.params = p;
  on_Gen();
}

void BrixContainerTypeGen::on_Gen() {
  BrixContainerType& t = prototype;
  SetByGenerator(t.SizeOfExtendedHeadr, &params->SizeOfExtendedHeader, "SizeOfExtendedHeadr", false);
  SetByConst(t.ContainerTypeReserved, reserved("BRIX_CONTAINER_TYPE_RESERVE", 0x5A), "ContainerTypeReserved");
  SetByUser(t.NumberOfObjects, &user_Arg, "NumberOfObjects");
  SetByGenerator(t.Mode, &params->Mode, "Mode", false);
}

// The container counter is a 32-bit source over the whole range 0 to 0xFFFFFFFF.
BrixContainerHeaderGen::BrixContainerHeaderGen(BrixGenParams* p)
    : params(p),
      container_Type_Gen(p),
      trans_Type_Gen(p),
      container_Count(32, std::vector<KrvRange>{{0, 0xFFFFFFFFu}}, true) {
  on_Gen();
}

void BrixContainerHeaderGen::on_Gen() {
  BrixContainerHeader& h = prototype;
  SetByGenerator(h.ContainerCnt, &container_Count, "ContainerCnt", false);
  SetByGenerator(h.ClipId, &params->ClipId, "ClipId", false);
  // The time stamp computes itself; its record only names it.
  SetFieldName(h.TimeStamp, "TimeStamp");
  SetByNestedGenerator(h.TransType, &trans_Type_Gen, "TransType");
  SetByNestedGenerator(h.ContainerType, &container_Type_Gen, "ContainerType");
}

// The object index travels in user_Arg, so the computed size and offset fields know their object.
// Offsets chain: object i starts at the offset plus size of object i-1.
BrixObjectDescGen::BrixObjectDescGen(BrixGenParams* p, uint32_t i) : params(p), object_Index(i) {
  user_Arg.params = p;
  user_Arg.object_Index = i;
  on_Gen();
}

void BrixObjectDescGen::on_Gen() {
  BrixObjectDesc& d = prototype;
  const uint32_t i = object_Index;
  SetByGenerator(d.ObjectIndex, &params->ObjectIndex[i], indexed("ObjectIndex", i), false);
  SetByGenerator(d.ObjectLinkPointer, &params->ObjectLinkPointer[i], indexed("ObjectLinkPointer", i), false);
  SetByGenerator(d.ObjectType, &params->ObjectType[i], indexed("ObjectType", i), false);
  SetByUser(d.ObjectSize, &user_Arg, indexed("ObjectSize", i));
  SetByUser(d.ObjectOffset, &user_Arg, indexed("ObjectOffset", i));
  SetByGenerator(d.ObjectTypeDef, &params->ObjectTypeDef[i], indexed("ObjectTypeDef", i), false);
}

// Four descriptor generators for objects 0 to 3, the same numbering as the data objects. The loop
// in on_Gen runs num_Objects times over them.
BrixDataHeaderGen::BrixDataHeaderGen(BrixGenParams* p) : params(p), object_Gen{{p, 0}, {p, 1}, {p, 2}, {p, 3}} {
  on_Gen();
}

void BrixDataHeaderGen::on_Gen() {
  for (uint32_t i = 0; i < BrixGenParams::num_Objects; ++i)
    SetByNestedGenerator(prototype.Object[i], &object_Gen[i], indexed("OBJECT", i));
}

// palette_Index selects which Palettes entry in params feeds this palette.
BrixColorPaletteGen::BrixColorPaletteGen(uint32_t p_Index, BrixGenParams* p) : palette_Index(p_Index), params(p) {
  on_Gen();
}

void BrixColorPaletteGen::on_Gen() {
  BrixColorPalette& c = prototype;
  BrixPaletteParams& g = params->Palettes[palette_Index];
  const uint32_t p = palette_Index;
  SetByGenerator(c.BlueIntensityCode, &g.BlueIntensityCode, indexed("BlueIntensityCode", p), false);
  SetByGenerator(c.BlueIntensityValue, &g.BlueIntensityValue, indexed("BlueIntensityValue", p), false);
  SetByGenerator(c.GreenIntensityCode, &g.GreenIntensityCode, indexed("GreenIntensityCode", p), false);
  SetByGenerator(c.GreenIntensityValue, &g.GreenIntensityValue, indexed("GreenIntensityValue", p), false);
  SetByGenerator(c.RedIntensityCode, &g.RedIntensityCode, indexed("RedIntensityCode", p), false);
  SetByGenerator(c.RedIntensityValue, &g.RedIntensityValue, indexed("RedIntensityValue", p), false);
  SetByGenerator(c.PaletteColor, &g.PaletteColor, indexed("PaletteColor", p), false);
  SetByGenerator(c.PaletteNum, &g.PaletteNum, indexed("PaletteNum", p), false);
}

// Palette generators are made once, from the count read now. A later change of N_BRIX_NUM_PALLETES
// neither adds nor removes any.
BrixAncillaryObjGen::BrixAncillaryObjGen(uint32_t i, BrixGenParams* p) : object_Index(i), params(p) {
  const uint32_t n = palettes_For_Generator();
  for (uint32_t k = 0; k < n; ++k) palette_Gen.emplace_back(new BrixColorPaletteGen(k, p));
  on_Gen();
}

void BrixAncillaryObjGen::on_Gen() {
  BrixAncillaryObj& a = prototype;
  BrixGenParams& s = *params;
  SetByGenerator(a.FramesFields, &s.FramesFields, "FramesFields", false);
  SetByGenerator(a.NumColumns, &s.NumColumns, "NumColumns", false);
  SetByGenerator(a.NumberRows, &s.NumberRows, "NumberRows", false);
  for (uint32_t k = 4; k-- > 0;)
    SetByGenerator(a.BitsPerSubPixel[k], &s.BitsPerSubPixel[k], indexed("BitsPerSubPixel", k), false);
  SetByGenerator(a.PackingTableNum, &s.PackingTableNum, "PackingTableNum", false);
  SetByGenerator(a.PixelArrayOrder, &s.PixelArrayOrder, "PixelArrayOrder", false);
  SetByGenerator(a.PixelAspectRatio, &s.PixelAspectRatio, "PixelAspectRatio", false);
  SetByGenerator(a.ColorInfoType, &s.ColorInfoType, "ColorInfoType", false);
  SetByGenerator(a.Undefined, &s.Undefined, "Undefined", false);
  SetByGenerator(a.TileNum, &s.TileNum, "TileNum", false);
  SetByGenerator(a.TanThetaCorrection, &s.TanThetaCorrection, "TanThetaCorrection", false);
  SetByGenerator(a.Gamma, &s.Gamma, "Gamma", false);
  SetByGenerator(a.NumContainerPerClip, &s.NumContainerPerClip, "NumContainerPerClip", false);
  // Only palettes below both the current count and the prototype's count, fixed at its
  // construction, are bound. This keeps p inside the prototype's registered palettes.
  const uint32_t n = std::min(GetNumPalettes(), a.GetNumPalettes());
  for (uint32_t p = 0; p < n; ++p)
    SetByNestedGenerator(a.ColorPalette[p], palette_Gen[p].get(), indexed("ColorPalette", p));
}

// Object 1: its data is sized from ObjectSize[1], which SetPictureConsts fixes at 0.
BrixAudioObjGen::BrixAudioObjGen(uint32_t i, BrixGenParams* p) : object_Index(i), params(p) {
  user_Arg.params = p;
  user_Arg.object_Index = i;
  on_Gen();
}

void BrixAudioObjGen::on_Gen() { SetByUser(prototype.AudioData, &user_Arg, "AudioData"); }

// Objects 2 and 3. When interlaced, 2 carries the odd rows and 3 the even rows; otherwise 2
// carries the whole picture and 3 stays empty.
BrixVideoObjGen::BrixVideoObjGen(uint32_t i, BrixGenParams* p) : object_Index(i), params(p) {
  user_Arg.params = p;
  user_Arg.object_Index = i;
  on_Gen();
}

// The leaf names VideoData2 and VideoData3 are the names BrixPacketCol::close_Packet looks up to
// rebuild the received pictures.
void BrixVideoObjGen::on_Gen() { SetByUser(prototype.VideoData, &user_Arg, indexed("VideoData", object_Index)); }

// The object numbers 0 to 3 match those of the ObjectSize and ObjectOffset sources and of the
// descriptor generators.
BrixDataGen::BrixDataGen(BrixGenParams* p)
    : params(p), ancillary_Gen(0, p), audio_Gen(1, p), video_Gen{{2, p}, {3, p}} {
  on_Gen();
}

void BrixDataGen::on_Gen() {
  BrixData& d = prototype;
  SetByNestedGenerator(d.AncillaryObj, &ancillary_Gen, "m_AncillaryObj0");
  SetByNestedGenerator(d.AudioObj, &audio_Gen, "m_AudioObj1");
  SetByNestedGenerator(d.VideoObj[0], &video_Gen[0], "m_VideoObj2");
  SetByNestedGenerator(d.VideoObj[1], &video_Gen[1], "m_VideoObj3");
}

// p must outlive this generator, since every source pointer in the tree refers into it.
BrixPacketGen::BrixPacketGen(BrixGenParams& p)
    : params(&p), container_Header_Gen(&p), data_Header_Gen(&p), data_Gen(&p) {
  on_Gen();
}

void BrixPacketGen::on_Gen() {
  BrixPacket& b = prototype;
  // The three top parts are the container header, the data header with the object descriptors, and
  // the data objects.
  SetByNestedGenerator(b.ContainerHeader, &container_Header_Gen, "BrixContainerHeader");
  SetByNestedGenerator(b.DataHeader, &data_Header_Gen, "BrixDataHeader");
  SetByNestedGenerator(b.Data, &data_Gen, "BrixData");
}
