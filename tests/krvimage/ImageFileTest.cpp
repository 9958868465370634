// Pictures in files: loading and saving through the format handlers, round
// trips of every format and colour type, bad files, numbered output names.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ImageTestSupport.h"
#include "KrvConfig.h"
#include "XImageFormats.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

class ImageFileTest : public ImageTestBase {
 protected:
  // A Windows bitmap with a 40-byte header; file rows bottom first, padded here.
  std::string bmp_File(uint32_t w, int32_t h, uint16_t bpp, const std::vector<uint32_t>& palette,
                       const std::vector<std::string>& file_Rows) const {
    auto put = [](std::string& s, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) s += char(v >> (8 * i));
    };
    std::string pixels;
    for (std::string row : file_Rows) {
      row.resize((row.size() + 3) / 4 * 4, '\0');
      pixels += row;
    }
    uint32_t off = 14 + 40 + 4 * uint32_t(palette.size());
    std::string s = "BM";
    put(s, off + uint32_t(pixels.size()), 4), put(s, 0, 4), put(s, off, 4);
    put(s, 40, 4), put(s, w, 4), put(s, uint32_t(h), 4), put(s, 1, 2), put(s, bpp, 2), put(s, 0, 4);
    put(s, uint32_t(pixels.size()), 4), put(s, 2835, 4), put(s, 2835, 4), put(s, uint32_t(palette.size()), 4);
    put(s, 0, 4);
    for (uint32_t rgb : palette) put(s, (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16, 4);  // blue first
    return s + pixels;
  }

  void write_Bytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

// ---- loading files written elsewhere --------------------------------------

TEST_F(ImageFileTest, LoadedWordsStartAtTheTopLeftWithRedInTheLowByte) {
  // 24 bits, 3 x 2; each file row lists blue, green, red.
  auto bgr = [](std::vector<uint32_t> words) {
    std::string s;
    for (uint32_t w : words) s += {char(w >> 16), char(w >> 8), char(w)};
    return s;
  };
  write_File("rgb.bmp",
             bmp_File(3, 2, 24, {}, {bgr({0xCCBBAA, 0xFFEEDD, 0x030201}), bgr({0x332211, 0x665544, 0x998877})}));
  // 8 bits with the gray ramp as palette; 8 bits with three colours; black and white.
  std::vector<uint32_t> ramp;
  for (uint32_t i = 0; i < 256; ++i) ramp.push_back(i * 0x010101);
  write_File("gray.bmp", bmp_File(2, 2, 8, ramp, {"\x30\x40", "\x10\x20"}));
  write_File("pal.bmp", bmp_File(2, 1, 8, {0x0000FF, 0x00FF00, 0x123456}, {std::string("\x02\x00", 2)}));
  write_File("bw.bmp", bmp_File(3, 1, 1, {0x000000, 0xFFFFFF}, {"\xA0"}));  // 1, 0, 1

  struct Case {
    const char* file;
    uint32_t w, h, depth, bpp, type;
    std::vector<uint32_t> words;
  } const cases[] = {
      {"rgb.bmp", 3, 2, 24, 24, 2, {0x332211, 0x665544, 0x998877, 0xCCBBAA, 0xFFEEDD, 0x030201}},
      {"gray.bmp", 2, 2, 8, 24, 0, {0x10, 0x20, 0x30, 0x40}},
      {"pal.bmp", 2, 1, 8, 24, 1, {0x123456, 0x0000FF}},
      {"bw.bmp", 3, 1, 1, 24, 1, {0xFFFFFF, 0, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    KrvImage img;
    ASSERT_TRUE(img.LoadImage(c.file, 0)) << c.file;
    EXPECT_EQ(img.name, c.file);
    EXPECT_EQ(img.GetFormat(), 0u);
    EXPECT_EQ(img.GetWidth(), c.w) << c.file;
    EXPECT_EQ(img.GetHeight(), c.h) << c.file;
    EXPECT_EQ(img.GetBitDepth(), c.depth) << c.file;
    EXPECT_EQ(img.GetBpp(), c.bpp) << c.file;
    EXPECT_EQ(img.GetColorType(), c.type) << c.file;
    EXPECT_EQ(words(img), c.words) << c.file;
  }
  EXPECT_THAT(log(), IsEmpty());
}

// ---- round trips ------------------------------------------------------------

enum Pattern { gray8, gray1, indexed, rgb, rgba };

std::vector<uint32_t> pattern(Pattern p) {
  static const uint32_t colours[12] = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xABCDEF, 0x808080,
                                       0x010203, 0xFEFDFC, 0x00FFFF, 0x7F007F, 0x406080, 0xC0A020};
  std::vector<uint32_t> out;
  for (uint32_t y = 0; y < 5; ++y) {
    for (uint32_t x = 0; x < 7; ++x) {
      uint32_t r = 20 + 30 * x, g = 10 + 40 * y, b = 100 + 10 * x + 10 * y;
      switch (p) {
        case gray8:
          out.push_back(30 + 20 * x + 15 * y);
          break;
        case gray1:
          out.push_back((x + y) & 1);
          break;
        case indexed:
          out.push_back(colours[(x + 2 * y) % 12]);
          break;
        case rgb:
          out.push_back(r | g << 8 | b << 16);
          break;
        case rgba:
          out.push_back(r | g << 8 | b << 16 | (40 + 5 * x + 20 * y) << 24);
          break;
      }
    }
  }
  return out;
}

// Largest difference of any byte of two word lists.
int max_Byte_Error(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = a.size() == b.size() ? 0 : 256;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int s = 0; s < 32; s += 8)
      worst = std::max(worst, std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF)));
  }
  return worst;
}

