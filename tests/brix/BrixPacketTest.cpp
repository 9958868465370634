// The Brix packet tree: layout and names, constant and computed fields, a
// picture becoming one packet, and that packet's bit stream as a collector
// sees it.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrixGenParams.h"
#include "BrixPacket.h"
#include "BrixPacketGen.h"
#include "BrixTestSupport.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvRandom.h"

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

struct Leaf {
  std::string name;
  uint32_t offset;
  uint32_t width;
  bool operator==(const Leaf& o) const { return name == o.name && offset == o.offset && width == o.width; }
};

std::ostream& operator<<(std::ostream& os, const Leaf& l) {
  return os << "{" << l.name << ", " << l.offset << ", " << l.width << "}";
}

// The physical leaves in stream order, with their bit offsets in the packet.
void walk(KrvPacket& p, uint32_t& at, std::vector<Leaf>& out) {
  for (uint32_t i = 0; i < p.GetFieldCount(); ++i) {
    KrvField& f = p.GetField(i);
    if (!f.IsPhysical()) continue;
    if (f.IsPacket()) {
      walk(static_cast<KrvPacket&>(f), at, out);
      continue;
    }
    out.push_back({p.GetFieldName(&f), at, f.GetSize()});
    at += f.GetSize();
  }
}

std::vector<Leaf> leaves(KrvPacket& p) {
  std::vector<Leaf> out;
  uint32_t at = 0;
  walk(p, at, out);
  return out;
}

const Leaf* find(const std::vector<Leaf>& all, const std::string& name) {
  for (const Leaf& l : all)
    if (l.name == name) return &l;
  return nullptr;
}

uint32_t field(BrixPacket& p, const std::string& name) {
  bool found = false;
  KrvField& f = p.GetField(name, found);
  EXPECT_TRUE(found) << name;
  return f.GetValue().ToUint();
}

KrvBitVec bits(BrixPacket& p, const std::string& name) {
  bool found = false;
  KrvBitVec v;
  v.Copy(p.GetField(name, found).GetValue());
  EXPECT_TRUE(found) << name;
  return v;
}

// A component's view: its block and its generator over the same entries.
struct Side {
  BrixGenParams params;
  std::unique_ptr<BrixPacketGen> gen;
  std::vector<std::unique_ptr<BrixPacket>> made;

  void build() { gen = std::make_unique<BrixPacketGen>(params); }
  // What the bench does for each packet: load the generators, then the
  // picture's constants.
  BrixPacket& next() {
    BrixGenParams::LoadFromConfig(params);
    params.SetPictureConsts();
    made.emplace_back(gen->new_Packet());
    return *made.back();
  }
};

// Pixel (x, y) of the test pictures: distinct in every byte.
uint32_t pixel(uint32_t x, uint32_t y) { return 0x100000 * (y + 1) + 0x100 * (x + 3) + 0x10 * y + x; }

void picture(KrvImage& img, uint32_t w, uint32_t h, uint32_t depth, uint32_t type = KrvImageInfo::color_Rgb) {
  ASSERT_TRUE(img.Create(w, h, KrvImageInfo::format_Bmp, depth, depth, type, 0));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      img.SetPix(x, y, pixel(x, y) & (depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1));
}

// Rows of the picture, packed with the depth per pixel.
KrvBitVec packed_Rows(uint32_t w, const std::vector<uint32_t>& rows, uint32_t depth) {
  KrvBitVec v(0, w * static_cast<uint32_t>(rows.size()) * depth);
  uint32_t at = 0;
  for (uint32_t y : rows)
    for (uint32_t x = 0; x < w; ++x, at += depth)
      v.SetRange(at, at + depth - 1, pixel(x, y) & (depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1));
  return v;
}

const char* const quiet_Entries =
    "NUMBER: N_BRIX_FRAMES_INTERLACED 1\nNUMBER: N_BRIX_FRAMES_PROGRESSIVE 0\n"
    "NUMBER: N_BRIX_MODE_SIMPLE_HDR 9\nNUMBER: N_BRIX_MODE_EXTEND_HDR 8\n";

