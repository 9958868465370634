// The picture in memory: creation, pixel access, cursors, whole-picture
// operations, report lines, and packing into bit vectors with the
// interlaced fields.
#include <gmock/gmock.h>

#include "ImageTestSupport.h"
#include "XImageBase.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Exercises the in-memory picture through its public calls: Create sets up, reuses or refuses the
// row matrix; GetPix and SetPix guard their bounds with logged reports; read and write cursors
// walk the pixels by a step; and whole-picture operations reshape or recolour the matrix. The
// packing tests turn the picture, or its even and odd interlaced fields, into bit vectors row by
// row from the top-left in the lowest bits, and unpack them again. Each case builds pictures with
// the fixture's make helper and reads them back with words. The logged helper captures only the
// log text that an action adds, so report lines are compared exactly.
class ImageTest : public ImageTestBase {};

// ---- model ------------------------------------------------------------------

TEST_F(ImageTest, NewPictureHasNoMatrixAndCreateZeroesOrReplacesIt) {
  // A default picture is named TEMP and has width 0, 24 bits per pixel, colour type 2 and no
  // matrix.
  KrvImage img;
  EXPECT_EQ(img.name, "TEMP");
  EXPECT_EQ(img.GetWidth(), 0u);
  EXPECT_EQ(img.GetBpp(), 24u);
  EXPECT_EQ(img.GetColorType(), 2u);
  EXPECT_FALSE(img.HasMatrix());
  uint32_t v = 7;
  // With no matrix, GetPix fails without a report and leaves its output untouched, as v staying 7
  // shows.
  EXPECT_THAT(logged([&] { EXPECT_FALSE(img.GetPix(0, 0, v)); }), IsEmpty());
  EXPECT_EQ(v, 7u);

  ASSERT_TRUE(img.Create(3, 2, 0, 24, 24, 2, 0));
  img.name = "other";
  img.Fill(9);
  // Recreating at the same 3 x 2 size keeps the matrix pointer but zeroes every word, resets the
  // name to TEMP and takes the new format 1.
  uint32_t** matrix = img.rows;
  ASSERT_TRUE(img.Create(3, 2, 1, 8, 24, 0, 0));
  EXPECT_EQ(img.rows, matrix);
  EXPECT_EQ(img.name, "TEMP");
  EXPECT_EQ(img.GetFormat(), 1u);
  EXPECT_THAT(words(img), ElementsAre(0, 0, 0, 0, 0, 0));
  // A new size, 2 x 4, gives 8 zeroed words.
  ASSERT_TRUE(img.Create(2, 4, 0, 24, 24, 2, 0));
  EXPECT_EQ(img.GetPixCount(), 8u);
  EXPECT_THAT(words(img), ElementsAreArray(std::vector<uint32_t>(8, 0)));
}

// Any size whose product passes 32 bits is refused with one report and leaves the picture at 0 x 0
// with no matrix, even after an earlier 2 x 2 create. For example, 0x10000 times 0x10000 is 2^32,
// one past the largest count, and 3 times 0x60000000 is 0x120000000.
TEST_F(ImageTest, CreateRefusesOnlyMorePixelsThanThePixelCountHolds) {
  struct Case {
    uint32_t w, h;
  } const cases[] = {{0xFFFFFFFF, 0xFFFFFFFF}, {0x10000, 0x10000}, {3, 0x60000000}};
  for (const Case& c : cases) {
    KrvImage img;
    img.Create(2, 2, 0, 24, 24, 2, 0);
    std::string text = logged([&] { EXPECT_FALSE(img.Create(c.w, c.h, 0, 24, 24, 2, 0)); });
    EXPECT_EQ(text, "ERROR - KrvImage::Create - Size " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                        " is refused: a picture holds at most 4294967295 pixels, on time-1234\n");
    EXPECT_FALSE(img.HasMatrix());
    EXPECT_EQ(img.GetWidth(), 0u);
    EXPECT_EQ(img.GetHeight(), 0u);
  }
  // Sides beyond 14 bits are pictures like any other.
  std::string text = logged([] {
    // Sides wider than 14 bits pass whenever the product fits: 20000 x 3 addresses its last pixel,
    // 1 x 70000 counts 70000 pixels, and two 3 x 9000 fields merge into 18000 rows, all without a
    // log line.
    KrvImage wide, tall, odd, even, full;
    EXPECT_TRUE(wide.Create(20000, 3, 0, 24, 24, 2, 0));
    EXPECT_TRUE(wide.SetPix(19999, 2, 7));
    EXPECT_TRUE(tall.Create(1, 70000, 0, 24, 24, 2, 0));
    EXPECT_EQ(tall.GetPixCount(), 70000u);
    odd.Create(3, 9000, 0, 8, 24, 0, 0);
    even.Create(3, 9000, 0, 8, 24, 0, 0);
    EXPECT_TRUE(full.SetInterlacedImages(odd, even));
    EXPECT_EQ(full.GetHeight(), 18000u);
  });
  EXPECT_EQ(text, "");
}

