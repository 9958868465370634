// The picture model: bottom-up rows, creation, clearing, palettes, description.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitImage.h"
#include "KitTestSupport.h"

namespace {

TEST(KitImage, RowsAreCountedFromTheBottomInMemoryAndInFiles) {
  // A 2 x 3 BMP written top-down: its first stored row is the top of the picture.
  KitImage img;
  ASSERT_TRUE(img.Create(2, 3, 24, KitFormat::kBmp));
  img.SetPixelColor(0, 0, 0x0000FFu);  // bottom-left red
  img.SetPixelColor(1, 2, 0xFF0000u);  // top-right blue
  KitScratch dir;
  ASSERT_TRUE(img.Save(dir / "a.bmp", KitFormat::kBmp));
  std::vector<uint8_t> f = ReadBytes(dir / "a.bmp");
  // Bottom-up file: the first row (offset 54) is the bottom row; B, G, R per pixel.
  EXPECT_EQ(f[54 + 2], 0xFF);
  EXPECT_EQ(f[54 + 8 * 2 + 3], 0xFF);  // row stride 8, top row, second pixel, blue
  KitImage back;
  ASSERT_TRUE(back.Load(dir / "a.bmp", KitFormat::kBmp));
  EXPECT_EQ(back.GetPixelColor(0, 0).red, 255);
  EXPECT_EQ(back.GetPixelColor(1, 2).blue, 255);
  EXPECT_EQ(back.GetPixelColor(0, 2).red, 0);
  // A top-down file of the same picture loads to the same rows.
  std::vector<uint8_t> td(f.begin(), f.begin() + 54);
  int32_t negative = -3;
  std::memcpy(&td[22], &negative, 4);
  for (int r = 2; r >= 0; --r) td.insert(td.end(), f.begin() + 54 + 8 * r, f.begin() + 54 + 8 * (r + 1));
  WriteBytes(dir / "td.bmp", td);
  KitImage top;
  ASSERT_TRUE(top.Load(dir / "td.bmp", KitFormat::kBmp)) << top.last_Error();
  EXPECT_EQ(KitToPnm(top, 3).px, KitToPnm(back, 3).px);
}

TEST(KitImage, CreateRoundsTheDepthAndRefusesBadSizes) {
  struct Case {
    uint32_t w, h, bpp, expectBpp;
    bool ok;
  } cases[] = {
      {1, 1, 1, 1, true},           {3, 2, 4, 4, true},     {3, 2, 8, 8, true},
      {3, 2, 15, 24, true},         {3, 2, 16, 24, true},   {3, 2, 32, 24, true},
      {16383, 1, 24, 24, true},     {0, 2, 8, 0, false},    {2, 0, 8, 0, false},
      {16384, 1, 8, 8, true},       {1, 70000, 8, 8, true}, {0x10000, 0x10000, 8, 0, false},
      {0xFFFFFFFF, 2, 8, 0, false}, {2, 2, 0, 0, false},    {2, 2, 33, 0, false},
  };
  for (const Case& c : cases) {
    KitImage img;
    EXPECT_EQ(img.Create(c.w, c.h, c.bpp, KitFormat::kBmp), c.ok) << c.w << "x" << c.h << "@" << c.bpp;
    EXPECT_EQ(img.GetBpp(), c.expectBpp);
    EXPECT_EQ(img.last_Error().empty(), c.ok);
  }
}

// A program may bound what one picture costs: a lowered bound refuses a
// declared size above it in the decoders, before anything is allocated, and
// a raised one lets it through. Creating a picture is never bounded.
TEST(KitImage, ThePixelBoundRefusesLargerFilesUntilRaised) {
  EXPECT_EQ(KitImage::PixelLimit(), KitImage::kDefaultPixelLimit);
  KitImage img;
  ASSERT_TRUE(img.Create(300, 300, 24, KitFormat::kBmp));
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(img.Encode(bmp, KitFormat::kBmp));
  KitImage::SetPixelLimit(300 * 300 - 1);
  KitImage back;
  EXPECT_FALSE(back.Decode(bmp.data(), bmp.size(), KitFormat::kBmp));
  EXPECT_TRUE(back.OverPixelLimit());
  EXPECT_EQ(back.last_Error(),
            "BMP: the file declares a picture of 300 x 300 pixels, over the bound of 89999 pixels");
  EXPECT_TRUE(back.Create(300, 300, 8, KitFormat::kBmp));
  KitImage::SetPixelLimit(300 * 300);
  EXPECT_TRUE(back.Decode(bmp.data(), bmp.size(), KitFormat::kBmp));
  EXPECT_FALSE(back.OverPixelLimit());
  KitImage::SetPixelLimit(KitImage::kDefaultPixelLimit);
}

TEST(KitImage, ClearSetsEveryPixelByte) {
  // 0xAA as a byte pattern: 1 bit alternates 1,0; 4 bits gives index 10 everywhere.
  struct Case {
    uint32_t bpp;
    uint32_t even, odd;
  } cases[] = {{1, 1, 0}, {4, 10, 10}, {8, 0xAA, 0xAA}};
  for (const Case& c : cases) {
    KitImage img;
    img.Create(5, 2, c.bpp, 0);
    img.Clear(0xAA);
    EXPECT_EQ(img.GetPixelIndex(0, 1), c.even) << c.bpp;
    EXPECT_EQ(img.GetPixelIndex(3, 0), c.odd) << c.bpp;
  }
  KitImage rgb;
  rgb.Create(2, 2, 24, 0);
  rgb.Clear(0xAA);
  KitRgba p = rgb.GetPixelColor(1, 1);
  EXPECT_EQ(p.red + p.green + p.blue, 3 * 0xAA);
}

TEST(KitImage, GrayPaletteMakesAGrayScalePictureOfGrayLevels) {
  KitImage img;
  img.Create(4, 1, 8, 0);
  img.SetPaletteColor(5, KitRgba{1, 2, 3, 0});
  EXPECT_FALSE(img.IsGrayScale());
  img.SetGrayPalette();
  EXPECT_TRUE(img.IsGrayScale());
  EXPECT_EQ(img.GetColorType(), 1u);
  img.SetPixelIndex(2, 0, 0x1C3);  // only the depth's low byte counts
  EXPECT_EQ(img.GetPixelGray(2, 0), 0xC3);
  EXPECT_EQ(img.GetPixelColor(2, 0).green, 0xC3);
  // A palette of grays that are not equal to their index is not gray scale.
  img.SetPaletteColor(1, KitRgba{200, 200, 200, 0});
  EXPECT_FALSE(img.IsGrayScale());
  EXPECT_FALSE(img.SetPixelIndex(4, 0, 1));
}

TEST(KitImage, ColourTypeAndAlpha) {
  KitImage img;
  EXPECT_EQ(img.GetColorType(), 0u);
  img.Create(2, 2, 24, 0);
  EXPECT_EQ(img.GetColorType(), 2u);
  EXPECT_FALSE(img.AlphaIsValid());
  img.SetPixelColor(1, 0, 0x00332211u);
  KitRgba c = img.GetPixelColor(1, 0);
  EXPECT_EQ(c.red, 0x11);
  EXPECT_EQ(c.green, 0x22);
  EXPECT_EQ(c.blue, 0x33);
  EXPECT_EQ(c.alpha, 0);
  img.SetPixelColor(1, 0, KitRgba{3, 2, 1, 77}, true);
  EXPECT_TRUE(img.AlphaIsValid());
  EXPECT_EQ(img.GetColorType(), 4u);
  EXPECT_EQ(img.GetPixelColor(1, 0).alpha, 77);
  EXPECT_EQ(img.GetPixelColor(0, 0).alpha, 255);  // a new alpha channel is opaque
  EXPECT_EQ(img.GetPixelColor(1, 0, false).alpha, 0);
  EXPECT_EQ(img.GetPixelColor(2, 0).red, 0);  // outside: an empty record
  EXPECT_FALSE(img.SetPixelColor(0, 2, 0u));
}

TEST(KitImage, AnEmptyPictureRefusesPixelWork) {
  KitImage img;
  img.Clear(0xAA);
  img.SetGrayPalette();
  img.AlphaCreate();
  EXPECT_FALSE(img.IsValid());
  EXPECT_FALSE(img.SetPixelIndex(0, 0, 1));
  EXPECT_FALSE(img.SetPixelColor(0, 0, 0x123456u));
  EXPECT_FALSE(img.SetPaletteColor(0, KitRgba{}));
  EXPECT_FALSE(img.AlphaIsValid());
  EXPECT_FALSE(img.IsGrayScale());
  EXPECT_EQ(img.GetPixelGray(0, 0), 0);
  EXPECT_EQ(img.GetWidth() + img.GetHeight() + img.GetBpp(), 0u);
}

TEST(KitImage, PaletteColourSettingOnAPalettePictureTakesTheNearestEntry) {
  KitImage img = MakeKit(Kind::Indexed4);
  KitRgba want = img.GetPaletteColor(9);
  want.red ^= 1;
  img.SetPixelColor(0, 0, want);
  EXPECT_EQ(img.GetPixelIndex(0, 0), 9u);
}

TEST(KitImage, CopiesAreIndependent) {
  KitImage a = MakeKit(Kind::Rgba);
  KitImage b(a);
  b.SetPixelColor(0, 0, KitRgba{9, 9, 9, 9}, true);
  EXPECT_NE(a.GetPixelColor(0, 0).alpha, 9);
  EXPECT_EQ(KitToPnm(KitImage(a), 4).px, KitToPnm(a, 4).px);
  KitImage c;
  c = a;
  EXPECT_EQ(c.GetColorType(), 4u);
  EXPECT_EQ(KitToPnm(c, 4).px, KitToPnm(a, 4).px);
}

TEST(KitImage, LoadFallsBackToTheContentsType) {
  KitScratch dir;
  KitImage img = MakeKit(Kind::Indexed8);
  ASSERT_TRUE(img.Save(dir / "really_a_gif.bmp", KitFormat::kGif));
  struct Case {
    uint32_t asked;
  } cases[] = {{KitFormat::kBmp}, {KitFormat::kJpeg}, {KitFormat::kJp2}, {0}, {99}};
  for (const Case& c : cases) {
    KitImage back;
    ASSERT_TRUE(back.Load(dir / "really_a_gif.bmp", c.asked)) << c.asked << ": " << back.last_Error();
    EXPECT_EQ(back.GetType(), uint32_t(KitFormat::kGif));
    EXPECT_EQ(KitToPnm(back, 3).px, KitToPnm(img, 3).px);
  }
}

TEST(KitImage, SaveRefusesAnEmptyPictureAndAnUnknownType) {
  KitScratch dir;
  KitImage none;
  EXPECT_FALSE(none.Save(dir / "x.bmp", KitFormat::kBmp));
  EXPECT_FALSE(none.last_Error().empty());
  KitImage img = MakeKit(Kind::Rgb);
  EXPECT_FALSE(img.Save(dir / "x.png", 7));
  EXPECT_NE(img.last_Error().find("unknown file type"), std::string::npos);
  EXPECT_FALSE(img.Save(dir / "missing/x.bmp", KitFormat::kBmp));
  EXPECT_NE(img.last_Error().find("cannot open"), std::string::npos);
}

}  // namespace