TEST_F(ImageFileTest, RoundTripsOfEveryFormatAndColourType) {
  // JPEG is lossy: within this many steps per byte on these smooth pictures.
  const int jpeg_Tolerance = 8;
  struct Case {
    uint32_t format;
    const char* ext;
    Pattern pattern;
    uint32_t type, depth;  // saved as
    uint32_t format_Back, type_Back, depth_Back, bpp_Back;
    int tolerance;    // 0: exact
    bool alpha_Kept;  // a picture with alpha loads with 24 colour bits a pixel
  } const cases[] = {
      {0, "bmp", gray8, 0, 8, 0, 0, 8, 24, 0, true},
      {0, "bmp", gray1, 0, 1, 0, 0, 1, 24, 0, true},
      {0, "bmp", indexed, 1, 8, 0, 1, 8, 24, 0, true},
      {0, "bmp", indexed, 1, 4, 0, 1, 4, 24, 0, true},
      {0, "bmp", rgb, 2, 24, 0, 2, 24, 24, 0, true},
      {0, "bmp", rgba, 4, 32, 0, 4, 24, 24, 0, false},
      {3, "gif", gray8, 0, 8, 3, 0, 8, 24, 0, true},
      {3, "gif", indexed, 1, 8, 3, 1, 4, 24, 0, true},
      {3, "gif", rgb, 2, 24, 3, 1, 8, 24, 0, true},
      {3, "gif", rgba, 4, 32, 3, 1, 8, 24, 0, false},
      {1, "jpg", gray8, 0, 8, 1, 0, 8, 24, jpeg_Tolerance, true},
      {1, "jpg", indexed, 1, 8, 1, 2, 24, 24, jpeg_Tolerance * 4, true},
      {1, "jpg", rgb, 2, 24, 1, 2, 24, 24, jpeg_Tolerance, true},
      {1, "jpg", rgba, 4, 32, 1, 2, 24, 24, jpeg_Tolerance, false},
      {4, "j2k", gray8, 0, 8, 4, 0, 8, 24, 0, true},
      {4, "j2k", indexed, 1, 8, 4, 2, 24, 24, 0, true},
      {5, "jp2", rgb, 2, 24, 4, 2, 24, 24, 0, true},
      {5, "jp2", rgba, 4, 32, 4, 4, 24, 24, 0, false},
  };
  for (const Case& c : cases) {
    std::string what =
        std::string(c.ext) + " pattern " + std::to_string(c.pattern) + " depth " + std::to_string(c.depth);
    KrvImage img, back;
    std::vector<uint32_t> sent = pattern(c.pattern);
    make(img, 7, 5, sent, c.depth, c.pattern == rgba ? 32 : 24, c.type, c.format);
    std::string name = img.SaveImage(c.format, std::string("pic.") + c.ext, c.type, c.depth);
    ASSERT_EQ(name, std::string("pic0.") + c.ext) << what;
    ASSERT_TRUE(back.LoadImage(name, c.format)) << what;
    EXPECT_EQ(back.GetFormat(), c.format_Back) << what;
    EXPECT_EQ(back.GetColorType(), c.type_Back) << what;
    EXPECT_EQ(back.GetBitDepth(), c.depth_Back) << what;
    EXPECT_EQ(back.GetBpp(), c.bpp_Back) << what;
    std::vector<uint32_t> expected = sent;
    if (!c.alpha_Kept)
      for (uint32_t& w : expected) w &= 0xFFFFFF;
    EXPECT_LE(max_Byte_Error(words(back), expected), c.tolerance) << what;
    if (c.tolerance == 0) {
      EXPECT_EQ(words(back), expected) << what;
    }
    std::filesystem::remove(name);
  }
  EXPECT_THAT(log(), IsEmpty());
}