// A side of 0 (the odd field of a one-row picture) is a picture without
// pixels: it has a matrix, packs to an empty vector and refuses every pixel.
TEST_F(ImageTest, ASideOfZeroGivesAPictureWithoutPixels) {
  struct Case {
    uint32_t w, h;
  } const cases[] = {{9, 0}, {0, 9}, {0, 0}};
  for (const Case& c : cases) {
    const std::string shape = std::to_string(c.w) + "x" + std::to_string(c.h);
    KrvImage img;
    img.Create(3, 3, 0, 8, 24, 0, 0);  // a matrix of another size goes
    // A zero side is accepted silently and keeps a matrix with a pixel count of 0. Packing then
    // gives a 0-bit vector even though v held 5 bits of 8, and unpacking, fill and both rotations
    // succeed, with rotation swapping the two sides.
    EXPECT_THAT(logged([&] { EXPECT_TRUE(img.Create(c.w, c.h, 0, 8, 24, 0, 0)); }), IsEmpty()) << shape;
    EXPECT_TRUE(img.HasMatrix()) << shape;
    EXPECT_EQ(img.GetWidth(), c.w);
    EXPECT_EQ(img.GetHeight(), c.h);
    EXPECT_EQ(img.GetPixCount(), 0u);
    KrvBitVec v(5, 8);
    EXPECT_TRUE(img.GetImageVector(v)) << shape;
    EXPECT_EQ(v.GetSize(), 0u);
    EXPECT_TRUE(img.SetImageVector(v));
    EXPECT_TRUE(img.Fill(7));
    EXPECT_TRUE(img.Rotate90(true)) << shape;
    EXPECT_EQ(img.GetWidth(), c.h);
    EXPECT_EQ(img.GetHeight(), c.w);
    EXPECT_TRUE(img.Rotate90(false));
    uint32_t** matrix = img.rows;
    EXPECT_TRUE(img.Create(c.w, c.h, 0, 8, 24, 0, 0));
    EXPECT_EQ(img.rows, matrix);  // the same size keeps the matrix
    // With no pixels, every SetPix is out of bound, and the report shows the zero side in its
    // comparison.
    EXPECT_EQ(logged([&] { EXPECT_FALSE(img.SetPix(0, 0, 1)); }),
              "ERROR - KrvImage::SetPix - Setting pixel out of bound -\nx=0>=" + std::to_string(c.w) +
                  " or y=0>=" + std::to_string(c.h) + " on time-1234\n");
    EXPECT_TRUE(img.Create(2, 1, 0, 8, 24, 0, 0));  // and back to pixels
    EXPECT_THAT(words(img), ElementsAre(0, 0));
  }
}

TEST_F(ImageTest, PositionClassesAndCursorWalks) {
  KrvImage img;
  make(img, 3, 2, {1, 2, 3, 4, 5, 6});
  struct Case {
    uint32_t x, y, pos;
  } const cases[] = {{0, 0, 1}, {1, 0, 5}, {2, 0, 4}, {0, 1, 3}, {1, 1, 5}, {2, 1, 2}, {3, 0, 0}};
  // On a 3 x 2 picture the corners give 1 for top-left, 4 for top-right, 3 for bottom-left and 2
  // for bottom-right, the pixels between them give 5, and (3, 0), outside the picture, gives 0.
  for (const Case& c : cases) EXPECT_EQ(img.GetPixPosition(c.x, c.y), c.pos) << c.x << "," << c.y;
  KrvImage one;
  one.Create(1, 1, 0, 24, 24, 2, 0);
  // The single pixel of a 1 x 1 picture is every corner at once, and the top-left class 1 is the
  // one returned.
  EXPECT_EQ(one.GetPixPosition(0, 0), 1u);

  // Step 2 from (0, 0): (0,0), (2,0), (1,1), then past the last row.
  ASSERT_TRUE(img.SetReadCursor(0, 0, 2));
  KrvImageCursor c;
  std::vector<uint32_t> seen;
  while (img.ReadNext(c)) seen.insert(seen.end(), {c.value, c.x, c.y, c.position});
  // Each read records value, x, y and class: (0,0) holds 1 with class 1; two steps reach (2,0),
  // which holds 3 with class 4; two more wrap to (1,1), which holds 5 with class 5; the next step
  // passes the last row, so ReadNext returns false.
  EXPECT_THAT(seen, ElementsAre(1, 0, 0, 1, 3, 2, 0, 4, 5, 1, 1, 5));
  // A cursor start outside the picture is refused, whether x=3 on a width of 3 or y=2 on a height
  // of 2.
  EXPECT_FALSE(img.SetReadCursor(3, 0, 1));
  EXPECT_FALSE(img.SetWriteCursor(0, 2, 1));

  ASSERT_TRUE(img.SetWriteCursor(1, 1, 1));
  // The write cursor writes 60 at (1,1) and reports class 5, then steps to (2,1); the overload
  // without a cursor writes 70 there and returns class 2 for the bottom-right corner.
  EXPECT_TRUE(img.WriteNext(60, c));
  EXPECT_EQ(c.position, 5u);
  EXPECT_EQ(img.WriteNext(70), 2u);
  EXPECT_THAT(words(img), ElementsAre(1, 2, 3, 4, 60, 70));
  // A large step wraps over several rows at once.
  ASSERT_TRUE(img.SetReadCursor(0, 0, 4));
  uint32_t v;
  img.ReadNext(v);
  // Step 4 from (0,0) makes the second read land on index 4, which is (1,1) on a width of 3 and
  // now holds 60.
  EXPECT_EQ(img.ReadNext(v), 5u);
  EXPECT_EQ(v, 60u);
}

