// Files made by independent encoders load to the pixels their own decoders
// see, and files we write decode in those tools to the pixels we hold.
// ImageMagick's convert and OpenJPEG's opj_compress / opj_decompress.
#include <gtest/gtest.h>

#include "KitImage.h"
#include "KitTestSupport.h"

namespace {

// The three tool paths come from build-time macros, and ToolsPresent reads an empty one as a tool
// that is not there.
const std::string kConvert = KIT_CONVERT;
const std::string kOpjCompress = KIT_OPJ_COMPRESS;
const std::string kOpjDecompress = KIT_OPJ_DECOMPRESS;

// Every test below needs all three tools, so one empty path makes each of them skip instead of
// fail.
bool ToolsPresent() { return !kConvert.empty() && !kOpjCompress.empty() && !kOpjDecompress.empty(); }

// Wraps a path in single quotes so the shell that RunTool hands the command to keeps it as one
// argument, even with spaces in the scratch directory's name.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// One outside-made file: a Pattern source of sourceDepth samples per pixel is encoded by make,
// decoded by the reference decoder into ref, and loaded by KitImage as type; the two pixel sets
// may differ by at most maxDiff per sample, and the picture must report colourType.
struct Foreign {
  const char* what;
  uint32_t sourceDepth;  // 1 PGM, 3 PPM, 4 PAM with alpha
  const char* make;      // {in} {out}: the encoder
  const char* out;
  const char* decode;  // {out} {ref}: the reference decoder, writing PAM or PNM
  const char* ref;
  uint32_t type;
  int maxDiff;
  uint32_t colourType;
};

// Commands start with a letter that Expand turns into a tool: C for convert, O for opj_compress, D
// for opj_decompress. The lossless rows allow no difference, while JPEG allows 3, and 6 for CMYK,
// whose reference goes back through sRGB. Colour type 1 marks palette or gray, 2 plain RGB, and 4
// a picture with alpha.
const Foreign kForeign[] = {
    {"BMP 24 bits", 3, "C {in} BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kBmp, 0, 2},
    {"BMP OS/2 header", 3, "C {in} BMP2:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kBmp, 0,
     2},
    {"BMP 8-bit gray", 1, "C {in} -type Palette -compress None BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}",
     "r.pam", KitFormat::kBmp, 0, 1},
    {"BMP 4-bit palette", 3, "C {in} -colors 16 BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kBmp, 0, 1},
    {"BMP 1-bit", 3, "C {in} -monochrome BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kBmp, 0, 1},
    {"BMP RLE8 gray", 1, "C {in} -type Palette BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kBmp, 0, 1},
    {"BMP RLE8", 3, "C {in} -colors 200 -compress RLE BMP3:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kBmp, 0, 1},
    {"BMP 32 bits with alpha", 4, "C {in} BMP:{out}", "f.bmp", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kBmp, 0, 4},
    {"GIF", 3, "C {in} {out}", "f.gif", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kGif, 0, 1},
    {"GIF interlaced", 3, "C {in} -interlace GIF {out}", "f.gif", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kGif, 0, 1},
    {"GIF gray", 1, "C {in} {out}", "f.gif", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kGif, 0, 1},
    {"JPEG", 3, "C {in} -quality 95 {out}", "f.jpg", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kJpeg, 3,
     2},
    {"JPEG progressive", 3, "C {in} -interlace Plane {out}", "f.jpg", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kJpeg, 3, 2},
    {"JPEG gray", 1, "C {in} {out}", "f.jpg", "C {out} -depth 8 pam:{ref}", "r.pam", KitFormat::kJpeg, 3, 1},
    {"JPEG CMYK", 3, "C {in} -colorspace CMYK {out}", "f.jpg", "C {out} -colorspace sRGB -depth 8 pam:{ref}",
     "r.pam", KitFormat::kJpeg, 6, 2},
    {"JP2", 3, "O -i {in} -o {out} -n 3", "f.jp2", "D -i {out} -o {ref}", "r.ppm", KitFormat::kJp2, 0, 2},
    {"J2K codestream", 3, "O -i {in} -o {out} -n 3", "f.j2k", "D -i {out} -o {ref}", "r.ppm", KitFormat::kJp2, 0,
     2},
    {"JP2 gray", 1, "O -i {in} -o {out} -n 3", "f.jp2", "D -i {out} -o {ref}", "r.pgm", KitFormat::kJp2, 0, 1},
    {"JP2 lossy", 3, "O -i {in} -o {out} -n 3 -I -r 8", "f.jp2", "D -i {out} -o {ref}", "r.ppm", KitFormat::kJp2,
     0, 2},
    {"JP2 with alpha", 4, "O -i {in} -o {out} -n 3", "f.jp2", "D -i {out} -o {ref}", "r.pnm", KitFormat::kJp2, 0,
     4},
    {"JP2 with alpha by convert", 4, "C {in} {out}", "f.jp2", "C {out} -depth 8 pam:{ref}", "r.pam",
     KitFormat::kJp2, 0, 4},
};

// For example, "C {out} -depth 8 pam:{ref}" becomes the convert path, then " '<dir>/f.bmp' -depth
// 8 pam:'<dir>/r.pam'". The tool letter is swapped before the placeholders are filled, since only
// the command's first two characters are tested.
std::string Expand(std::string cmd, const KitScratch& dir, const std::string& in, const std::string& out,
                   const std::string& ref) {
  // Searches from the start again after each replacement, so every occurrence of the key is
  // filled, not just the first.
  auto put = [&](const std::string& key, const std::string& value) {
    for (size_t at; (at = cmd.find(key)) != std::string::npos;) cmd.replace(at, key.size(), value);
  };
  // substr(1) keeps the space after the letter, which then separates the tool path from its
  // options.
  if (cmd.rfind("C ", 0) == 0) cmd = kConvert + cmd.substr(1);
  if (cmd.rfind("O ", 0) == 0) cmd = kOpjCompress + cmd.substr(1);
  if (cmd.rfind("D ", 0) == 0) cmd = kOpjDecompress + cmd.substr(1);
  // in is empty for files we write ourselves; their commands hold no {in}, so it is never used.
  put("{in}", Q(dir / in));
  put("{out}", Q(dir / out));
  put("{ref}", Q(dir / ref));
  return cmd;
}

// Per row: write the source, encode it, decode it with the reference tool, then compare KitImage's
// load of the same file against that reference.
TEST(KitInterop, ForeignFilesLoadToTheirDecodersPixels) {
  if (!ToolsPresent()) GTEST_SKIP() << "convert, opj_compress or opj_decompress missing (scripts/setup.sh)";
  for (const Foreign& f : kForeign) {
    SCOPED_TRACE(f.what);
    KitScratch dir;
    // Depth 1 picks PGM, 3 PPM, and anything else, here 4, PAM with alpha.
    std::string src = f.sourceDepth == 1 ? "in.pgm" : f.sourceDepth == 3 ? "in.ppm" : "in.pam";
    // A 21 x 11 picture gives rows of 63 bytes at 24 bits, so the BMP decoder must skip one
    // padding byte per row.
    ASSERT_TRUE(WritePnm(dir / src, Pattern(21, 11, f.sourceDepth)));
    std::string make = Expand(f.make, dir, src, f.out, f.ref), dec = Expand(f.decode, dir, src, f.out, f.ref);
    ASSERT_TRUE(RunTool(make)) << make;
    ASSERT_TRUE(RunTool(dec)) << dec;
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / f.ref, ref)) << f.ref;
    KitImage img;
    ASSERT_TRUE(img.Load(dir / f.out, f.type)) << img.last_Error();
    EXPECT_EQ(img.GetColorType(), f.colourType);
    // Converting at the reference's own depth compares the same channels the tool wrote, for
    // example 4 when the reference kept alpha.
    Pnm got = KitToPnm(img, ref.depth);
    EXPECT_LE(MaxDiff(got, ref), f.maxDiff);
  }
}

// One picture of ours: MakeKit(kind) saved as type under out, then decoded by the tool into ref
// and held to maxDiff per sample.
struct Ours {
  const char* out;
  uint32_t type;
  Kind kind;
  const char* decode;  // {out} {ref}
  const char* ref;
  int maxDiff;
};

// Only JPEG rows allow a difference, 12 per sample, because our encoder loses detail. The last
// .j2k row goes through convert instead of opj_decompress.
const Ours kOurs[] = {
    {"o.bmp", KitFormat::kBmp, Kind::Gray8, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.bmp", KitFormat::kBmp, Kind::Indexed1, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.bmp", KitFormat::kBmp, Kind::Indexed4, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.bmp", KitFormat::kBmp, Kind::Indexed8, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.bmp", KitFormat::kBmp, Kind::Rgb, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.bmp", KitFormat::kBmp, Kind::Rgba, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.gif", KitFormat::kGif, Kind::Indexed4, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.gif", KitFormat::kGif, Kind::Gray8, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.gif", KitFormat::kGif, Kind::Rgb, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
    {"o.jpg", KitFormat::kJpeg, Kind::Rgb, "C {out} -depth 8 pam:{ref}", "r.pam", 12},
    {"o.jpg", KitFormat::kJpeg, Kind::Gray8, "C {out} -depth 8 pam:{ref}", "r.pam", 12},
    {"o.jp2", KitFormat::kJp2, Kind::Gray8, "D -i {out} -o {ref}", "r.pgm", 0},
    {"o.jp2", KitFormat::kJp2, Kind::Indexed4, "D -i {out} -o {ref}", "r.ppm", 0},
    {"o.jp2", KitFormat::kJp2, Kind::Rgb, "D -i {out} -o {ref}", "r.ppm", 0},
    {"o.jp2", KitFormat::kJp2, Kind::Rgba, "D -i {out} -o {ref}", "r.pnm", 0},
    {"o.j2k", KitFormat::kJp2, Kind::Rgb, "D -i {out} -o {ref}", "r.ppm", 0},
    {"o.j2k", KitFormat::kJp2, Kind::Rgba, "C {out} -depth 8 pam:{ref}", "r.pam", 0},
};

TEST(KitInterop, OurFilesDecodeInTheToolsToOurPixels) {
  if (!ToolsPresent()) GTEST_SKIP() << "convert, opj_compress or opj_decompress missing (scripts/setup.sh)";
  for (const Ours& o : kOurs) {
    SCOPED_TRACE(std::string(o.out) + " kind " + std::to_string(int(o.kind)));
    KitScratch dir;
    KitImage img = MakeKit(o.kind);
    ASSERT_TRUE(img.Save(dir / o.out, o.type)) << img.last_Error();
    // The empty input name is harmless because the decode commands refer only to {out} and {ref}.
    std::string dec = Expand(o.decode, dir, "", o.out, o.ref);
    ASSERT_TRUE(RunTool(dec)) << dec;
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / o.ref, ref));
    EXPECT_LE(MaxDiff(KitToPnm(img, ref.depth), ref), o.maxDiff) << "depth " << ref.depth;
  }
}

// Pictures that OpenJPEG's own encoder codes load with the bound lowered to
// their own pixel count: the decoder's fixed records for a tile and its
// components, which do not shrink with a picture, are allowed on top of the
// bytes per pixel of the bound.
struct AtBound {
  // what names the case in the trace, and w, h and depth give the size and samples per pixel of
  // the Pattern source.
  const char* what;
  uint32_t w, h, depth;
  // Extra opj_compress options: tiles (-t), resolutions (-n), code blocks (-b), precincts (-c);
  // empty keeps its default coding.
  const char* options;  // opj_compress's, lossless
  const char* out;
};

// Sizes range from 1 x 1 up to 1024 x 1024, and tiles need not divide the picture: 13 x 7 in 4 x 4
// tiles leaves partial tiles on two edges.
const AtBound kAtBound[] = {
    {"1 x 1 gray", 1, 1, 1, "-n 1", "a.j2k"},
    {"1 x 1 RGBA", 1, 1, 4, "-n 1", "a.jp2"},
    {"64 x 64 gray, default coding", 64, 64, 1, "", "a.j2k"},
    {"64 x 64 RGB, default coding", 64, 64, 3, "", "a.jp2"},
    {"300 x 200 RGB in 64 x 64 tiles", 300, 200, 3, "-t 64,64", "a.jp2"},
    {"300 x 200 RGBA in 64 x 64 tiles", 300, 200, 4, "-t 64,64", "a.j2k"},
    {"200 x 300 gray in 32 x 32 tiles", 200, 300, 1, "-t 32,32 -n 5", "a.jp2"},
    {"300 x 200 RGB in precincts", 300, 200, 3, "-c [64,64],[32,32],[32,32]", "a.j2k"},
    {"300 x 200 RGB in 16 x 16 code blocks", 300, 200, 3, "-b 16,16", "a.jp2"},
    {"300 x 200 gray, 16 x 16 code blocks in precincts", 300, 200, 1, "-b 16,16 -c [128,128],[128,128],[64,64]",
     "a.j2k"},
    {"1024 x 1024 RGB in 64 x 64 tiles", 1024, 1024, 3, "-t 64,64", "a.j2k"},
    {"1024 x 1024 RGB, 32 x 32 code blocks in precincts", 1024, 1024, 3, "-b 32,32 -c [128,128]", "a.jp2"},
    {"300 x 200 RGBA in 8 resolutions", 300, 200, 4, "-n 8", "a.jp2"},
    {"2000 x 65 RGB in 64 x 64 tiles", 2000, 65, 3, "-t 64,64", "a.j2k"},
    {"13 x 7 RGB in 4 x 4 tiles", 13, 7, 3, "-t 4,4 -n 2", "a.jp2"},
};

// The bound is exactly the picture's pixel count, e.g. 300 * 200 = 60000, so any decoder allowance
// beyond the fixed per-tile records would make the load fail.
TEST(KitInterop, TheirPicturesLoadAtABoundOfTheirOwnSize) {
  if (!ToolsPresent()) GTEST_SKIP() << "convert, opj_compress or opj_decompress missing (scripts/setup.sh)";
  for (const AtBound& c : kAtBound) {
    SCOPED_TRACE(std::string(c.what) + " " + c.out);
    KitScratch dir;
    const Pnm source = Pattern(c.w, c.h, c.depth);
    const std::string in = dir / (c.depth == 1 ? "in.pgm" : c.depth == 3 ? "in.ppm" : "in.pam");
    ASSERT_TRUE(WritePnm(in, source));
    const std::string make = kOpjCompress + " -i " + Q(in) + " -o " + Q(dir / c.out) + " " + c.options;
    ASSERT_TRUE(RunTool(make)) << make;
    // The product is taken in 64 bits so a wide and tall picture cannot wrap around.
    KitImage::SetPixelLimit(uint64_t(c.w) * c.h);
    KitImage img;
    const bool loaded = img.Load(dir / c.out, KitFormat::kJp2);
    // The default is restored before any expectation, so a failed load cannot leave a lowered
    // bound for later tests, since the bound is shared across all KitImage objects.
    KitImage::SetPixelLimit(KitImage::kDefaultPixelLimit);
    EXPECT_TRUE(loaded) << img.last_Error();
    if (loaded) {
      // The coding is lossless, so the loaded pixels must equal the source exactly.
      EXPECT_EQ(MaxDiff(KitToPnm(img, c.depth), source), 0);
    }
  }
}

}  // namespace