// A one-row picture is rebuilt from its fields, saved, loaded back and
// compared like any other; its empty odd field has nothing to write.
TEST_F(ImageFileTest, OneRowPicturesAreRebuiltSavedAndCompared) {
  struct Case {
    uint32_t w, h, type, depth;
  } const cases[] = {{1, 1, 2, 24}, {9, 1, 2, 24}, {9, 1, 0, 8}, {16383, 1, 2, 24}, {1, 9, 2, 24}};
  for (const Case& c : cases) {
    const std::string shape = std::to_string(c.w) + "x" + std::to_string(c.h) + " type " + std::to_string(c.type);
    KrvImage img, odd, even, full, back;
    std::vector<uint32_t> grid;
    for (uint32_t i = 0; i < c.w * c.h; ++i)
      grid.push_back(c.type == 0 ? (i * 37 + 5) & 0xFF : (i * 0x010307 + 9) & 0xFFFFFF);
    make(img, c.w, c.h, grid, c.depth, 24, c.type);
    ASSERT_EQ(img.SaveImage("Test.bmp"), "Test0.bmp") << shape;
    ASSERT_TRUE(img.LoadImage("Test0.bmp", 0)) << shape;
    ASSERT_TRUE(img.GetInterlacedImages(odd, even)) << shape;
    full.Create(c.w, c.h, 0, c.depth, 24, c.type, 0);
    ASSERT_TRUE(full.SetInterlacedImages(odd, even)) << shape;
    ASSERT_EQ(full.SaveImage("Full.bmp"), "Full0.bmp") << shape;
    ASSERT_TRUE(back.LoadImage("Full0.bmp", 0)) << shape;
    EXPECT_EQ(words(back), grid) << shape;
    uint32_t count = 99;
    EXPECT_TRUE(KrvImage::CompareImageFiles("Test0.bmp", 0, "Full0.bmp", 0, count)) << shape;
    EXPECT_EQ(count, 0u) << shape;
    std::filesystem::remove("Test0.bmp");
    std::filesystem::remove("Full0.bmp");
  }
  EXPECT_THAT(log(), IsEmpty());

  // The odd field of a one-row picture: a line, no file, and no number used up.
  KrvImage row, odd, even;
  make(row, 9, 1, pattern(rgb), 24);
  ASSERT_TRUE(row.GetInterlacedImages(odd, even));
  std::string name = "?";
  EXPECT_EQ(logged([&] { name = odd.SaveImage("Odd.bmp"); }),
            "WARNING - Save Image - File:Odd.bmp is not written: a picture of 9x0 pixels has nothing to write, on "
            "time-1234\n");
  EXPECT_EQ(name, "");
  odd.name = "Odd.bmp";
  EXPECT_FALSE(odd.SaveImage());
  EXPECT_FALSE(std::filesystem::exists("Odd0.bmp"));
  EXPECT_FALSE(std::filesystem::exists("Odd.bmp"));
  EXPECT_EQ(even.SaveImage("Odd.bmp"), "Odd0.bmp");
}