// A picture never created has no matrix: unpacking into it fails at once,
// with one report, whatever the vector holds.
TEST_F(ImageTest, CursorsOnAPictureWithoutWidthDoNotSpin) {
  for (const uint32_t bits : {12u, 0u}) {
    KrvImage img;
    KrvBitVec v(0xABC, bits);
    // A depth of 4 on a picture that was never created still makes SetImageVector fail with the
    // single matrix-not-found line, whether the vector has 12 bits or none.
    img.bit_Depth = 4;
    std::string text = logged([&] { EXPECT_FALSE(img.SetImageVector(v)); });
    EXPECT_EQ(text, "ERROR - KrvImage::PrintMatrixNotFound - Image matrix is not found, on time-1234\n") << bits;
  }
}

TEST_F(ImageTest, WholePictureOperations) {
  // Words 10 * row + column on a 4 x 3 picture.
  std::vector<uint32_t> grid = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
  struct Case {
    const char* what;
    // Crop keeps both corner pixels and clips to the picture, so (1,1)-(5,5) yields columns 1 to 3
    // of rows 1 to 2, and (2,1)-(0,0) yields columns 0 to 2 of rows 0 to 1. FillRect orders its
    // corners but stops short of the larger one, so (3,2)-(1,0) paints columns 1 to 2 of rows 0 to
    // 1, and (1,1)-(1,3) paints nothing.
    std::function<bool(KrvImage&, KrvImage&)> op;
    bool ok;
    uint32_t w, h;
    // A clockwise turn of the 4 x 3 grid gives 3 x 4 with the old first column read bottom-up as
    // the first row, 20, 10, 0; a counter-clockwise turn starts with the old last column read
    // top-down, 3, 13, 23.
    std::vector<uint32_t> words;
  } const cases[] = {
      {"crop clipped",
       [](KrvImage& a, KrvImage& o) { return a.Crop(1, 1, 5, 5, o); },
       true,
       3,
       2,
       {11, 12, 13, 21, 22, 23}},
      {"crop corners swapped",
       [](KrvImage& a, KrvImage& o) { return a.Crop(2, 1, 0, 0, o); },
       true,
       3,
       2,
       {0, 1, 2, 10, 11, 12}},
      {"crop outside", [](KrvImage& a, KrvImage& o) { return a.Crop(4, 0, 4, 0, o); }, false, 0, 0, {}},
      {"crop into itself",
       [](KrvImage& a, KrvImage& o) { return a.Crop(3, 2, 2, 1, a) && a.Crop(0, 0, 9, 9, o); },
       true,
       2,
       2,
       {12, 13, 22, 23}},
      {"fill rect",
       [](KrvImage& a, KrvImage& o) { return a.FillRect(3, 2, 1, 0, 99) && a.Crop(0, 0, 9, 9, o); },
       true,
       4,
       3,
       {0, 99, 99, 3, 10, 99, 99, 13, 20, 21, 22, 23}},
      {"fill rect empty",
       [](KrvImage& a, KrvImage& o) { return a.FillRect(1, 1, 1, 3, 99) && a.Crop(0, 0, 9, 9, o); }, true, 4, 3,
       grid},
      {"rotate clockwise",
       [](KrvImage& a, KrvImage& o) { return a.Rotate90(true) && a.Crop(0, 0, 9, 9, o); },
       true,
       3,
       4,
       {20, 10, 0, 21, 11, 1, 22, 12, 2, 23, 13, 3}},
      {"rotate counter",
       [](KrvImage& a, KrvImage& o) { return a.Rotate90(false) && a.Crop(0, 0, 9, 9, o); },
       true,
       3,
       4,
       {3, 13, 23, 2, 12, 22, 1, 11, 21, 0, 10, 20}},
      {"flip",
       [](KrvImage& a, KrvImage& o) { return a.FlipImage() && a.Crop(0, 0, 9, 9, o); },
       true,
       4,
       3,
       {20, 21, 22, 23, 10, 11, 12, 13, 0, 1, 2, 3}},
      {"mirror",
       [](KrvImage& a, KrvImage& o) { return a.MirrorImage() && a.Crop(0, 0, 9, 9, o); },
       true,
       4,
       3,
       {3, 2, 1, 0, 13, 12, 11, 10, 23, 22, 21, 20}},
      {"replace",
       [](KrvImage& a, KrvImage& o) { return a.ReplaceColor(11, 5) && a.Crop(0, 0, 9, 9, o); },
       true,
       4,
       3,
       {0, 1, 2, 3, 10, 5, 12, 13, 20, 21, 22, 23}},
  };
  // Each case runs on a fresh copy of the grid and copies the result into out with a clipping
  // Crop(0, 0, 9, 9), so out's size and words show what the operation left; the refused crop
  // leaves out at 0 x 0 with no words.
  for (const Case& c : cases) {
    KrvImage img, out;
    make(img, 4, 3, grid);
    EXPECT_EQ(c.op(img, out), c.ok) << c.what;
    EXPECT_EQ(out.GetWidth(), c.w) << c.what;
    EXPECT_EQ(out.GetHeight(), c.h) << c.what;
    EXPECT_EQ(words(out), c.words) << c.what;
  }
  // None of the operations, the refused crop included, writes to the log.
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ImageTest, RotationExchangesCursorCoordinates) {
  KrvImage img;
  make(img, 3, 2, {1, 2, 3, 4, 5, 6});
  img.SetReadCursor(2, 1, 1);
  img.Rotate90(true);
  uint32_t v;
  // Rotation swaps the cursor's x and y instead of following its pixel: (2,1) becomes (1,2), the
  // bottom-right of the 2 x 3 result, which holds 3, the old top-right word.
  EXPECT_EQ(img.ReadNext(v), 2u);  // now (1, 2), the last pixel
  EXPECT_EQ(v, 3u);
}