class BrixPacketTest : public BrixTest {
 protected:
  // Entries without which every reading prints a not-found line, then more.
  void config(const std::string& more) { ASSERT_TRUE(entries(std::string(quiet_Entries) + more)); }
};

}  // namespace

// Every leaf at the bit position and with the width of the format; the
// data part begins at byte 88 and the palettes follow NumContainerPerClip.
TEST_F(BrixPacketTest, LeavesStandAtTheFormatsBitPositions) {
  config("NUMBER: N_BRIX_NUM_PALLETES 2\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n");
  auto s = std::make_unique<Side>();
  picture(s->params.TestImage, 4, 3, 24);
  s->build();
  BrixPacket& p = s->next();
  std::vector<Leaf> expected = {
      {"ContainerCnt", 0, 32},
      {"ClipId", 32, 32},
      {"TimeStamp", 64, 64},
      {"TransmissionTypeReservedA", 128, 8},
      {"TransmissionTypeReservedB", 136, 8},
      {"TransmissionRate", 144, 8},
      {"VideoFrameRate", 152, 8},
      {"SizeOfExtendedHeadr", 160, 8},
      {"ContainerTypeReserved", 168, 8},
      {"NumberOfObjects", 176, 8},
      {"Mode", 184, 8},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t d = 192 + 128 * i;
    const std::string n = std::to_string(i);
    for (const Leaf& l : std::vector<Leaf>{{"ObjectIndex" + n, d, 16},
                                           {"ObjectLinkPointer" + n, d + 16, 8},
                                           {"ObjectType" + n, d + 24, 8},
                                           {"ObjectSize" + n, d + 32, 32},
                                           {"ObjectOffset" + n, d + 64, 32},
                                           {"ObjectTypeDef" + n, d + 96, 32}})
      expected.push_back(l);
  }
  for (const Leaf& l : std::vector<Leaf>{{"FramesFields", 704, 4},
                                         {"NumColumns", 708, 14},
                                         {"NumberRows", 722, 14},
                                         {"BitsPerSubPixel3", 736, 4},
                                         {"BitsPerSubPixel2", 740, 4},
                                         {"BitsPerSubPixel1", 744, 4},
                                         {"BitsPerSubPixel0", 748, 4},
                                         {"PackingTableNum", 752, 4},
                                         {"PixelArrayOrder", 756, 4},
                                         {"PixelAspectRatio", 760, 4},
                                         {"ColorInfoType", 764, 4},
                                         {"Undefined", 768, 12},
                                         {"TileNum", 780, 8},
                                         {"TanThetaCorrection", 788, 4},
                                         {"Gamma", 792, 8},
                                         {"NumContainerPerClip", 800, 32}})
    expected.push_back(l);
  const char* const palette[] = {"BlueIntensityCode",   "BlueIntensityValue", "GreenIntensityCode",
                                 "GreenIntensityValue", "RedIntensityCode",   "RedIntensityValue",
                                 "PaletteColor",        "PaletteNum"};
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t k = 0; k < 8; ++k) expected.push_back({palette[k] + std::to_string(c), 832 + 32 * c + 4 * k, 4});
  // Progressive (frame mode 0, interlaced 1): the whole 4 x 3 picture in object 2.
  expected.push_back({"AudioData", 896, 0});
  expected.push_back({"VideoData2", 896, 4 * 3 * 24});
  expected.push_back({"VideoData3", 896 + 288, 0});
  EXPECT_THAT(leaves(p), ElementsAreArray(expected));
  EXPECT_EQ(p.GetValue().GetSize(), 896u + 288u);

  // The parts' own names, as printing shows them.
  std::ostringstream printed;
  printed << p;
  for (const char* part :
       {"BrixContainerHeader", "TransType", "ContainerType", "BrixDataHeader", "OBJECT0", "OBJECT3", "BrixData",
        "m_AncillaryObj0", "ColorPalette1", "m_AudioObj1", "m_VideoObj2", "m_VideoObj3"})
    EXPECT_THAT(printed.str(), HasSubstr(std::string("Nested Packet ") + part + "\n")) << part;
  EXPECT_THAT(printed.str(), Not(HasSubstr("ColorPalette2")));
}

