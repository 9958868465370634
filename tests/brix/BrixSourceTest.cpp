// Field value sources: the four modes and their switches, the mode chosen by
// BRIX_PACKET_DEF_ELEM_GEN, and the generators that LoadFromConfig attaches
// from whole and indexed G_ keys.
#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BrixGenParams.h"
#include "BrixPacketDefElemGen.h"
#include "BrixTestSupport.h"
#include "KrvGenConst.h"
#include "KrvRandom.h"

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

std::vector<uint32_t> draws(BrixPacketDefElemGen& s, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(s.gen());
  return out;
}

}  // namespace

using BrixSourceTest = BrixTest;

// The default constructor takes its mode from the entry; a missing entry
// keeps the constant 0 and says so once per source.
TEST_F(BrixSourceTest, EntryChoosesTheModeOfEverySourceBuilt) {
  struct Case {
    const char* entry;  // "" for no entry
    uint32_t mode;
    std::vector<uint32_t> values;
  };
  const Case cases[] = {
      {"", 3, {0, 0, 0}},
      {"NUMBER: BRIX_PACKET_DEF_ELEM_GEN 2\n", 2, {0, 1, 2, 3}},
      {"NUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n", 3, {0, 0}},
      {"NUMBER: BRIX_PACKET_DEF_ELEM_GEN 7\n", 7, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(entries(c.entry));
    set_Mark();
    BrixPacketDefElemGen s;
    EXPECT_EQ(s.GetMode(), c.mode);
    EXPECT_EQ(s.get_Size(), 32u);
    EXPECT_EQ(s.get_Impl().get_Type(), krv_Gen_User);
    EXPECT_THAT(draws(s, static_cast<int>(c.values.size())), ElementsAreArray(c.values));
    // Optional: a missing entry prints nothing.
    EXPECT_EQ(count(log_Since_Mark(), miss_Line("BRIX_PACKET_DEF_ELEM_GEN")), 0u);
  }
}

TEST_F(BrixSourceTest, RandomModeGivesRawWordsOfTheFrameworkGenerator) {
  ASSERT_TRUE(entries("NUMBER: BRIX_PACKET_DEF_ELEM_GEN 1\n"));
  BrixPacketDefElemGen s;
  krv_Random().seed(77);
  KrvRandom same(77);
  for (int i = 0; i < 4; ++i) {
    uint32_t v = s.gen();
    EXPECT_EQ(v, same.next_Word());
    EXPECT_EQ(s.GetValue(), v);
  }
}

TEST_F(BrixSourceTest, EveryModeOtherThanTheFourGivesZero) {
  BrixPacketDefElemGen s(8, 0x5A);
  EXPECT_EQ(s.GetValue(), 0x5Au);  // applied at once
  for (uint32_t mode : {4u, 9u, 0xFFFFFFFFu}) {
    s.SetMode(mode);
    EXPECT_EQ(s.gen(), 0u) << mode;
  }
  s.SetMode(BrixPacketDefElemGen::mode_Const);
  EXPECT_EQ(s.gen(), 0x5Au);
}

// 558 sources per block, each built with the default constructor.
TEST_F(BrixSourceTest, ParameterBlockBuildsEverySourceFromTheEntry) {
  ASSERT_TRUE(entries(""));
  set_Mark();
  auto missing = std::make_unique<BrixGenParams>();
  EXPECT_EQ(count(log_Since_Mark(), miss_Line("BRIX_PACKET_DEF_ELEM_GEN")), 0u);
  EXPECT_EQ(missing->Palettes[63].PaletteNum.GetMode(), 3u);

  ASSERT_TRUE(entries("NUMBER: BRIX_PACKET_DEF_ELEM_GEN 2\n"));
  set_Mark();
  auto counting = std::make_unique<BrixGenParams>();
  EXPECT_EQ(log_Since_Mark(), "");
  // Each source has its own counter.
  EXPECT_EQ(counting->Gamma.gen(), 0u);
  EXPECT_EQ(counting->Gamma.gen(), 1u);
  EXPECT_EQ(counting->ClipId.gen(), 0u);
  EXPECT_EQ(counting->Palettes[63].BlueIntensityCode.GetMode(), 2u);
}

TEST_F(BrixSourceTest, ConstantIsAppliedAtOnceOrAtTheNextDraw) {
  BrixPacketDefElemGen s(8, 1);
  s.SetConst(0x1FF, false);
  EXPECT_EQ(s.GetValue(), 1u);
  EXPECT_EQ(s.gen(), 0xFFu);  // cut to the source's width
  s.SetConst(0x22, true);
  EXPECT_EQ(s.GetValue(), 0x22u);

  // A vector of another width becomes the source's width.
  KrvBitVec wide(0, 40);
  wide.SetUint64(0xAB12345678ull);
  s.SetConst(wide, true);
  EXPECT_EQ(s.get_Size(), 40u);
  EXPECT_EQ(s.GetConst().GetUint64(), 0xAB12345678ull);
  EXPECT_EQ(s.GetValue(), 0x12345678u);  // the current value is 32 bits
  EXPECT_EQ(s.gen(), 0x12345678u);
}

// A field filled from a constant wider than 32 bits gets every bit of it,
// whole, cut to the field or zero-extended; a field of two chunks takes it twice.
TEST_F(BrixSourceTest, WideConstantFillsEveryBitOfTheField) {
  struct Case {
    uint32_t field_Width;
    bool fill;
    uint64_t low;   // bits 0 to 63 (or the width) of the field
    uint32_t high;  // bits 64 and up
  };
  const Case cases[] = {
      {40, true, 0x123456789Aull, 0},
      {40, false, 0x123456789Aull, 0},
      {36, true, 0x023456789Aull, 0},
      {64, false, 0x123456789Aull, 0},
      {80, true, 0x123456789Aull | 0x56789Aull << 40, 0x1234},
  };
  for (const Case& c : cases) {
    BrixPacketDefElemGen s(32, 0);
    KrvBitVec constant(0, 40);
    constant.SetUint64(0x123456789Aull);
    s.SetConst(constant, true);
    KrvBitVec field(0, c.field_Width);
    field.Generate(s, c.fill);
    EXPECT_EQ(field.GetUint64(), c.low) << c.field_Width << (c.fill ? " fill" : "");
    if (c.field_Width > 64) {
      EXPECT_EQ(field.GetUint(2), c.high);
    }
    EXPECT_EQ(s.GetValue(), 0x3456789Au);  // the current value keeps its 32 bits
  }

  // A source forwarding to a wide source passes every bit on.
  BrixPacketDefElemGen inner(32, 0);
  KrvBitVec constant(0, 40);
  constant.SetUint64(0xFEDCBA9876ull);
  inner.SetConst(constant, true);
  BrixPacketDefElemGen outer(static_cast<KrvGen&>(inner));
  KrvBitVec field(0, 40);
  field.Generate(outer, true);
  EXPECT_EQ(field.GetUint64(), 0xFEDCBA9876ull);
}

namespace {

// A generator that notes the width of each chunk it is handed.
class ChunkProbe : public KrvGen {
 public:
  uint32_t gen() override { return 0x1A5; }
  void gen_Into(KrvBitVec& chunk) override {
    widths.push_back(chunk.GetSize());
    chunk = 0x1A5u;
  }
  std::vector<uint32_t> widths;
};

}  // namespace

// A source that says it is far wider than the field it fills hands its
// generator a chunk of the field's width, not of its own.
TEST_F(BrixSourceTest, AWideSourceHandsOnTheFieldsWidthOnly) {
  for (uint32_t declared : {1u << 30, 0xFFFFFFFFu}) {
    for (bool fill : {true, false}) {
      SCOPED_TRACE(std::to_string(declared) + (fill ? " fill" : ""));
      ChunkProbe probe;
      BrixPacketDefElemGen source(probe);
      // Declared after attaching: the source's own constant stays 32 bits.
      probe.set_Size(declared);
      source.set_Size(declared);
      KrvBitVec field(0, 8);
      field.Generate(source, fill);
      EXPECT_EQ(probe.widths, std::vector<uint32_t>{8});
      EXPECT_EQ(field.ToUint(), 0xA5u);
      EXPECT_EQ(source.GetValue(), 0xA5u);
    }
  }
}

// The counter and the current value survive a switch to a generator and back.
TEST_F(BrixSourceTest, GeneratorModeKeepsCounterAndTakesTheGeneratorsWidth) {
  BrixPacketDefElemGen s(32, 0);
  s.SetMode(BrixPacketDefElemGen::mode_Counter);
  s.gen();
  s.gen();
  KrvGenConst seven(8, 7);
  s.SetGenerator(&seven);
  EXPECT_EQ(s.GetMode(), 0u);
  EXPECT_TRUE(s.HasGenerator());
  EXPECT_EQ(s.get_Size(), 8u);
  EXPECT_EQ(s.GetConst().GetSize(), 8u);
  EXPECT_EQ(s.GetValue(), 1u);
  EXPECT_EQ(s.gen(), 7u);
  s.SetMode(BrixPacketDefElemGen::mode_Counter);
  EXPECT_EQ(s.gen(), 2u);
  // A constant does not detach the generator; SetMode(0) uses it again.
  s.SetConst(4, true);
  EXPECT_TRUE(s.HasGenerator());
  s.SetMode(BrixPacketDefElemGen::mode_Generator);
  EXPECT_EQ(s.gen(), 7u);

  KrvGenConst nine(12, 9);
  BrixPacketDefElemGen forward(nine);
  EXPECT_EQ(forward.GetMode(), 0u);
  EXPECT_EQ(forward.get_Size(), 12u);
  EXPECT_EQ(forward.gen(), 9u);
  forward.InitGenerator(seven);
  EXPECT_EQ(forward.get_Size(), 8u);
  EXPECT_EQ(forward.gen(), 7u);
}

TEST_F(BrixSourceTest, GeneratorModeWithoutGeneratorGivesZeroAndWarnsOnce) {
  BrixPacketDefElemGen s(8, 3);
  s.SetMode(BrixPacketDefElemGen::mode_Generator);
  set_Mark();
  EXPECT_EQ(s.gen(), 0u);
  EXPECT_EQ(s.gen(), 0u);
  EXPECT_EQ(count(log_Since_Mark(), "Warning ***: BrixPacketDefElemGen in generator mode has no generator"), 1u);
  EXPECT_EQ(sim().stopCount(), 0);
}

TEST_F(BrixSourceTest, SourceRefusesToDrawFromItself) {
  BrixPacketDefElemGen s(8, 3);
  set_Mark();
  s.SetGenerator(&s);
  EXPECT_THAT(log_Since_Mark(), HasSubstr("cannot draw from itself"));
  EXPECT_THAT(log_Since_Mark(), HasSubstr(stop_Path_Text()));
  EXPECT_EQ(s.GetMode(), 3u);
  EXPECT_FALSE(s.HasGenerator());
  EXPECT_EQ(s.gen(), 3u);
}

// Every whole key reaches its own source, and no other.
TEST_F(BrixSourceTest, LoadFromConfigAttachesEachWholeKeyToItsSource) {
  auto p = std::make_unique<BrixGenParams>();
  struct Key {
    const char* key;
    BrixPacketDefElemGen* source;
  };
  const std::vector<Key> keys = {
      {"G_BRIX_CLIP_ID", &p->ClipId},
      {"G_BRIX_COLOR_INFO_TYPE", &p->ColorInfoType},
      {"G_FRAMES_FIELDS", &p->FramesFields},
      {"G_GAMMA", &p->Gamma},
      {"G_MODE", &p->Mode},
      {"G_NUM_COLUMNS", &p->NumColumns},
      {"G_NUM_CONTAINER_PER_CLIP", &p->NumContainerPerClip},
      {"G_NUM_OBJ", &p->NumberOfObjects},
      {"G_NUM_ROWS", &p->NumberRows},
      {"G_BRIX_PACKING_TABLE_NUM", &p->PackingTableNum},
      {"G_BRIX_PIXEL_ARRAY_ORDER", &p->PixelArrayOrder},
      {"G_BRIX_PIXEL_ASPECT_RATIO", &p->PixelAspectRatio},
      {"G_BRIX_SIZE_EXTEND_HDR", &p->SizeOfExtendedHeader},
      {"G_BRIX_TAN_THETA_CORRECTION", &p->TanThetaCorrection},
      {"G_BRIX_TILE_NUM", &p->TileNum},
      {"G_BRIX_TRANS_RATE", &p->TransmissionRate},
      {"G_BRIX_UNDEFINED", &p->Undefined},
      {"G_BRIX_VIDEO_FRAME_RATE", &p->VideoFrameRate},
  };
  std::string text = "NUMBER: N_BRIX_NUM_PALLETES 0\n";
  for (size_t i = 0; i < keys.size(); ++i)
    text += std::string("GC: ") + keys[i].key + " 16 " + std::to_string(100 + i) + "\n";
  ASSERT_TRUE(entries(text));
  BrixGenParams::LoadFromConfig(*p);
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i].key);
    EXPECT_EQ(keys[i].source->GetGenerator(), GetGenerator(keys[i].key));
    EXPECT_EQ(keys[i].source->get_Size(), 16u);
    EXPECT_EQ(keys[i].source->gen(), 100 + i);
  }
  // Sources without a key keep their mode.
  EXPECT_FALSE(p->ObjectIndex[0].HasGenerator());
  EXPECT_FALSE(p->BitsPerSubPixel[0].HasGenerator());
  EXPECT_FALSE(p->Palettes[0].PaletteNum.HasGenerator());
}