TEST_F(ImageTest, ColourArithmeticSaturatesOverTheCommonArea) {
  KrvImage a, b;
  make(a, 3, 1, {0x0A0A0A0A, 0x00C8C8C8, 0x01020304}, 32, 32);
  make(b, 2, 2, {0x14141414, 0x00646464, 9, 9}, 32, 32);
  // Subtraction covers only the common 2 x 1 area and saturates each byte: 0x0A - 0x14 gives 0,
  // 0xC8 - 0x64 gives 0x64, and the third pixel is left alone.
  a -= b;
  EXPECT_THAT(words(a), ElementsAre(0, 0x00646464, 0x01020304));
  a.SetPix(0, 0, 0x00C8C8C8);
  // 0x00C8C8C8 + 0x14141414 gives 0x14DCDCDC, with alpha added as well at 32 bits per pixel.
  a += b;
  EXPECT_THAT(words(a), ElementsAre(0x14DCDCDC, 0x00C8C8C8, 0x01020304));
  a.bpp = 24;  // alpha is dropped by the 24-bit layout
  a += b;
  // At 24 bits the top byte comes out as 0, 0xDC + 0x14 gives 0xF0, and 0xC8 + 0x64 saturates to
  // 0xFF.
  EXPECT_THAT(words(a), ElementsAre(0x00F0F0F0, 0x00FFFFFF, 0x01020304));
  KrvImage empty;
  // Adding a picture without a matrix changes nothing and logs nothing.
  a += empty;
  EXPECT_THAT(words(a), ElementsAre(0x00F0F0F0, 0x00FFFFFF, 0x01020304));
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ImageTest, WordsAndColourRecordsByBitsPerPixel) {
  struct Case {
    uint32_t bpp, word;
    bool ok;
    uint8_t red, green, blue, alpha;
    uint32_t back;  // the record turned into a word again
  } const cases[] = {
      {24, 0x00112233, true, 0x33, 0x22, 0x11, 0, 0x00112233},
      {24, 0xFF112233, true, 0x33, 0x22, 0x11, 0, 0x00112233},
      {32, 0x80112233, true, 0x33, 0x22, 0x11, 0x80, 0x80112233},
      {15, 0x7FFF, true, 31, 31, 31, 0, 0x7FFF},
      {16, 0x8000 | 3 << 10 | 2 << 5 | 1, true, 1, 2, 3, 1, 0x8C41},
      {14, 0x1234, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    RgbQuad q;
    // Red comes from the lowest bits. At 24 bits the top byte is ignored and comes back as 0,
    // while 32 bits keep it as alpha. At 15 and 16 bits each colour has 5 bits with red lowest,
    // and 16 bits add a one-bit alpha at bit 15, so 0x8C41 is alpha 1, blue 3, green 2, red 1. A
    // depth of 14 is refused both ways, leaving the record and the word at 0.
    EXPECT_EQ(XImageBase::PixToRgbQuad(c.word, &q, c.bpp), c.ok) << c.bpp;
    EXPECT_EQ(q.red, c.red) << c.bpp;
    EXPECT_EQ(q.green, c.green) << c.bpp;
    EXPECT_EQ(q.blue, c.blue) << c.bpp;
    EXPECT_EQ(q.reserved, c.alpha) << c.bpp;
    uint32_t w = 0;
    EXPECT_EQ(XImageBase::RgbQuadToPix(q, &w, c.bpp), c.ok) << c.bpp;
    EXPECT_EQ(w, c.back) << c.bpp;
  }
}

TEST_F(ImageTest, EqualityComparesSizeAndEveryWord) {
  KrvImage a, b, none, none2;
  make(a, 2, 2, {1, 2, 3, 4});
  make(b, 2, 2, {1, 2, 3, 4});
  EXPECT_TRUE(a == b);
  b.SetPix(1, 1, 5);
  EXPECT_FALSE(a == b);
  // The same pixel count in another shape, 4 x 1 against 2 x 2, is unequal.
  b.Create(4, 1, 0, 8, 24, 2, 0);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == none);
  // Two pictures without a matrix compare equal, but a sized picture whose matrix was freed is
  // unequal to a in either order.
  EXPECT_TRUE(none == none2);
  b.Create(2, 2, 0, 8, 24, 2, 0);
  b.FreeMatrix();
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b == a);
}