// Only a regular file (or a new one) takes a picture: a FIFO in its place,
// even one that is read, or a directory, is refused and left as it was, and
// the picture that was not saved fails the run.
TEST_F(ImageFileTest, APictureIsNeverWrittenIntoAFifoOrADirectory) {
  for (const std::string kind : {"fifo", "directory"}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    KrvImage img;
    make(img, 2, 2, {1, 2, 3, 4}, 24);
    img.name = "pic.bmp";
    int reader = -1;
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo("pic.bmp", 0644), 0);
      reader = open("pic.bmp", O_RDONLY | O_NONBLOCK);  // so that an open for writing would not wait
      ASSERT_GE(reader, 0);
    } else {
      ASSERT_EQ(mkdir("pic.bmp", 0755), 0);
    }
    bool saved = true;
    EXPECT_EQ(logged([&] { saved = img.SaveImage(); }),
              "ERROR - Save Image - File:pic.bmp cannot be written: cannot open pic.bmp for writing: it is not a "
              "regular file, on time-1234\n");
    EXPECT_FALSE(saved);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO";
      close(reader);
    }
    struct stat info;
    ASSERT_EQ(stat("pic.bmp", &info), 0);
    EXPECT_EQ(kind == "fifo" ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode), true);
    EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
    EXPECT_EQ(sim().stopCount(), 0);  // the image layer stops nothing
  }
}

TEST_F(ImageFileTest, ReloadKeepsTheMatrixOfTheSameSizeAndReplacesAnother) {
  KrvImage a, b, img;
  make(a, 4, 3, pattern(rgb), 24);
  make(b, 5, 2, pattern(rgb), 24);
  a.name = "a.bmp", b.name = "b.bmp";
  ASSERT_TRUE(a.SaveImage());
  ASSERT_TRUE(b.SaveImage());
  ASSERT_TRUE(img.LoadImage("a.bmp", 0));
  uint32_t** matrix = img.rows;
  ASSERT_TRUE(img.LoadImage("a.bmp", 0));
  EXPECT_EQ(img.rows, matrix);
  ASSERT_TRUE(img.LoadImage("b.bmp", 0));
  EXPECT_EQ(img.GetWidth(), 5u);
  EXPECT_TRUE(img == b);
  // Only the description: a matrix of another size must not outlive it.
  ASSERT_TRUE(img.LoadImageInfo("a.bmp", 0));
  EXPECT_EQ(img.GetWidth(), 4u);
  EXPECT_FALSE(img.HasMatrix());
}

// ---- failures ---------------------------------------------------------------