// Object families: the whole key for every member, the indexed key for its
// own; a key of another kind is not a generator.
TEST_F(BrixSourceTest, LoadFromConfigLetsAnIndexedKeyReplaceTheWholeKey) {
  ASSERT_TRUE(
      entries("NUMBER: N_BRIX_NUM_PALLETES 2\n"
              "GC: G_BRIX_OBJ_INDEX 16 5\nGC: G_BRIX_OBJ_INDEX.2 16 9\n"
              "GC: G_BRIX_OBJ_LINK_PTR.0 8 1\nGC: G_BRIX_OBJ_TYPE 8 2\nGC: G_BRIX_OBJ_TYPE_DEF.3 32 3\n"
              "GC: G_BRIX_OBJ_SIZE 32 4\n"
              "GC: G_BRIX_BITS_PER_SUB_PIXEL.3 4 6\n"
              "GC: G_BRIX_PALETTE_NUM 4 7\nGC: G_BRIX_PALETTE_NUM.1 4 8\nGC: G_BRIX_RED_INTENSITY_CODE.2 4 1\n"
              "GC: G_BRIX_BLUE_INTENSITY_VALUE.1 4 2\n"
              "NUMBER: G_GAMMA 5\n"));
  auto p = std::make_unique<BrixGenParams>();
  BrixGenParams::LoadFromConfig(*p);
  KrvGen* whole = GetGenerator("G_BRIX_OBJ_INDEX");
  EXPECT_EQ(p->ObjectIndex[0].GetGenerator(), whole);
  EXPECT_EQ(p->ObjectIndex[1].GetGenerator(), whole);
  EXPECT_EQ(p->ObjectIndex[2].GetGenerator(), GetGenerator("G_BRIX_OBJ_INDEX", 2));
  EXPECT_EQ(p->ObjectIndex[3].GetGenerator(), whole);
  EXPECT_EQ(p->ObjectIndex[2].gen(), 9u);

  const std::vector<std::pair<BrixPacketDefElemGen*, bool>> attached = {
      {&p->ObjectLinkPointer[0], true},
      {&p->ObjectLinkPointer[1], false},
      {&p->ObjectType[3], true},
      {&p->ObjectTypeDef[3], true},
      {&p->ObjectTypeDef[2], false},
      {&p->ObjectSize[1], true},
      {&p->BitsPerSubPixel[3], true},
      {&p->BitsPerSubPixel[2], false},
      {&p->Gamma, false},
      // Only the configured palettes take generators.
      {&p->Palettes[0].PaletteNum, true},
      {&p->Palettes[2].PaletteNum, false},
      {&p->Palettes[2].RedIntensityCode, false},
      {&p->Palettes[1].BlueIntensityValue, true},
      {&p->Palettes[1].BlueIntensityCode, false},
  };
  for (size_t i = 0; i < attached.size(); ++i)
    EXPECT_EQ(attached[i].first->HasGenerator(), attached[i].second) << i;
  EXPECT_EQ(p->Palettes[0].PaletteNum.gen(), 7u);
  EXPECT_EQ(p->Palettes[1].PaletteNum.gen(), 8u);
}