TEST_F(ImageTest, ReportLinesWordForWord) {
  const std::string nf = "ERROR - KrvImage::PrintMatrixNotFound - Image matrix is not found, on time-1234\n";
  struct Case {
    const char* what;
    std::function<void(KrvImage&)> op;
    std::string text;
  } const cases[] = {
      {"get out of bound",
       [](KrvImage& i) {
         uint32_t v;
         i.GetPix(3, 0, v);
       },
       "ERROR - KrvImage::GetPix - Getting pixel out of bound:\n\nx=3>=3 or y=0>=2 on time-1234\n"},
      {"set out of bound", [](KrvImage& i) { i.SetPix(0, 2, 1); },
       "ERROR - KrvImage::SetPix - Setting pixel out of bound -\nx=0>=3 or y=2>=2 on time-1234\n"},
      {"set without matrix",
       [](KrvImage& i) {
         i.FreeMatrix();
         i.SetPix(0, 0, 1);
       },
       nf},
      {"flip without matrix",
       [](KrvImage& i) {
         i.FreeMatrix();
         i.FlipImage();
       },
       nf},
      {"fill rect without matrix",
       [](KrvImage& i) {
         i.FreeMatrix();
         i.FillRect(0, 0, 2, 2, 1);
       },
       nf},
      {"print pixel",
       [](KrvImage& i) {
         i.SetPix(1, 0, 0x80112233);
         // 0x80112233 is 2148606515. At the picture's 24 bits per pixel, red 51, green 34 and blue
         // 17 come from the low three bytes and alpha shows 0.
         i.PrintPixel(1, 0);
       },
       "Pix(1,0)=2148606515 Red=51, Green=34 Blue=17 Alpha=0\n"},
      {"print pixel gray",
       [](KrvImage& i) {
         i.bpp = 8;
         i.SetPix(2, 1, 77);
         i.PrintPixel(2, 1);
       },
       "Pix(2,1)=77\n"},
      {"print pixel outside",
       [](KrvImage& i) {
         i.bpp = 8;
         // An out-of-bound print logs the GetPix report and then prints the value as 0.
         i.PrintPixel(5, 0);
       },
       "ERROR - KrvImage::GetPix - Getting pixel out of bound:\n\nx=5>=3 or y=0>=2 on time-1234\nPix(5,0)=0\n"},
      {"pack with depth 0",
       [](KrvImage& i) {
         KrvBitVec v;
         // A bit depth must be from 1 to 32, so 0 here and 33 below are each refused with one
         // line.
         i.bit_Depth = 0;
         i.GetImageVector(v);
       },
       "ERROR - KrvImage::GetImageVector - Pixel size of 0 bits is not 1 to 32, on time-1234\n"},
      {"unpack with depth 33",
       [](KrvImage& i) {
         i.bit_Depth = 33;
         i.SetImageVector(KrvBitVec(1, 8));
       },
       "ERROR - KrvImage::SetImageVector - Pixel size of 33 bits is not 1 to 32, on time-1234\n"},
      {"pack into a size-locked vector",
       [](KrvImage& i) {
         KrvBitVec wide(0, 64);
         // The 3 x 2 picture at depth 8 needs 48 bits, but the range vector is size-locked at 8
         // bits, so the vector warns and the packer reports.
         i.GetImageVector(wide.GetRange(0, 7));  // a pool temporary keeps its width
       },
       "Warning ***: KrvBitVec::Resize(): This instance's size is locked, return it as is\n"
       "ERROR - KrvImage::GetImageVector - Vector of 8 bits cannot be resized to 48 bits, on time-1234\n"},
      {"field widths differ",
       [](KrvImage& i) {
         KrvImage odd, even;
         odd.Create(3, 1, 0, 8, 24, 0, 0);
         even.Create(4, 1, 0, 8, 24, 0, 0);
         // Fields must share a width, so widths 4 and 3 are refused.
         i.SetInterlacedImages(odd, even);
       },
       "ERROR - KrvImage::SetInterlacedImages - Even Image Width=4 != Odd Image Width=3 on time-1234\n"},
      {"even field runs out",
       [](KrvImage& i) {
         KrvImage odd, even;
         odd.Create(3, 3, 0, 8, 24, 0, 0);
         even.Create(3, 2, 0, 8, 24, 0, 0);
         // Odd and even fields of 3 and 2 rows make 5 rows, whose even rows 0, 2 and 4 need a
         // third even row, so the merge stops at even row 2 with the GetPix report followed by its
         // own line.
         i.SetInterlacedImages(odd, even);
       },
       "ERROR - KrvImage::GetPix - Getting pixel out of bound:\n\nx=0>=3 or y=2>=2 on time-1234\n"
       "ERROR - KrvImage::SetInterlacedImages - Getting pixel[x=0][y=2] on Even Image Failed! on time-1234\n"},
      {"odd field runs out",
       [](KrvImage& i) {
         KrvImage odd, even;
         odd.Create(3, 1, 0, 8, 24, 0, 0);
         even.Create(3, 3, 0, 8, 24, 0, 0);
         // With 1 odd and 3 even rows, the merged 4 rows need odd row 1, which is out of bound in
         // a one-row field.
         i.SetInterlacedImages(odd, even);
       },
       "ERROR - KrvImage::GetPix - Getting pixel out of bound:\n\nx=0>=3 or y=1>=1 on time-1234\n"
       "ERROR - KrvImage::GetInterlacedImages - Getting pixel[x=0][y=1] on Odd Image Failed! on time-1234\n"},
  };
  for (const Case& c : cases) {
    KrvImage img;
    make(img, 3, 2, {1, 2, 3, 4, 5, 6});
    // Each action runs on a fresh 3 x 2 picture holding 1 to 6, and its added log text must match
    // exactly, the blank line inside the GetPix report included.
    EXPECT_EQ(logged([&] { c.op(img); }), c.text) << c.what;
  }
}