// With no G_ keys and constant sources: 0 everywhere but the reserved
// constants, the counter, the time, the computed fields and the picture.
TEST_F(BrixPacketTest, ConstantSourcesLeaveOnlyTheFormatsOwnValues) {
  config("NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n");
  auto s = std::make_unique<Side>();
  picture(s->params.TestImage, 4, 3, 24);
  s->build();
  krv_Core().sim_Time[0] = 0x89ABCDEF;
  krv_Core().sim_Time[1] = 0x12;
  BrixPacket& p = s->next();
  EXPECT_EQ(bits(p, "TimeStamp").GetUint64(), 0x1289ABCDEFull);
  const std::vector<std::pair<const char*, uint32_t>> values = {
      {"ContainerCnt", 0},
      {"TransmissionTypeReservedA", 0xAA},
      {"TransmissionTypeReservedB", 0x55},
      {"ContainerTypeReserved", 0x5A},
      {"NumberOfObjects", 4},
      {"NumColumns", 4},
      {"NumberRows", 3},
      {"ObjectSize0", 16},
      {"ObjectSize1", 0},
      {"ObjectSize2", 36},
      {"ObjectSize3", 0},
      {"ObjectOffset0", 88},
      {"ObjectOffset1", 104},
      {"ObjectOffset2", 104},
      {"ObjectOffset3", 140},
      {"ClipId", 0},
      {"Mode", 0},
      {"ObjectIndex2", 0},
      {"Gamma", 0},
      {"NumContainerPerClip", 0},
      {"FramesFields", 0},
  };
  for (const auto& v : values) EXPECT_EQ(field(p, v.first), v.second) << v.first;
  EXPECT_EQ(bits(p, "VideoData2"), packed_Rows(4, {0, 1, 2}, 24));
  EXPECT_EQ(bits(p, "VideoData3").GetSize(), 0u);
}

// Interlaced: the odd rows into object 2, the even rows into object 3.
TEST_F(BrixPacketTest, InterlacedPictureSplitsIntoOddAndEvenFields) {
  struct Case {
    uint32_t w, h, depth;
    uint32_t size2, size3;
  };
  const Case cases[] = {
      {4, 3, 24, 12, 24},                     // one odd row, two even rows
      {2, 4, 8, 4, 4},    {3, 1, 32, 0, 12},  // no odd row at all
      {4, 3, 4, 0, 0},                        // under a byte per pixel: no video bytes
      {4, 3, 1, 0, 0},
  };
  config("NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\nGC: G_FRAMES_FIELDS 4 1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.depth));
    auto s = std::make_unique<Side>();
    picture(s->params.TestImage, c.w, c.h, c.depth,
            c.depth == 8 ? KrvImageInfo::color_Gray : KrvImageInfo::color_Rgb);
    s->build();
    BrixPacket& p = s->next();
    EXPECT_EQ(field(p, "FramesFields"), 1u);
    EXPECT_EQ(field(p, "ObjectSize2"), c.size2);
    EXPECT_EQ(field(p, "ObjectSize3"), c.size3);
    EXPECT_EQ(field(p, "ObjectOffset3"), 104 + c.size2);
    std::vector<uint32_t> odd, even;
    for (uint32_t y = 0; y < c.h; ++y) (y % 2 ? odd : even).push_back(y);
    KrvBitVec none(0, 0);
    EXPECT_EQ(bits(p, "VideoData2"), c.size2 ? packed_Rows(c.w, odd, c.depth) : none);
    EXPECT_EQ(bits(p, "VideoData3"), c.size3 ? packed_Rows(c.w, even, c.depth) : none);
  }
}