// A source put to a constant after the load gets its generator back at the
// next load: one new frame mode per packet when G_FRAMES_FIELDS exists.
TEST_F(BrixSourceTest, LoadFromConfigAttachesAgainAfterAConstant) {
  ASSERT_TRUE(entries("NUMBER: N_BRIX_NUM_PALLETES 0\nGRANGEO: G_FRAMES_FIELDS 4 \"1-3\" true\n"));
  auto p = std::make_unique<BrixGenParams>();
  std::vector<uint32_t> modes;
  for (int packet = 0; packet < 4; ++packet) {
    BrixGenParams::LoadFromConfig(*p);
    uint32_t drawn = p->FramesFields.gen();
    p->FramesFields.SetConst(drawn, true);
    modes.push_back(p->FramesFields.gen());
  }
  EXPECT_THAT(modes, ElementsAreArray({1u, 2u, 3u, 1u}));
}

TEST_F(BrixSourceTest, PaletteCountIsHeldToTheRoomOfThePacket) {
  struct Case {
    const char* entry;
    uint32_t count;
  };
  for (const Case& c :
       {Case{"NUMBER: N_BRIX_NUM_PALLETES 2\n", 2}, Case{"NUMBER: N_BRIX_NUM_PALLETES 64\n", 64},
        Case{"NUMBER: N_BRIX_NUM_PALLETES 65\n", 64}, Case{"NUMBER: N_BRIX_NUM_PALLETES -3\n", 0}}) {
    ASSERT_TRUE(entries(c.entry));
    EXPECT_EQ(BrixGenParams::GetNumPalettes(), c.count) << c.entry;
  }
}

TEST_F(BrixSourceTest, MissingPaletteCountIsAnEntryErrorAndLoadsNoPalette) {
  ASSERT_TRUE(entries("GC: G_BRIX_PALETTE_NUM 4 7\n"));
  auto p = std::make_unique<BrixGenParams>();
  set_Mark();
  BrixGenParams::LoadFromConfig(*p);
  EXPECT_THAT(log_Since_Mark(), HasSubstr("Error ***: entry N_BRIX_NUM_PALLETES does not exist at "));
  EXPECT_THAT(log_Since_Mark(), HasSubstr(stop_Path_Text()));
  EXPECT_FALSE(p->Palettes[0].PaletteNum.HasGenerator());
}