// ---- bit vectors ------------------------------------------------------------

// Bytes of v from the lowest.
std::vector<uint32_t> bytes_Of(const KrvBitVec& v) {
  std::vector<uint32_t> out;
  // The size is rounded up to whole bytes, so a 20-bit vector yields 3 bytes.
  for (uint32_t i = 0; i < (v.GetSize() + 7) / 8; ++i) out.push_back(v.GetByte(i));
  return out;
}

TEST_F(ImageTest, FieldHeights) {
  struct Case {
    uint32_t h, even, odd;
  } const cases[] = {{5, 3, 2}, {4, 2, 2}, {1, 1, 0}, {2, 1, 1}, {0, 0, 0}};
  // The even field takes rows 0, 2, 4 and so on, and so gets the extra row of an odd height: 5
  // rows split 3 and 2, 1 row gives 1 and 0, and 0 rows give 0 and 0.
  for (const Case& c : cases) {
    KrvImage img;
    ASSERT_TRUE(img.Create(2, c.h, 0, 8, 24, 0, 0));
    uint32_t even = 99, odd = 99;
    EXPECT_TRUE(img.GetInterlacedEvenHeight(even));
    EXPECT_TRUE(img.GetInterlacedOddHeight(odd));
    EXPECT_EQ(even, c.even) << c.h;
    EXPECT_EQ(odd, c.odd) << c.h;
    EXPECT_EQ(img.GetInterlacedEvenHeight(), c.even);
    EXPECT_EQ(img.GetInterlacedOddHeight(), c.odd);
  }
  KrvImage none;
  EXPECT_EQ(none.GetInterlacedEvenHeight(), 0u);
  EXPECT_EQ(none.GetInterlacedOddHeight(), 0u);
  uint32_t h = 7;
  // Without a matrix the plain getters return 0, while the bool form fails and leaves its output
  // alone.
  EXPECT_FALSE(none.GetInterlacedEvenHeight(h));
  EXPECT_EQ(h, 7u);
}

TEST_F(ImageTest, PackingRowByRowFromTheTopLeftInTheLowestBits) {
  KrvImage img;
  make(img, 2, 3, {1, 2, 3, 4, 5, 6});
  KrvBitVec all, even, odd, odd2, even2;
  ASSERT_TRUE(img.GetImageVector(all));
  ASSERT_TRUE(img.GetInterlacedEvenVector(even));
  ASSERT_TRUE(img.GetInterlacedOddVector(odd));
  ASSERT_TRUE(img.GetInterlacedVectors(odd2, even2));
  // At depth 8 each word takes one byte from the top-left, so the 2 x 3 picture packs 48 bits. The
  // even field packs rows 0 and 2 into 32 bits and the odd field packs row 1 into 16, and
  // GetInterlacedVectors gives the same two vectors, odd first.
  EXPECT_EQ(all.GetSize(), 48u);
  EXPECT_THAT(bytes_Of(all), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(even.GetSize(), 32u);
  EXPECT_THAT(bytes_Of(even), ElementsAre(1, 2, 5, 6));
  EXPECT_EQ(odd.GetSize(), 16u);
  EXPECT_THAT(bytes_Of(odd), ElementsAre(3, 4));
  EXPECT_TRUE(odd2 == odd && odd2.GetSize() == 16);
  EXPECT_TRUE(even2 == even && even2.GetSize() == 32);

  // Other depths: only the low bits of each word, packed without gaps.
  struct Case {
    uint32_t depth;
    std::vector<uint32_t> words;
    uint64_t packed;
  } const cases[] = {
      {8, {0x1FF, 0x01, 0, 0, 0, 0}, 0x01FF},
      {4, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF}, 0xFEDCBA},
      {1, {1, 0, 1, 1, 0, 3}, 0x2D},
      {10, {0x3FF, 0, 1, 0, 0, 0x201}, uint64_t(0x201) << 50 | uint64_t(1) << 20 | 0x3FF},
  };
  // Only the low depth bits of each word are kept. At depth 8, 0x1FF contributes 0xFF. At depth 1
  // the bits 1, 0, 1, 1, 0, 1 from the lowest make 0x2D. At depth 10 the third word lands at bit
  // 20 and the sixth at bit 50.
  for (const Case& c : cases) {
    KrvImage p;
    make(p, 2, 3, c.words, c.depth);
    KrvBitVec v;
    ASSERT_TRUE(p.GetImageVector(v));
    EXPECT_EQ(v.GetSize(), 6 * c.depth);
    EXPECT_EQ(v.GetUint64(), c.packed) << c.depth;
  }

  // 32-bit pixels keep alpha; wide vectors are filled across word borders.
  KrvImage rgba;
  make(rgba, 3, 1, {0x80112233, 0xFF445566, 0x01778899}, 32, 32, 4);
  KrvBitVec v;
  // Three 32-bit pixels fill 96 bits, so each lands whole in one of the vector's first three
  // words, alpha byte included.
  ASSERT_TRUE(rgba.GetImageVector(v));
  EXPECT_THAT(std::vector<uint32_t>(v.GetWords(), v.GetWords() + 3),
              ElementsAre(0x80112233, 0xFF445566, 0x01778899));
}