TEST_F(ImageFileTest, BadFilesFailTheLoadWithTheirLine) {
  KrvImage good;
  make(good, 40, 30, pattern(rgb), 24);
  std::string bmp = good.SaveImage("good.bmp");
  std::string gif = good.SaveImage(3, "good.gif", 2, 24);
  std::string jpg = good.SaveImage(1, "good.jpg", 2, 24);
  std::string whole_Bmp = read_File(bmp), whole_Gif = read_File(gif), whole_Jpg = read_File(jpg);
  write_Bytes("short.bmp", whole_Bmp.substr(0, whole_Bmp.size() / 2));
  write_Bytes("short.gif", whole_Gif.substr(0, whole_Gif.size() / 2));
  write_Bytes("short.jpg", whole_Jpg.substr(0, whole_Jpg.size() / 2));
  write_File("junk.bmp", "not a picture at all");
  write_File("empty.gif", "");
  // Headers that claim the largest picture, or a larger one, over a few bytes.
  write_Bytes("huge.bmp", bmp_File(16383, 16383, 24, {}, {"abc"}));
  write_Bytes("wide.bmp", bmp_File(20000, 2, 24, {}, {"abc"}));
  write_Bytes("neg.bmp", bmp_File(0x80000000u, 2, 24, {}, {"abc"}));
  write_Bytes("vast.bmp", bmp_File(0x10000u, 0x10000u, 24, {}, {"abc"}));
  // Opening a FIFO with no writer would block the run for good.
  ASSERT_EQ(mkfifo("fifo.bmp", 0644), 0);

  const std::string t = ", on time-1234\n";
  struct Case {
    const char* file;
    uint32_t format;
    std::string text;  // the whole report; a trailing '*' asks only for this beginning and the time
  } const cases[] = {
      {"missing.bmp", 0,
       "ERROR - Parse Image - File:missing.bmp not found: No such file or directory (looked for in " +
           std::filesystem::current_path().string() + ")" + t},
      {"fifo.bmp", 0, "ERROR - Parse Image - File:fifo.bmp cannot be decoded: it is not a regular file" + t},
      {"junk.bmp", 2, "ERROR - Parse Image - Format:2 for File:junk.bmp is unknown" + t},
      {"junk.bmp", 6, "ERROR - Parse Image - Format:6 for File:junk.bmp is unknown" + t},
      {"junk.bmp", 0,
       "ERROR - Parse Image - File:junk.bmp cannot be decoded: BMP: no bitmap file header; the content is no BMP, "
       "GIF, JPEG or JPEG 2000 picture" +
           t},
      {"empty.gif", 3, "ERROR - Parse Image - File:empty.gif cannot be decoded: empty file" + t},
      {"short.bmp", 0, "ERROR - Parse Image - File:short.bmp cannot be decoded: BMP: truncated pixel data" + t},
      {"huge.bmp", 0,
       "ERROR - Parse Image - File:huge.bmp cannot be decoded: BMP: the file declares a picture of 16383 x 16383 "
       "pixels, over the bound of 67108864 pixels; KrvImage::SetPixelLimit raises the bound" +
           t},
      {"wide.bmp", 0, "ERROR - Parse Image - File:wide.bmp cannot be decoded: BMP: truncated pixel data" + t},
      {"neg.bmp", 0,
       "ERROR - Parse Image - File:neg.bmp cannot be decoded: BMP: bad picture size -2147483648 x 2" + t},
      {"vast.bmp", 0,
       "ERROR - Parse Image - File:vast.bmp cannot be decoded: BMP: the file declares a picture of 65536 x 65536 "
       "pixels, over the bound of 67108864 pixels; KrvImage::SetPixelLimit raises the bound" +
           t},
      // A short file of another type than asked for is still found by its content.
      {"short.gif", 0, "ERROR - Parse Image - File:short.gif cannot be decoded: GIF: *"},
      {"short.jpg", 1, "ERROR - Parse Image - File:short.jpg cannot be decoded: JPEG: *"},
  };
  for (const Case& c : cases) {
    KrvImage img;
    make(img, 2, 2, {1, 2, 3, 4});
    std::string text = logged([&] { EXPECT_FALSE(img.LoadImage(c.file, c.format)); });
    if (c.text.back() == '*') {
      EXPECT_THAT(text, StartsWith(c.text.substr(0, c.text.size() - 1))) << c.file;
      EXPECT_THAT(text, testing::EndsWith(t)) << c.file;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.file;
    } else {
      EXPECT_EQ(text, c.text) << c.file;
    }
    // The picture keeps its pixels and size.
    EXPECT_THAT(words(img), ElementsAre(1, 2, 3, 4)) << c.file;
  }
}