// A packet without a picture has empty video objects and no error.
TEST_F(BrixPacketTest, PacketWithoutPictureHasEmptyVideoObjects) {
  config("NUMBER: N_BRIX_NUM_PALLETES 1\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n");
  auto s = std::make_unique<Side>();
  s->build();
  set_Mark();
  BrixPacket& p = s->next();
  EXPECT_EQ(field(p, "ObjectSize0"), 20u);
  EXPECT_EQ(field(p, "ObjectSize2"), 0u);
  EXPECT_EQ(field(p, "ObjectOffset3"), 108u);
  EXPECT_EQ(p.GetValue().GetSize(), 704u + 128u + 32u);
  EXPECT_EQ(log_Since_Mark(), "");
  EXPECT_EQ(sim().stopCount(), 0);
}

// Counter sources count per packet, each on its own, cut to the field;
// FramesFields keeps its first draw; ContainerCnt counts per generator.
TEST_F(BrixPacketTest, CounterSourcesCountFromPacketToPacket) {
  config("NUMBER: N_BRIX_NUM_PALLETES 1\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 2\n");
  auto driver = std::make_unique<Side>();
  auto collector = std::make_unique<Side>();
  picture(driver->params.TestImage, 2, 2, 8, KrvImageInfo::color_Gray);
  picture(collector->params.TestImage, 2, 2, 8, KrvImageInfo::color_Gray);
  driver->build();
  collector->build();
  for (int i = 0; i < 14; ++i) driver->params.Palettes[0].PaletteNum.gen();
  std::vector<uint32_t> cnt, gamma, clip, palette, frames, index0, index3;
  for (int i = 0; i < 3; ++i) {
    BrixPacket& p = driver->next();
    cnt.push_back(field(p, "ContainerCnt"));
    gamma.push_back(field(p, "Gamma"));
    clip.push_back(field(p, "ClipId"));
    palette.push_back(field(p, "PaletteNum0"));
    frames.push_back(field(p, "FramesFields"));
    index0.push_back(field(p, "ObjectIndex0"));
    index3.push_back(field(p, "ObjectIndex3"));
  }
  EXPECT_THAT(cnt, ElementsAreArray({0u, 1u, 2u}));
  EXPECT_THAT(gamma, ElementsAreArray({0u, 1u, 2u}));
  EXPECT_THAT(clip, ElementsAreArray({0u, 1u, 2u}));
  EXPECT_THAT(palette, ElementsAreArray({14u, 15u, 0u}));  // 4 bits
  EXPECT_THAT(frames, ElementsAreArray({0u, 0u, 0u}));
  EXPECT_THAT(index0, ElementsAreArray({0u, 1u, 2u}));
  EXPECT_THAT(index3, ElementsAreArray({0u, 1u, 2u}));
  EXPECT_EQ(field(collector->next(), "ContainerCnt"), 0u);

  // A picture size beyond 14 bits is cut to the field.
  driver->params.TestImage.FreeMatrix();
  driver->params.NumColumns.SetConst(16384 + 5, true);
  BrixGenParams::LoadFromConfig(driver->params);
  driver->made.emplace_back(driver->gen->new_Packet());
  EXPECT_EQ(field(*driver->made.back(), "NumColumns"), 5u);
}

// One whole-key walk feeds the four ObjectIndex fields in field order, and
// the other component's packets draw from the same walk.
TEST_F(BrixPacketTest, SharedWalkFeedsObjectIndexesInFieldOrder) {
  config(
      "NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n"
      "GRANGEO: G_BRIX_OBJ_INDEX 16 \"0-99\" true\nGC: G_BRIX_OBJ_INDEX.2 16 0x4242\n");
  auto driver = std::make_unique<Side>();
  auto collector = std::make_unique<Side>();
  driver->build();
  collector->build();
  BrixPacket& a = driver->next();
  BrixPacket& b = collector->next();
  EXPECT_EQ(field(a, "ObjectIndex0"), 0u);
  EXPECT_EQ(field(a, "ObjectIndex1"), 1u);
  EXPECT_EQ(field(a, "ObjectIndex2"), 0x4242u);
  EXPECT_EQ(field(a, "ObjectIndex3"), 2u);
  EXPECT_EQ(field(b, "ObjectIndex0"), 3u);
}