TEST_F(ImageTest, UnpackingThroughTheWriteCursor) {
  KrvBitVec v(0, 48);
  for (uint32_t i = 0; i < 6; ++i) v.SetByte(uint8_t(i + 1), i);
  KrvImage exact;
  exact.Create(2, 3, 0, 8, 24, 0, 0);
  // Six bytes unpack into exactly six depth-8 pixels, in row order.
  EXPECT_THAT(logged([&] { EXPECT_TRUE(exact.SetImageVector(v)); }), IsEmpty());
  EXPECT_THAT(words(exact), ElementsAre(1, 2, 3, 4, 5, 6));

  KrvImage small;
  small.Create(2, 2, 0, 8, 24, 0, 0);
  // A 2 x 2 picture takes the first four bytes. The last two pixels reach row 2 through the write
  // cursor and are each refused with a SetPix report, yet the call still returns true.
  std::string text = logged([&] { EXPECT_TRUE(small.SetImageVector(v)); });
  EXPECT_THAT(words(small), ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(text,
            "ERROR - KrvImage::SetPix - Setting pixel out of bound -\nx=0>=2 or y=2>=2 on time-1234\n"
            "ERROR - KrvImage::SetPix - Setting pixel out of bound -\nx=1>=2 or y=2>=2 on time-1234\n");

  // 20 bits: the last word from bits 16 to 19 only; later pixels keep their words.
  KrvImage three;
  make(three, 2, 2, {0, 0, 0, 77});
  EXPECT_TRUE(three.SetImageVector(KrvBitVec(0xFABCD, 20)));
  EXPECT_THAT(words(three), ElementsAre(0xCD, 0xAB, 0xF, 77));
}

TEST_F(ImageTest, InterlacedFieldsSplitAndMergeBack) {
  for (uint32_t h : {1u, 2u, 4u, 5u}) {
    KrvImage img, odd, even, back;
    std::vector<uint32_t> grid;
    // Every word differs. The format 3 passed through make must reach both fields.
    for (uint32_t i = 0; i < 3 * h; ++i) grid.push_back(0x10000 * i + 7);
    make(img, 3, h, grid, 24, 24, 2, 3);
    ASSERT_TRUE(img.GetInterlacedImages(odd, even)) << h;
    // The even field gets h - h / 2 rows and the odd field h / 2, so a one-row picture has an
    // empty odd field, which is why odd_Words is read only when h > 1.
    EXPECT_EQ(even.GetHeight(), h - h / 2);
    EXPECT_EQ(odd.GetHeight(), h / 2);
    EXPECT_EQ(odd.GetWidth(), 3u);
    EXPECT_EQ(even.GetFormat(), 3u);
    EXPECT_EQ(even.name, "TEMP");
    std::vector<uint32_t> even_Words = words(even), odd_Words = words(odd);
    EXPECT_EQ(std::vector<uint32_t>(even_Words.begin(), even_Words.begin() + 3),
              std::vector<uint32_t>(grid.begin(), grid.begin() + 3));
    if (h > 1) {
      EXPECT_EQ(odd_Words[0], grid[3]);
    }

    // back starts as a 1 x 1 picture named kept; merging gives it height h and the original words
    // while keeping its name.
    back.Create(1, 1, 3, 24, 24, 2, 0);
    back.name = "kept";
    ASSERT_TRUE(back.SetInterlacedImages(odd, even)) << h;
    EXPECT_EQ(words(back), grid) << h;
    EXPECT_EQ(back.name, "kept");
    EXPECT_EQ(back.GetHeight(), h);
  }
  EXPECT_THAT(log(), IsEmpty());
}

// Every shape, one-row and one-column pictures included, comes back word
// for word the way the bench carries it: both fields packed, unpacked into
// field pictures created with the field heights and merged; the split into
// field pictures gives the same fields; the whole vector unpacks into a
// picture of the same size.
TEST_F(ImageTest, EveryShapeComesBackThroughFieldsAndVectors) {
  struct Case {
    uint32_t w, h;
  } const cases[] = {{1, 1}, {9, 1}, {3, 1}, {16383, 1}, {1, 9}, {1, 2}, {2, 2}, {4, 3}};
  for (const Case& c : cases) {
    const std::string shape = std::to_string(c.w) + "x" + std::to_string(c.h);
    KrvImage img;
    std::vector<uint32_t> grid;
    // Each word is masked to 24 bits so that it fits the 24 bits per pixel.
    for (uint32_t i = 0; i < c.w * c.h; ++i) grid.push_back((i * 0x010307 + 0x405060) & 0xFFFFFF);
    make(img, c.w, c.h, grid, 24, 24, 2, 0);
    KrvBitVec odd_Bits, even_Bits, all_Bits;
    ASSERT_TRUE(img.GetInterlacedVectors(odd_Bits, even_Bits)) << shape;
    ASSERT_TRUE(img.GetImageVector(all_Bits)) << shape;
    // Sizes follow the field heights: a 4 x 3 picture packs 4 * 1 * 24 = 96 odd bits and 4 * 2 *
    // 24 = 192 even bits, and any one-row picture packs 0 odd bits.
    EXPECT_EQ(odd_Bits.GetSize(), c.w * (c.h / 2) * 24) << shape;
    EXPECT_EQ(even_Bits.GetSize(), c.w * (c.h - c.h / 2) * 24) << shape;

    KrvImage odd, even, back;
    ASSERT_TRUE(odd.Create(c.w, img.GetInterlacedOddHeight(), 0, 24, 24, 2, 0)) << shape;
    ASSERT_TRUE(even.Create(c.w, img.GetInterlacedEvenHeight(), 0, 24, 24, 2, 0)) << shape;
    ASSERT_TRUE(odd.SetImageVector(odd_Bits)) << shape;
    ASSERT_TRUE(even.SetImageVector(even_Bits)) << shape;
    back.Create(c.w, c.h, 0, 24, 24, 2, 0);
    ASSERT_TRUE(back.SetInterlacedImages(odd, even)) << shape;
    EXPECT_EQ(back.GetHeight(), c.h);
    EXPECT_EQ(words(back), grid) << shape;

    KrvImage odd_Split, even_Split;
    ASSERT_TRUE(img.GetInterlacedImages(odd_Split, even_Split)) << shape;
    EXPECT_TRUE(odd_Split == odd && even_Split == even) << shape;
    KrvBitVec split_Bits(1, 8);
    ASSERT_TRUE(odd_Split.GetImageVector(split_Bits)) << shape;
    // split_Bits starts at 1 bit of 8 and must take the odd field's size, which is 0 for one-row
    // pictures, where only the sizes are compared.
    EXPECT_TRUE(split_Bits.GetSize() == odd_Bits.GetSize() && (odd_Bits.GetSize() == 0 || split_Bits == odd_Bits));

    KrvImage whole;
    whole.Create(c.w, c.h, 0, 24, 24, 2, 0);
    ASSERT_TRUE(whole.SetImageVector(all_Bits)) << shape;
    EXPECT_TRUE(whole == img) << shape;
  }
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ImageTest, FieldsMayBeThePictureItself) {
  KrvImage img, even;
  make(img, 2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // img itself becomes the 2-row odd field of rows 1 and 3, and merging it with even restores all
  // five rows in place.
  ASSERT_TRUE(img.GetInterlacedImages(img, even));  // img becomes its own odd field
  EXPECT_THAT(words(img), ElementsAre(3, 4, 7, 8));
  EXPECT_THAT(words(even), ElementsAre(1, 2, 5, 6, 9, 10));
  ASSERT_TRUE(img.SetInterlacedImages(img, even));
  EXPECT_THAT(words(img), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
}

TEST_F(ImageTest, LineAndCropVectors) {
  KrvImage img;
  make(img, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, 24, 0);
  KrvBitVec line;
  ASSERT_TRUE(img.GetLineVector(1, line));
  EXPECT_EQ(line.GetSize(), 72u);  // bits per pixel, not the bit depth
  // A line packs at 24 bits per pixel, so row 1 is 72 bits and its middle pixel, word 5, sits in
  // bits 24 to 47.
  EXPECT_EQ(line.GetRange(24, 47).ToUint(), 5u);
  // Row 3 is past the last row, so the call fails and leaves the vector at 72 bits.
  EXPECT_FALSE(img.GetLineVector(3, line));
  EXPECT_EQ(line.GetSize(), 72u);
  // The one-argument form returns the vector; the last pixel of row 2, word 9, is in bits 48 to
  // 71.
  EXPECT_EQ(img.GetLineVector(2).GetRange(48, 71).ToUint(), 9u);

  // The corners (0,0) and (1,1) are both included, giving 4 pixels of 24 bits, 96 bits in all, in
  // row order 1, 2, 4, 5.
  KrvBitVec& crop = img.GetCropVector(0, 0, 1, 1);
  EXPECT_EQ(crop.GetSize(), 96u);
  EXPECT_EQ(crop.GetRange(0, 23).ToUint(), 1u);
  EXPECT_EQ(crop.GetRange(24, 47).ToUint(), 2u);
  EXPECT_EQ(crop.GetRange(48, 71).ToUint(), 4u);
  EXPECT_EQ(crop.GetRange(72, 95).ToUint(), 5u);
  // A crop outside clears the line vector and keeps its size.
  KrvBitVec& none = img.GetCropVector(5, 5, 6, 6);
  EXPECT_EQ(none.GetSize(), 96u);
  // Comparing with 0u shows that every bit is clear.
  EXPECT_TRUE(none == 0u);
  KrvImage empty;
  // A picture never created fails GetLineVector without any log line.
  EXPECT_THAT(logged([&] { EXPECT_FALSE(empty.GetLineVector(0, line)); }), IsEmpty());
}

}  // namespace