// A bench that loads pictures above the bound raises it; the refusal says how.
TEST_F(ImageFileTest, ThePixelBoundRefusesALargerFileUntilTheBenchRaisesIt) {
  EXPECT_EQ(KrvImage::GetPixelLimit(), KrvImage::default_Pixel_Limit);
  KrvImage good, img;
  make(good, 40, 30, pattern(rgb), 24);
  for (const std::string& file : {good.SaveImage("big.bmp"), good.SaveImage(3, "big.gif", 2, 24)}) {
    SCOPED_TRACE(file);
    KrvImage::SetPixelLimit(40 * 30 - 1);
    std::string text = logged([&] { EXPECT_FALSE(img.LoadImage(file, good.GetFormat())); });
    EXPECT_THAT(text, testing::HasSubstr(": the file declares a picture of 40 x 30 pixels, over the bound of 1199 "
                                         "pixels; KrvImage::SetPixelLimit raises the bound, on time-1234\n"));
    KrvImage::SetPixelLimit(40 * 30);
    EXPECT_EQ(KrvImage::GetPixelLimit(), 1200u);
    EXPECT_TRUE(img.LoadImage(file, good.GetFormat()));
    KrvImage::SetPixelLimit(uint64_t(1) << 40);  // no more than the largest picture
    EXPECT_EQ(KrvImage::GetPixelLimit(), KrvImage::max_Pixels);
    KrvImage::SetPixelLimit(KrvImage::default_Pixel_Limit);
  }
  EXPECT_TRUE(img == good);
}

TEST_F(ImageFileTest, SaveFailuresWriteNoFile) {
  const std::string t = ", on time-1234\n";
  struct Case {
    uint32_t format, type, depth;
    bool matrix;
    const char* file;
    std::string text;
  } const cases[] = {
      {2, 2, 24, true, "x.bmp", "ERROR - Save Image - Format:2 for File:x.bmp is unknown" + t},
      {0, 2, 8, true, "x.bmp", "ERROR - Create from Image failed due to wrong bpp = 8 on RGB" + t},
      {0, 4, 12, true, "x.bmp", "ERROR - Create from Image failed due to wrong bpp = 12 on RGB" + t},
      {0, 0, 4, true, "x.bmp", "ERROR - Create from Image failed due to wrong bpp = 4 on Gray Scale" + t},
      {0, 1, 1, true, "x.bmp", "ERROR - Create from Image failed due to wrong bpp = 1 on Indexed Color" + t},
      {0, 3, 24, true, "x.bmp", ""},  // no such colour type: false without a line
      {0, 2, 24, false, "x.bmp", "ERROR - KrvImage::PrintMatrixNotFound - Image matrix is not found" + t},
      {0, 2, 24, true, "nodir/x.bmp",
       "ERROR - Save Image - File:nodir/x0.bmp cannot be written: cannot open nodir/x0.bmp for writing: No such "
       "file or directory" +
           t},
  };
  for (const Case& c : cases) {
    KrvImage img;
    make(img, 2, 2, {1, 2, 3, 4});
    if (!c.matrix) img.FreeMatrix();
    std::string name = "?";
    EXPECT_EQ(logged([&] { name = img.SaveImage(c.format, c.file, c.type, c.depth); }), c.text) << c.text;
    EXPECT_EQ(name, "") << c.text;
    EXPECT_EQ(img.GetColorType(), c.type);
    EXPECT_EQ(img.GetBitDepth(), c.depth);
  }
  EXPECT_FALSE(std::filesystem::exists("x0.bmp"));
  EXPECT_FALSE(std::filesystem::exists("x.bmp"));
}