// NumberOfObjects comes before Mode in its part, so it sees the previous
// packet's Mode: 4 in the simple-header mode, else G_NUM_OBJ when present.
TEST_F(BrixPacketTest, NumberOfObjectsFollowsThePreviousPacketsMode) {
  struct Case {
    const char* entries;
    std::vector<uint32_t> counts;
  };
  const Case cases[] = {
      {"GRANGEO: G_MODE 8 \"0-1\" true\nGC: G_NUM_OBJ 8 7\nNUMBER: N_BRIX_MODE_SIMPLE_HDR 1\n", {7, 7, 4, 7, 4}},
      {"GRANGEO: G_MODE 8 \"0-1\" true\nNUMBER: N_BRIX_MODE_SIMPLE_HDR 1\n", {4, 4, 4, 4, 4}},
      {"GC: G_NUM_OBJ 8 0x107\nNUMBER: N_BRIX_MODE_SIMPLE_HDR 1\n", {7, 7, 7, 7, 7}},  // cut to 8 bits
      {"GC: G_NUM_OBJ 8 7\n", {4, 4, 4, 4, 4}},  // Mode 0 equals the missing entry's 0
      // A narrow G_NUM_OBJ does not cut the 4 of the simple-header mode.
      {"GRANGEO: G_MODE 8 \"0-1\" true\nGC: G_NUM_OBJ 2 3\nNUMBER: N_BRIX_MODE_SIMPLE_HDR 1\n", {3, 3, 4, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // A fresh run per case: entries of earlier cases must not linger.
    TearDown();
    SetUp();
    ASSERT_TRUE(entries(std::string("NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n"
                                    "NUMBER: N_BRIX_FRAMES_INTERLACED 1\nNUMBER: N_BRIX_FRAMES_PROGRESSIVE 0\n"
                                    "NUMBER: N_BRIX_MODE_EXTEND_HDR 8\n") +
                        c.entries));
    auto s = std::make_unique<Side>();
    s->build();
    std::vector<uint32_t> counts;
    for (size_t i = 0; i < c.counts.size(); ++i) counts.push_back(field(s->next(), "NumberOfObjects"));
    EXPECT_THAT(counts, ElementsAreArray(c.counts));
  }
}

// The frame mode is drawn once per packet, before object 2's size: every
// use in the packet agrees, and a configured walk alternates the modes.
TEST_F(BrixPacketTest, FrameModeIsDrawnOncePerPacket) {
  config(
      "NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\nGRANGEO: G_FRAMES_FIELDS 4 \"0-1\" "
      "true\n");
  auto s = std::make_unique<Side>();
  picture(s->params.TestImage, 2, 3, 8, KrvImageInfo::color_Gray);
  s->build();
  std::vector<uint32_t> frames, size2, size3;
  for (int i = 0; i < 4; ++i) {
    BrixPacket& p = s->next();
    frames.push_back(field(p, "FramesFields"));
    size2.push_back(field(p, "ObjectSize2"));
    size3.push_back(field(p, "ObjectSize3"));
    EXPECT_EQ(bits(p, "VideoData2").GetSize(), size2.back() * 8);
    EXPECT_EQ(bits(p, "VideoData3").GetSize(), size3.back() * 8);
  }
  EXPECT_THAT(frames, ElementsAreArray({0u, 1u, 0u, 1u}));
  EXPECT_THAT(size2, ElementsAreArray({6u, 2u, 6u, 2u}));
  EXPECT_THAT(size3, ElementsAreArray({0u, 4u, 0u, 4u}));
}

// Generators narrower than the values the bench sets itself (picture size,
// object sizes and offsets) do not cut them: the header describes the data
// the packet carries, packet after packet (each packet attaches the
// generators again), and its stream fills a collector's packet equal to it.
TEST_F(BrixPacketTest, NarrowGeneratorsDoNotCutThePicturesOrTheComputedValues) {
  const char* const cases[] = {
      "GC: G_BRIX_OBJ_SIZE 4 0\n",
      "GC: G_NUM_COLUMNS 4 0\nGC: G_NUM_ROWS 2 0\n",
      "GC: G_BRIX_OBJ_SIZE.2 1 1\nGC: G_BRIX_OBJ_SIZE.0 3 5\nGC: G_NUM_COLUMNS 1 1\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    TearDown();
    SetUp();
    config(std::string(
               "NUMBER: N_BRIX_NUM_PALLETES 2\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\nGC: G_FRAMES_FIELDS 4 1\n") +
           c);
    auto sender = std::make_unique<Side>();
    auto collector = std::make_unique<Side>();
    picture(sender->params.TestImage, 16, 8, 24);
    picture(collector->params.TestImage, 16, 8, 24);
    collector->params.TestImage.Fill(0);  // its pixels come from the stream
    sender->build();
    collector->build();
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE(n);
      BrixPacket& sent = sender->next();
      const std::vector<std::pair<const char*, uint32_t>> values = {
          {"NumColumns", 16},      {"NumberRows", 8},        {"ObjectSize0", 24},   {"ObjectSize1", 0},
          {"ObjectSize2", 0xC0},   {"ObjectSize3", 0xC0},    {"ObjectOffset0", 88}, {"ObjectOffset1", 0x70},
          {"ObjectOffset2", 0x70}, {"ObjectOffset3", 0x130},
      };
      for (const auto& v : values) EXPECT_EQ(field(sent, v.first), v.second) << v.first;
      EXPECT_EQ(bits(sent, "VideoData2"), packed_Rows(16, {1, 3, 5, 7}, 24));
      EXPECT_EQ(bits(sent, "VideoData3"), packed_Rows(16, {0, 2, 4, 6}, 24));
      const uint32_t size = sent.GetValue().GetSize();
      ASSERT_EQ(size, 8u * (0x130 + 0xC0));  // the last object ends the packet

      BrixPacket& got = collector->next();
      got.StartCollection(false);
      KrvBitVec stream;
      stream.Copy(sent.GetValue());
      for (uint32_t at = 0; at < size; at += 32)
        got.CollectData(stream.GetRange(at, std::min(at + 31, size - 1)).ToUint(), 32);
      EXPECT_EQ(got.GetCollectIter()->GetState(), 3u);
      EXPECT_TRUE(got == sent);
    }
  }
  EXPECT_EQ(sim().stopCount(), 0);
}

// A nonzero audio size gives audio data of that many bytes, and the header
// says so: ObjectSize1 and the offsets after it agree with the data.
TEST_F(BrixPacketTest, AudioSizeSourceSizesTheAudioObjectAndItsHeader) {
  config("NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n");
  auto s = std::make_unique<Side>();
  picture(s->params.TestImage, 1, 1, 8, KrvImageInfo::color_Gray);
  s->build();
  BrixGenParams::LoadFromConfig(s->params);
  s->params.ObjectSize[1].SetConst(3, true);
  s->made.emplace_back(s->gen->new_Packet());
  BrixPacket& p = *s->made.back();
  EXPECT_EQ(bits(p, "AudioData"), KrvBitVec(0, 24));
  EXPECT_EQ(field(p, "ObjectSize1"), 3u);
  EXPECT_EQ(field(p, "ObjectOffset2"), 107u);
  EXPECT_EQ(field(p, "ObjectOffset3"), 108u);
  EXPECT_EQ(p.GetValue().GetSize(), 832u + 24u + 8u);
}

TEST_F(BrixPacketTest, PaletteCountBeyondTheRoomIsReportedAndHeld) {
  config("NUMBER: N_BRIX_NUM_PALLETES 65\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n");
  auto s = std::make_unique<Side>();
  set_Mark();
  s->build();
  EXPECT_THAT(log_Since_Mark(),
              HasSubstr("N_BRIX_NUM_PALLETES is 65, a Brix packet holds 0 to 64 palettes; using 64"));
  EXPECT_THAT(log_Since_Mark(), HasSubstr(stop_Path_Text()));
  BrixPacket& p = s->next();
  EXPECT_EQ(field(p, "ObjectSize0"), 16u + 4u * 64u);
  const std::vector<Leaf> all = leaves(p);
  ASSERT_NE(find(all, "PaletteNum63"), nullptr);
  EXPECT_EQ(find(all, "PaletteNum63")->offset, 832u + 32u * 63u + 28u);
}

TEST_F(BrixPacketTest, MissingPaletteCountStopsAndBuildsNoPalette) {
  ASSERT_TRUE(entries(std::string(quiet_Entries) + "NUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n"));
  auto s = std::make_unique<Side>();
  set_Mark();
  s->build();
  EXPECT_THAT(log_Since_Mark(), HasSubstr("Error ***: entry N_BRIX_NUM_PALLETES does not exist at "));
  BrixPacket& p = s->next();
  EXPECT_EQ(field(p, "ObjectSize0"), 16u);
  EXPECT_EQ(find(leaves(p), "PaletteNum0"), nullptr);
}

// Optional settings: a missing one is no error and prints nothing.
TEST_F(BrixPacketTest, MissingSettingsTakeTheirDefaultsSilently) {
  ASSERT_TRUE(entries("NUMBER: N_BRIX_NUM_PALLETES 0\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n"));
  auto s = std::make_unique<Side>();
  picture(s->params.TestImage, 2, 2, 8, KrvImageInfo::color_Gray);
  set_Mark();
  s->build();
  BrixPacket& p = s->next();
  const std::string text = log_Since_Mark();
  EXPECT_THAT(text, Not(HasSubstr("***ERROR: Get")));
  EXPECT_EQ(KrvConfig::get_Error_Count(), 0u);
  EXPECT_EQ(sim().stopCount(), 0);
  EXPECT_EQ(field(p, "TransmissionTypeReservedA"), 0xAAu);
  // Frame mode 0 differs from the default interlaced value 1: progressive.
  EXPECT_EQ(field(p, "ObjectSize2"), 4u);
  EXPECT_EQ(field(p, "NumberOfObjects"), 4u);
}

// A small packet pinned bit for bit, from the format's bit positions; its
// stream in 32-bit words fills a collector's packet of the same structure.
TEST_F(BrixPacketTest, PictureBecomesOnePinnedPacketAndStreamsIntoACollectorsPacket) {
  config(
      "NUMBER: N_BRIX_NUM_PALLETES 1\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 3\n"
      "NUMBER: BRIX_TRANS_TYPE_RESERVE_A 0x1C\n"
      "GC: G_BRIX_CLIP_ID 32 0xC11D\nGC: G_MODE 8 0x3C\nGC: G_GAMMA 8 0x9A\n"
      "GC: G_BRIX_OBJ_INDEX 16 0x1111\nGC: G_BRIX_OBJ_INDEX.2 16 0x2222\n"
      "GC: G_BRIX_PALETTE_NUM 4 0xB\nGC: G_BRIX_BITS_PER_SUB_PIXEL.3 4 7\n");
  auto sender = std::make_unique<Side>();
  auto collector = std::make_unique<Side>();
  for (Side* s : {sender.get(), collector.get()}) {
    ASSERT_TRUE(s->params.TestImage.Create(1, 2, KrvImageInfo::format_Bmp, 8, 8, KrvImageInfo::color_Gray, 0));
    s->params.TestImage.SetPix(0, 0, 0xA1);
    s->params.TestImage.SetPix(0, 1, 0xB2);
    s->build();
  }
  krv_Core().sim_Time[0] = 0x89ABCDEF;
  krv_Core().sim_Time[1] = 0x12;
  KrvPacket::set_Store_Values(true);  // as the driver runs
  BrixPacket& sent = sender->next();
  EXPECT_EQ(sent.ContainerHeader.TimeStamp.GetCachedValue(), 0x1289ABCDEFull);
  EXPECT_EQ(sent.Data.AncillaryObj.ColorPalette[0].PaletteNum.GetCachedValue(), 0xBu);

  KrvBitVec expected(0, 880);
  auto put = [&](uint32_t at, uint32_t width, uint32_t value) { expected.SetRange(at, at + width - 1, value); };
  put(32, 32, 0xC11D);
  put(64, 32, 0x89ABCDEF);
  put(96, 32, 0x12);
  put(128, 8, 0x1C);
  put(136, 8, 0x55);
  put(168, 8, 0x5A);
  put(176, 8, 4);
  put(184, 8, 0x3C);
  const uint32_t index[] = {0x1111, 0x1111, 0x2222, 0x1111};
  const uint32_t size[] = {20, 0, 2, 0};
  const uint32_t offset[] = {88, 108, 108, 110};
  for (uint32_t i = 0; i < 4; ++i) {
    put(192 + 128 * i, 16, index[i]);
    put(224 + 128 * i, 32, size[i]);
    put(256 + 128 * i, 32, offset[i]);
  }
  put(708, 14, 1);
  put(722, 14, 2);
  put(736, 4, 7);
  put(792, 8, 0x9A);
  put(860, 4, 0xB);
  put(864, 8, 0xA1);
  put(872, 8, 0xB2);
  ASSERT_EQ(sent.GetValue().GetSize(), 880u);
  EXPECT_EQ(std::string(sent.GetValue().GetStr(2)), std::string(expected.GetStr(2)));

  // Iterated in words, the stream is the value from bit 0 up.
  sent.StartIteration(false);
  KrvBitVec streamed(0, 28 * 32);
  for (uint32_t w = 0; w < 28; ++w) streamed.SetRange(32 * w, 32 * w + 31, sent.Next(32)->GetChunk().ToUint());
  EXPECT_EQ(streamed.GetRange(0, 879), expected);
  EXPECT_EQ(streamed.GetRange(880, 28 * 32 - 1), KrvBitVec(0, 16));

  // The collector makes its own packet for the same picture, at another
  // time and without pixels, and fills it from the stream.
  krv_Core().sim_Time[1] = 0;
  collector->params.TestImage.Fill(0);
  BrixPacket& got = collector->next();
  EXPECT_FALSE(got == sent);
  got.StartCollection(false);
  for (uint32_t w = 0; w < 28; ++w)
    got.CollectData(expected.GetRange(32 * w, std::min(32 * w + 31, 879u)).ToUint(), 32);
  EXPECT_EQ(got.GetCollectIter()->GetState(), 3u);
  EXPECT_TRUE(got == sent);
  EXPECT_EQ(sim().stopCount(), 0);
}

// Random sources draw anew for every packet, but the frame mode keeps its
// first draw; an unknown mode gives 0 in every unconfigured field.
TEST_F(BrixPacketTest, RandomAndUnknownModesOfUnconfiguredFields) {
  config("NUMBER: N_BRIX_NUM_PALLETES 1\nNUMBER: BRIX_PACKET_DEF_ELEM_GEN 1\n");
  krv_Random().seed(5);
  auto s = std::make_unique<Side>();
  s->build();
  BrixPacket& a = s->next();
  BrixPacket& b = s->next();
  const uint32_t first_Mode = s->params.FramesFields.GetValue();
  EXPECT_EQ(field(a, "FramesFields"), first_Mode & 0xF);
  EXPECT_EQ(field(b, "FramesFields"), first_Mode & 0xF);
  EXPECT_NE(field(a, "ClipId"), field(b, "ClipId"));
  EXPECT_NE(field(a, "ObjectTypeDef1"), field(b, "ObjectTypeDef1"));
  EXPECT_EQ(field(b, "ClipId"), s->params.ClipId.GetValue());

  ASSERT_TRUE(entries("NUMBER: BRIX_PACKET_DEF_ELEM_GEN 7\n"));
  auto zero = std::make_unique<Side>();
  zero->build();
  BrixPacket& z = zero->next();
  for (const char* name : {"ClipId", "Mode", "Gamma", "ObjectIndex3", "ObjectTypeDef0", "PaletteNum0",
                           "FramesFields", "TileNum", "BitsPerSubPixel2"})
    EXPECT_EQ(field(z, name), 0u) << name;
  EXPECT_EQ(field(z, "NumberOfObjects"), 4u);
  EXPECT_EQ(field(z, "ContainerTypeReserved"), 0x5Au);
}
