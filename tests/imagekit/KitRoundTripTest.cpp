// Save and load again through our own codecs, for every format and colour type.
#include <gtest/gtest.h>

#include "KitImage.h"
#include "KitTestSupport.h"

namespace {

constexpr int kJpegMax = 12;       // largest channel error of a JPEG round trip
constexpr double kJpegMean = 2.5;  // mean channel error of a JPEG round trip

// One round trip: the kind of picture made, the format and file name it is saved under, and what
// the loaded picture must show.
struct Trip {
  const char* name;
  uint32_t type;
  Kind kind;
  int maxDiff;   // 0: exact
  uint32_t bpp;  // after loading
  // Compared with GetColorType after loading; in the table 1 goes with palette results, 2 with
  // 24-bit results without alpha, and 4 with the rows where alpha survives.
  uint32_t colourType;
  bool gray;   // loads as a gray-scale palette picture
  bool alpha;  // alpha survives
};

// The rows record each codec's conversions: GIF always loads an 8-bit palette, even from RGB, and
// drops alpha. JPEG and JPEG 2000 load indexed sources as 24-bit pictures. Only BMP and JPEG 2000
// keep alpha. The .j2k rows use the same format constant as .jp2 and differ only in the name.
const Trip kTrips[] = {
    {"a.bmp", KitFormat::kBmp, Kind::Gray8, 0, 8, 1, true, false},
    {"a.bmp", KitFormat::kBmp, Kind::Indexed1, 0, 1, 1, false, false},
    {"a.bmp", KitFormat::kBmp, Kind::Indexed4, 0, 4, 1, false, false},
    {"a.bmp", KitFormat::kBmp, Kind::Indexed8, 0, 8, 1, false, false},
    {"a.bmp", KitFormat::kBmp, Kind::Rgb, 0, 24, 2, false, false},
    {"a.bmp", KitFormat::kBmp, Kind::Rgba, 0, 24, 4, false, true},
    {"a.gif", KitFormat::kGif, Kind::Gray8, 0, 8, 1, true, false},
    {"a.gif", KitFormat::kGif, Kind::Indexed1, 0, 1, 1, false, false},
    {"a.gif", KitFormat::kGif, Kind::Indexed4, 0, 4, 1, false, false},
    {"a.gif", KitFormat::kGif, Kind::Indexed8, 0, 8, 1, false, false},
    {"a.gif", KitFormat::kGif, Kind::Rgb, 0, 8, 1, false, false},   // 91 colours: exact palette
    {"a.gif", KitFormat::kGif, Kind::Rgba, 0, 8, 1, false, false},  // alpha dropped
    {"a.jpg", KitFormat::kJpeg, Kind::Gray8, kJpegMax, 8, 1, true, false},
    {"a.jpg", KitFormat::kJpeg, Kind::Indexed8, kJpegMax, 24, 2, false, false},
    {"a.jpg", KitFormat::kJpeg, Kind::Rgb, kJpegMax, 24, 2, false, false},
    {"a.jpg", KitFormat::kJpeg, Kind::Rgba, kJpegMax, 24, 2, false, false},
    {"a.jp2", KitFormat::kJp2, Kind::Gray8, 0, 8, 1, true, false},
    {"a.jp2", KitFormat::kJp2, Kind::Indexed4, 0, 24, 2, false, false},
    {"a.jp2", KitFormat::kJp2, Kind::Rgb, 0, 24, 2, false, false},
    {"a.jp2", KitFormat::kJp2, Kind::Rgba, 0, 24, 4, false, true},
    {"a.j2k", KitFormat::kJp2, Kind::Gray8, 0, 8, 1, true, false},
    {"a.j2k", KitFormat::kJp2, Kind::Indexed1, 0, 24, 2, false, false},
    {"a.j2k", KitFormat::kJp2, Kind::Rgb, 0, 24, 2, false, false},
    {"a.j2k", KitFormat::kJp2, Kind::Rgba, 0, 24, 4, false, true},
};

TEST(KitRoundTrip, EveryFormatAndColourType) {
  KitScratch dir;
  int i = 0;
  for (const Trip& t : kTrips) {
    SCOPED_TRACE(std::string(t.name) + " kind " + std::to_string(int(t.kind)));
    KitImage img = MakeKit(t.kind);
    // The running index prefixes the name ("0a.bmp", "1a.bmp", ...), so rows sharing a name never
    // overwrite each other's file.
    std::string file = dir / (std::to_string(i++) + t.name);
    ASSERT_TRUE(img.Save(file, t.type)) << img.last_Error();
    KitImage back;
    ASSERT_TRUE(back.Load(file, t.type)) << back.last_Error();
    EXPECT_EQ(back.GetType(), t.type);
    EXPECT_EQ(back.GetWidth(), img.GetWidth());
    EXPECT_EQ(back.GetHeight(), img.GetHeight());
    EXPECT_EQ(back.GetBpp(), t.bpp);
    EXPECT_EQ(back.GetColorType(), t.colourType);
    EXPECT_EQ(back.IsGrayScale(), t.gray);
    EXPECT_EQ(back.AlphaIsValid(), t.alpha);
    // Alpha is compared only where it should survive; with depth 3, KitToPnm ignores alpha, so a
    // format that drops it is not charged for that.
    uint32_t depth = t.alpha ? 4 : 3;
    Pnm want = KitToPnm(img, depth), got = KitToPnm(back, depth);
    // Exact formats must match byte for byte; lossy JPEG rows must stay under both the per-channel
    // ceiling and the mean.
    if (t.maxDiff == 0) {
      EXPECT_EQ(got.px, want.px);
    } else {
      EXPECT_LE(MaxDiff(got, want), t.maxDiff);
      EXPECT_LE(MeanDiff(got, want), kJpegMean);
    }
    if (t.kind == Kind::Indexed1 || t.kind == Kind::Indexed4 || t.kind == Kind::Indexed8) {
      // An index exists only while the loaded picture still has a palette, e.g. JPEG Indexed8
      // loads at 24 bpp and is skipped. (5, 3) lies inside the default 13x7 picture.
      if (t.bpp <= 8) {
        EXPECT_EQ(back.GetPixelIndex(5, 3), img.GetPixelIndex(5, 3));
      }
    }
  }
}

TEST(KitRoundTrip, GifReducesManyColoursToAClosePalette) {
  KitScratch dir;
  // Red takes 64 distinct values across x and green 64 across y, so the picture holds 4096 colours
  // and GIF must quantise to 256.
  KitImage img = PnmToKit(Pattern(64, 64, 3));  // over 256 colours
  ASSERT_TRUE(img.Save(dir / "m.gif", KitFormat::kGif)) << img.last_Error();
  KitImage back;
  ASSERT_TRUE(back.Load(dir / "m.gif", KitFormat::kGif)) << back.last_Error();
  EXPECT_EQ(back.GetBpp(), 8u);
  // giflib's median cut: a wrong mapping would be off by tens on average.
  EXPECT_LE(MeanDiff(KitToPnm(back, 3), KitToPnm(img, 3)), 8.0);
  EXPECT_LE(MaxDiff(KitToPnm(back, 3), KitToPnm(img, 3)), 64);
}

// The same format constant writes a raw codestream for .j2k, .J2C and .jpc in any letter case, and
// a JP2 box file for any other name, with or without an extension.
TEST(KitRoundTrip, JpegTwoThousandFlavourFollowsTheName) {
  KitScratch dir;
  KitImage img = MakeKit(Kind::Rgb);
  struct Case {
    const char* name;
    bool codestream;
  } cases[] = {{"a.j2k", true},  {"a.J2C", true},  {"a.jpc", true},
               {"a.jp2", false}, {"a.bmp", false}, {"noext", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(img.Save(dir / c.name, KitFormat::kJp2)) << img.last_Error();
    std::vector<uint8_t> f = ReadBytes(dir / c.name);
    // Twelve bytes cover the JP2 signature box, so the byte reads below stay in range.
    ASSERT_GE(f.size(), 12u);
    // 0xFF 0x4F is the JPEG 2000 start-of-codestream marker; a JP2 file instead opens with a
    // signature box whose type "jP" begins at byte 4.
    EXPECT_EQ(f[0] == 0xFF && f[1] == 0x4F, c.codestream) << c.name;
    EXPECT_EQ(f[4] == 'j' && f[5] == 'P', !c.codestream) << c.name;
  }
}

}  // namespace