// A picture cut by the file-size limit (a full disk alike) is reported and
// removed, so no later run loads a damaged picture.
TEST_F(ImageFileTest, AFailedWriteIsReportedAndLeavesNoPicture) {
  KrvImage img;
  make(img, 200, 100, pattern(rgb), 24);
  rlimit old_Limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_Limit), 0);
  rlimit small = old_Limit;
  small.rlim_cur = 20000;
  void (*old_Handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string name = "?";
  const std::string text = logged([&] { name = img.SaveImage(0, "big.bmp", 2, 24); });
  setrlimit(RLIMIT_FSIZE, &old_Limit);
  std::signal(SIGXFSZ, old_Handler);
  EXPECT_EQ(text,
            "ERROR - Save Image - File:big0.bmp cannot be written: cannot write big0.bmp: File too large, on "
            "time-1234\n");
  EXPECT_EQ(name, "");
  EXPECT_FALSE(std::filesystem::exists("big0.bmp"));
}

// ---- names ------------------------------------------------------------------

TEST_F(ImageFileTest, NumberedNamesAreClaimedAndContentFollowsTheFormatIndex) {
  KrvImage img;
  make(img, 3, 2, {1, 2, 3, 4, 5, 6}, 24);
  write_File("Full2.bmp", "taken");
  struct Case {
    uint32_t format;
    const char* name;
    const char* magic;
  } const cases[] = {{0, "Full0.bmp", "BM"},
                     {1, "Full1.bmp", "\xFF\xD8\xFF"},
                     {3, "Full3.bmp", "GIF8"},
                     {4, "Full4.bmp", "\0\0\0\x0CjP"}};
  for (const Case& c : cases) {
    img.format = c.format;
    EXPECT_EQ(img.SaveImage("Full.bmp"), c.name);
    std::string magic(c.magic, c.format == 4 ? 6 : std::char_traits<char>::length(c.magic));
    EXPECT_EQ(read_File(c.name).substr(0, magic.size()), magic) << c.name;
  }
  EXPECT_EQ(read_File("Full2.bmp"), "taken");
  // The name is kept as it is when the picture saves under its own name.
  img.format = 0;
  img.name = "Odd.bmp";
  EXPECT_TRUE(img.SaveImage());
  EXPECT_TRUE(std::filesystem::exists("Odd.bmp"));
  EXPECT_FALSE(std::filesystem::exists("Odd0.bmp"));
}

// A long run saves under one name thousands of times: each save goes on
// after the number it claimed last instead of probing every earlier name
// again, and still never writes over a file that is there.
TEST_F(ImageFileTest, NumberedNamesGoOnAfterTheLastOneClaimed) {
  KrvImage img;
  make(img, 2, 1, {1, 2}, 24);
  // A directory holding earlier pictures: the first save searches past them.
  for (int i = 0; i < 1000; ++i) write_File("Seq" + std::to_string(i) + ".bmp", "old");
  EXPECT_EQ(img.SaveImage("Seq.bmp"), "Seq1000.bmp");
  // With the earlier ones gone, a search from 0 would come back to Seq0.
  for (int i = 0; i < 1000; ++i) std::filesystem::remove("Seq" + std::to_string(i) + ".bmp");
  EXPECT_EQ(img.SaveImage("Seq.bmp"), "Seq1001.bmp");
  // A file that appears after the last number claimed is skipped, not overwritten.
  write_File("Seq1002.bmp", "taken");
  EXPECT_EQ(img.SaveImage("Seq.bmp"), "Seq1003.bmp");
  EXPECT_EQ(read_File("Seq1002.bmp"), "taken");
  // Each name counts on its own, from 0 in order.
  EXPECT_EQ(img.SaveImage("Other.bmp"), "Other0.bmp");
  EXPECT_EQ(img.SaveImage("Other.bmp"), "Other1.bmp");
  // Once the last picture claimed is gone (the directory emptied), numbering starts at 0 again.
  for (int i = 1000; i < 1004; ++i) std::filesystem::remove("Seq" + std::to_string(i) + ".bmp");
  EXPECT_EQ(img.SaveImage("Seq.bmp"), "Seq0.bmp");
  EXPECT_EQ(img.SaveImage("Seq.bmp"), "Seq1.bmp");
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ImageFileTest, FormatByExtension) {
  KrvImage img;
  make(img, 3, 2, {1, 2, 3, 4, 5, 6}, 24);
  img.name = "PIC.JPEG";
  img.format = 1;
  ASSERT_TRUE(img.SaveImage());
  img.name = "pic.j2k";
  img.format = 4;
  ASSERT_TRUE(img.SaveImage());
  write_File("pic.png", "x");
  write_File("pic", "x");
  XImageFormats formats;
  struct Case {
    const char* file;
    bool ok;
    uint32_t format;
  } const cases[] = {{"PIC.JPEG", true, 1}, {"pic.j2k", true, 4}, {"pic.png", false, 9}, {"pic", false, 9}};
  for (const Case& c : cases) {
    KrvImage back;
    back.format = 9;
    EXPECT_EQ(formats.ParseImageByExtension(c.file, &back), c.ok) << c.file;
    EXPECT_EQ(back.GetFormat(), c.format) << c.file;
  }
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ImageFileTest, CompareImageFilesCountsAndWritesTheDifference) {
  KrvImage a, b;
  make(a, 3, 2, {0x102030, 2, 3, 4, 5, 6}, 24);
  make(b, 2, 3, {0x201008, 2, 3, 9, 7, 8}, 24);
  a.name = "a.bmp", b.name = "b.bmp";
  ASSERT_TRUE(a.SaveImage());
  ASSERT_TRUE(b.SaveImage());
  uint32_t count = 99;
  bool failed = false;
  ASSERT_TRUE(KrvImage::CompareImageFiles("a.bmp", 0, "b.bmp", 0, "diff.bmp", count, failed));
  // (0,0), (0,1) and (1,1) differ; (2,0), (2,1) only in a; (0,2), (1,2) only in b.
  EXPECT_EQ(count, 7u);
  KrvImage diff;
  ASSERT_TRUE(diff.LoadImage("diff0.bmp", 0));
  EXPECT_THAT(words(diff), ElementsAre(0x101028, 0, 3, 1, 4, 6, 7, 8, 0));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(KrvImage::CompareImageFiles("a.bmp", 0, "a.bmp", 0, count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(KrvImage::CompareImageFiles("a.bmp", 0, "missing.bmp", 0, "", count, failed));
  EXPECT_TRUE(failed);
}

}  // namespace

// ---- a run killed while it saves ---------------------------------------------

// A writer killed at a random moment while it saves pictures under numbered
// names leaves each name free or holding the whole picture: never an empty
// or a cut one. The writer is a child process, killed with SIGKILL.
TEST_F(ImageFileTest, AWriterKilledWhileSavingLeavesOnlyWholePictures) {
  KrvImage img;
  make(img, 300, 200, pattern(rgb), 24);
  ASSERT_TRUE(std::filesystem::create_directory("kill"));
  const std::string whole = read_File(img.SaveImage("whole.bmp"));
  ASSERT_GT(whole.size(), 100000u);
  std::srand(36);
  int runs = 0, bad = 0, pictures = 0;
  for (; runs < 40; ++runs) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) img.SaveImage("kill/Odd.bmp");
    }
    // Once the writer has saved its first picture (slow builds take longer),
    // a random moment of the saves that follow.
    auto saved = [] {
      for (const auto& entry : std::filesystem::directory_iterator("kill"))
        if (entry.path().filename().string().find(".tmp") == std::string::npos) return true;
      return false;
    };
    for (int waited = 0; waited < 10000 && !saved(); ++waited) usleep(1000);
    usleep(useconds_t(std::rand() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (const auto& entry : std::filesystem::directory_iterator("kill")) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos) continue;  // the writer's own, never a picture's name
      ++pictures;
      if (read_File(entry.path().string()) != whole) {
        ++bad;
        ADD_FAILURE() << name << " holds " << entry.file_size() << " bytes after run " << runs;
      }
      std::filesystem::remove(entry.path());
    }
  }
  EXPECT_GE(pictures, runs);  // every writer got to write
  std::printf("%d killed runs, %d pictures checked, %d bad\n", runs, pictures, bad);
}
