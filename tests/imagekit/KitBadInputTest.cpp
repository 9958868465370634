// Truncated, corrupt and hostile files fail to load with a text, and leave the
// picture that was there before.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KitImage.h"
#include "KitTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void Put32(Bytes& b, size_t at, uint32_t v) { Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16); }
void Put16Be(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); }
void Put32Be(Bytes& b, size_t at, uint32_t v) { Put16Be(b, at, v >> 16), Put16Be(b, at + 2, v & 0xFFFF); }

// A bitmap with a 40-byte header; a palette of `colours` gray entries.
Bytes Bmp(int32_t w, int32_t h, uint32_t bpp, uint32_t compression, uint32_t colours, const Bytes& pixels) {
  Bytes b(54 + 4 * colours, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, uint32_t(b.size() + pixels.size()));
  Put32(b, 10, uint32_t(b.size()));
  Put32(b, 14, 40), Put32(b, 18, uint32_t(w)), Put32(b, 22, uint32_t(h)), Put16(b, 26, 1), Put16(b, 28, bpp);
  Put32(b, 30, compression), Put32(b, 46, colours);
  for (uint32_t i = 0; i < colours; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i * 50);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

Bytes Saved(Kind kind, uint32_t type, const char* name) {
  KitImage img = MakeKit(kind);
  Bytes out;
  EXPECT_TRUE(img.Encode(out, type, name));
  return out;
}

size_t Find(const Bytes& b, std::initializer_list<uint8_t> marker) {
  return size_t(std::search(b.begin(), b.end(), marker.begin(), marker.end()) - b.begin());
}

Bytes Cut(Bytes b, size_t n) { return b.resize(n), b; }

// The GIF of a 16-colour picture: 13-byte header, 48-byte table, descriptor at 61.
Bytes Gif() { return Saved(Kind::Indexed4, KitFormat::kGif, "x.gif"); }
Bytes Jpeg() { return Saved(Kind::Rgb, KitFormat::kJpeg, "x.jpg"); }
Bytes J2k() { return Saved(Kind::Rgb, KitFormat::kJp2, "x.j2k"); }
Bytes Jp2() { return Saved(Kind::Rgb, KitFormat::kJp2, "x.jp2"); }

struct Bad {
  const char* what;
  uint32_t type;
  std::function<Bytes()> make;
  const char* says;  // part of the error text ("" any text)
};

const Bad kBad[] = {
    {"BMP header cut", KitFormat::kBmp, [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0}; }, "bitmap file header"},
    {"BMP info header cut", KitFormat::kBmp, [] { return Cut(Bmp(2, 2, 24, 0, 0, Bytes(16)), 40); },
     "truncated bitmap header"},
    {"BMP width 0", KitFormat::kBmp, [] { return Bmp(0, 2, 24, 0, 0, Bytes(8)); }, "bad picture size"},
    {"BMP of 2^32 pixels", KitFormat::kBmp, [] { return Bmp(0x10000, 0x10000, 8, 0, 2, Bytes(16)); },
     "over the bound"},
    {"BMP top-down of 2^32 pixels", KitFormat::kBmp, [] { return Bmp(0x10000, -0x10000, 8, 0, 2, Bytes(16)); },
     "over the bound"},
    {"BMP sizes overflow", KitFormat::kBmp, [] { return Bmp(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, Bytes(64)); },
     "over the bound"},
    {"BMP height INT_MIN", KitFormat::kBmp, [] { return Bmp(1, INT32_MIN, 24, 0, 0, Bytes(64)); },
     "over the bound"},
    {"BMP 2 bits", KitFormat::kBmp, [] { return Bmp(2, 2, 2, 0, 4, Bytes(8)); }, "unsupported depth"},
    {"BMP compression 4", KitFormat::kBmp, [] { return Bmp(2, 2, 24, 4, 0, Bytes(16)); },
     "unsupported compression"},
    {"BMP pixels cut", KitFormat::kBmp, [] { return Bmp(4, 4, 24, 0, 0, Bytes(47)); }, "truncated pixel data"},
    {"BMP huge, little data", KitFormat::kBmp, [] { return Bmp(8000, 8000, 24, 0, 0, Bytes(100)); },
     "truncated pixel data"},
    {"BMP data offset past the end", KitFormat::kBmp,
     [] {
       Bytes b = Bmp(1, 1, 24, 0, 0, Bytes(4));
       Put32(b, 10, 9999);
       return b;
     },
     "truncated pixel data"},
    {"BMP palette too long", KitFormat::kBmp, [] { return Bmp(2, 2, 8, 0, 300, Bytes(8)); },
     "palette of 300 entries"},
    {"BMP palette cut", KitFormat::kBmp, [] { return Cut(Bmp(2, 2, 8, 1, 200, Bytes()), 300); }, "truncated"},
    {"BMP index beyond palette", KitFormat::kBmp,
     [] {
       return Bmp(4, 1, 8, 0, 2, Bytes{0, 1, 5, 0});
     },
     "palette index 5"},
    {"RLE8 run past the row", KitFormat::kBmp,
     [] {
       return Bmp(4, 2, 8, 1, 2, Bytes{6, 1, 0, 1});
     },
     "past the end of a row"},
    {"RLE8 run past the padded row", KitFormat::kBmp,
     [] {
       return Bmp(5, 2, 8, 1, 2, Bytes{9, 1, 0, 1});
     },
     "past the end of a row"},
    {"RLE8 run past the last row", KitFormat::kBmp,
     [] {
       return Bmp(2, 1, 8, 1, 2, Bytes{2, 0, 0, 0, 2, 0, 0, 1});
     },
     "past the last row"},
    {"RLE8 absolute run cut", KitFormat::kBmp,
     [] {
       return Bmp(8, 1, 8, 1, 2, Bytes{0, 5, 1, 1});
     },
     "end mark"},
    {"RLE8 without end mark", KitFormat::kBmp,
     [] {
       return Bmp(2, 1, 8, 1, 2, Bytes{2, 0});
     },
     "end mark"},
    {"RLE8 jump past the picture", KitFormat::kBmp,
     [] {
       return Bmp(2, 2, 8, 1, 2, Bytes{0, 2, 9, 0, 0, 1});
     },
     "jump past"},
    {"RLE8 index beyond palette", KitFormat::kBmp,
     [] {
       return Bmp(2, 1, 8, 1, 2, Bytes{2, 7, 0, 1});
     },
     "palette index 7"},
    {"RLE4 run past the row", KitFormat::kBmp,
     [] {
       return Bmp(3, 1, 4, 2, 2, Bytes{9, 0x01, 0, 1});
     },
     "past the end of a row"},
    {"RLE top-down", KitFormat::kBmp,
     [] {
       return Bmp(2, -2, 8, 1, 2, Bytes{0, 1});
     },
     "top-down"},
    {"GIF screen 0 x 0", KitFormat::kGif,
     [] {
       Bytes b = Gif();
       Put32(b, 6, 0);
       return b;
     },
     "bad picture size"},
    {"GIF frame wider than the screen", KitFormat::kGif,
     [] {
       Bytes b = Gif();
       Put16(b, 6, 5);
       return b;
     },
     "outside the screen"},
    {"GIF frame moved off the screen", KitFormat::kGif,
     [] {
       Bytes b = Gif();
       Put16(b, 64, 3);
       return b;
     },
     "outside the screen"},
    {"GIF data cut", KitFormat::kGif, [] { return Cut(Gif(), 75); }, ""},
    {"GIF index beyond the table", KitFormat::kGif,
     [] {
       Bytes b = Gif();  // the 16-entry table shrunk to 2 entries, the 4-bit data kept
       b[10] &= 0xF8;
       b.erase(b.begin() + 13 + 6, b.begin() + 13 + 48);
       return b;
     },
     "beyond the colour table"},
    {"GIF without a picture", KitFormat::kGif,
     [] {
       Bytes b = Cut(Gif(), 61);
       b.push_back(0x3B);
       return b;
     },
     "no picture"},
    {"JPEG cut", KitFormat::kJpeg,
     [] {
       Bytes b = Jpeg();
       return Cut(b, b.size() / 2);
     },
     "Premature end"},
    {"JPEG height 0", KitFormat::kJpeg,
     [] {
       Bytes b = Jpeg();
       Put16Be(b, Find(b, {0xFF, 0xC0}) + 5, 0);
       return b;
     },
     ""},
    {"JPEG width 20000 over the data of a small one", KitFormat::kJpeg,
     [] {
       Bytes b = Jpeg();
       Put16Be(b, Find(b, {0xFF, 0xC0}) + 7, 20000);
       return b;
     },
     ""},
    {"JPEG start only", KitFormat::kJpeg,
     [] {
       return Bytes{0xFF, 0xD8, 0xFF};
     },
     ""},
    {"J2K cut", KitFormat::kJp2,
     [] {
       Bytes b = J2k();
       return Cut(b, b.size() / 2);
     },
     ""},
    {"J2K header cut", KitFormat::kJp2, [] { return Cut(J2k(), 30); }, ""},
    {"J2K width 0", KitFormat::kJp2,
     [] {
       Bytes b = J2k();
       Put32Be(b, 8, 0);
       return b;
     },
     ""},
    {"JP2 cut", KitFormat::kJp2,
     [] {
       Bytes b = Jp2();
       return Cut(b, b.size() * 2 / 3);
     },
     ""},
    {"empty file", KitFormat::kBmp, [] { return Bytes(); }, "empty file"},
    {"unknown content", KitFormat::kJpeg,
     [] {
       return Bytes{'h', 'e', 'l', 'l', 'o'};
     },
     "no BMP, GIF, JPEG or JPEG 2000"},
};

TEST(KitBadInput, EveryHostileFileFailsWithAText) {
  KitScratch dir;
  const KitImage before = MakeKit(Kind::Indexed4);
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.what);
    WriteBytes(dir / "bad", b.make());
    KitImage img = before;
    EXPECT_FALSE(img.Load(dir / "bad", b.type));
    EXPECT_FALSE(img.last_Error().empty());
    EXPECT_NE(img.last_Error().find(b.says), std::string::npos) << img.last_Error();
    // The picture that was there stays.
    EXPECT_EQ(img.GetBpp(), 4u);
    EXPECT_EQ(KitToPnm(img, 3).px, KitToPnm(before, 3).px);
  }
}

// Peak memory of the process, in MiB.
long PeakMib() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss / 1024;
}

// Files of a few dozen bytes that declare 65535 x 65535 pixels (65500 for
// JPEG, the most libjpeg reads), one per decoder.
Bytes GifBomb(uint16_t frameSide, size_t dataBytes) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ','};
  Put16(b, 6, 0xFFFF), Put16(b, 8, 0xFFFF);
  Bytes desc(9, 0);
  Put16(desc, 4, frameSide), Put16(desc, 6, frameSide);
  b.insert(b.end(), desc.begin(), desc.end());
  b.push_back(2);  // LZW code size
  b.push_back(uint8_t(dataBytes));
  for (size_t i = 0; i < dataBytes; ++i) b.push_back(0x44);
  b.push_back(0), b.push_back(';');
  return b;
}

// A codestream header of `comps` 8-bit components, one tile part with no
// data. The tile is the picture unless given; code blocks 2^(cbw+2) x
// 2^(cbh+2) over `levels` decompositions; precinct exponents (PPy << 4 | PPx)
// for every resolution when `precincts` is 0 or more.
struct Coding {
  uint32_t width = 0xFFFF, height = 0xFFFF, comps = 1, tileW = 0, tileH = 0;
  uint8_t cbw = 4, cbh = 4, levels = 5;
  int precincts = -1;
};

Bytes J2kBomb(const Coding& c) {
  Bytes siz(40 + 3 * c.comps, 0);
  Put16Be(siz, 0, 0xFF51), Put16Be(siz, 2, uint32_t(siz.size() - 2));
  Put32Be(siz, 6, c.width), Put32Be(siz, 10, c.height);
  Put32Be(siz, 22, c.tileW ? c.tileW : c.width), Put32Be(siz, 26, c.tileH ? c.tileH : c.height);
  Put16Be(siz, 38, c.comps);
  for (uint32_t i = 0; i < c.comps; ++i) siz[40 + 3 * i] = 7, siz[41 + 3 * i] = 1, siz[42 + 3 * i] = 1;
  const bool own = c.precincts >= 0;
  Bytes cod{0xFF,
            0x52,
            0,
            uint8_t(12 + (own ? c.levels + 1 : 0)),
            uint8_t(own ? 1 : 0),
            0,
            0,
            1,
            uint8_t(c.comps >= 3 ? 1 : 0),
            c.levels,
            c.cbw,
            c.cbh,
            0,
            1};
  for (int r = 0; own && r <= c.levels; ++r) cod.push_back(uint8_t(c.precincts));
  Bytes b{0xFF, 0x4F};
  for (const Bytes& part : {siz, cod}) b.insert(b.end(), part.begin(), part.end());
  const Bytes rest{0xFF, 0x5C, 0,    19,   0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,  // QCD
                   0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0xFF,
                   0x90, 0,    10,   0,    0,    0,    0,    0,    0,    0,    1,  // SOT
                   0xFF, 0x93, 0xFF, 0xD9};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

Bytes Box(const char* kind, const Bytes& body) {
  Bytes b(8, 0);
  Put32Be(b, 0, uint32_t(8 + body.size()));
  std::memcpy(&b[4], kind, 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Jp2Bomb(const Coding& c) {
  Bytes ihdr(14, 0);
  Put32Be(ihdr, 0, c.height), Put32Be(ihdr, 4, c.width), Put16Be(ihdr, 8, c.comps), ihdr[10] = 7, ihdr[11] = 7;
  Bytes header = Box("ihdr", ihdr), colr = Box("colr", Bytes{1, 0, 0, 0, 0, 0, uint8_t(c.comps >= 3 ? 16 : 17)});
  header.insert(header.end(), colr.begin(), colr.end());
  Bytes b = Box("jP  ", Bytes{'\r', '\n', 0x87, '\n'});
  for (const Bytes& box : {Box("ftyp", Bytes{'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '}),
                           Box("jp2h", header), Box("jp2c", J2kBomb(c))})
    b.insert(b.end(), box.begin(), box.end());
  return b;
}

// Pictures within the pixel bound whose coding makes the decoder's own
// records huge: a row (or column) of 64 Mi RGB pixels in code blocks 64
// pixels long, tiles of 33 x 32 pixels, code blocks of 4 x 4, precincts of
// one pixel.
Coding Row(bool wide) {
  Coding c;
  c.width = wide ? 1u << 26 : 1, c.height = wide ? 1 : 1u << 26, c.comps = 3;
  return c;
}
Coding Square() {
  Coding c;
  c.width = c.height = 8192;
  return c;
}
Coding SmallTiles() {
  Coding c = Square();
  c.comps = 4, c.tileW = 33, c.tileH = 32;
  return c;
}
Coding SmallBlocks() {
  Coding c = Square();
  c.cbw = c.cbh = 0;
  return c;
}
Coding PixelPrecincts() {
  Coding c = Square();
  c.levels = 0, c.precincts = 0;
  return c;
}
// The same codings at a 64th of the size (1024 x 1024, or 1 Mi x 1), for a
// bound lowered to that.
constexpr uint64_t kMi = 1u << 20;
Coding Smaller(Coding c) {
  (c.width == 1 || c.height == 1 ? c.width == 1 ? c.height : c.width : c.width) /= 64;
  if (c.width > 1 && c.height > 1) c.width = c.height = 1024;
  return c;
}
// A gray picture in code blocks of 4 x 4 whose records are a little over
// what a bound of 400 Ki pixels allows, so that both figures would round up
// to 2 MiB.
Coding LittleOver() {
  Coding c = SmallBlocks();
  c.width = c.height = 256;
  return c;
}

Bytes JpegOf(uint16_t side) {
  Bytes b = Jpeg();
  const size_t sof = Find(b, {0xFF, 0xC0});
  Put16Be(b, sof + 5, side), Put16Be(b, sof + 7, side);
  return b;
}

struct Bomb {
  const char* what;
  uint32_t type;
  std::function<Bytes()> make;
  uint64_t bound;    // the bound on decoded pixels while it loads
  const char* says;  // part of the refusal
  bool overBound;    // refused for the bound, not for missing data
};

const Bomb kBombs[] = {
    {"GIF screen", KitFormat::kGif, [] { return GifBomb(1, 1); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 65535 x 65535 pixels, over the bound of 67108864 pixels", true},
    {"J2K codestream", KitFormat::kJp2, [] { return J2kBomb(Coding()); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 65535 x 65535 pixels, over the bound", true},
    {"JP2 file", KitFormat::kJp2, [] { return Jp2Bomb(Coding()); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 65535 x 65535 pixels, over the bound", true},
    {"J2K of 64 Mi x 1", KitFormat::kJp2, [] { return J2kBomb(Row(true)); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 67108864 x 1 pixels whose coding would take the decoder", true},
    {"J2K of 1 x 64 Mi", KitFormat::kJp2, [] { return J2kBomb(Row(false)); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 1 x 67108864 pixels whose coding would take the decoder", true},
    {"JP2 of 64 Mi x 1", KitFormat::kJp2, [] { return Jp2Bomb(Row(true)); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 67108864 x 1 pixels whose coding would take the decoder", true},
    {"JP2 of 1 x 64 Mi", KitFormat::kJp2, [] { return Jp2Bomb(Row(false)); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 1 x 67108864 pixels whose coding would take the decoder", true},
    {"J2K in 63744 tiles", KitFormat::kJp2, [] { return J2kBomb(SmallTiles()); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 8192 x 8192 pixels whose coding would take the decoder", true},
    {"J2K in 4 x 4 code blocks", KitFormat::kJp2, [] { return J2kBomb(SmallBlocks()); },
     KitImage::kDefaultPixelLimit, "the file declares a picture of 8192 x 8192 pixels whose coding", true},
    {"JP2 in precincts of a pixel", KitFormat::kJp2, [] { return Jp2Bomb(PixelPrecincts()); },
     KitImage::kDefaultPixelLimit, "the file declares a picture of 8192 x 8192 pixels whose coding", true},
    // A lowered bound lowers what the records may take, tiles' floor aside.
    {"J2K of 1 Mi x 1 at a bound of 1 Mi", KitFormat::kJp2, [] { return J2kBomb(Smaller(Row(true))); }, kMi,
     "the file declares a picture of 1048576 x 1 pixels whose coding would take the decoder", true},
    {"JP2 of 1 x 1 Mi at a bound of 1 Mi", KitFormat::kJp2, [] { return Jp2Bomb(Smaller(Row(false))); }, kMi,
     "the file declares a picture of 1 x 1048576 pixels whose coding would take the decoder", true},
    {"J2K of 1 Mi in 33 x 32 tiles at a bound of 1 Mi", KitFormat::kJp2,
     [] { return J2kBomb(Smaller(SmallTiles())); }, kMi,
     "the file declares a picture of 1024 x 1024 pixels whose coding would take the decoder", true},
    {"J2K of 1 Mi in 4 x 4 code blocks at a bound of 1 Mi", KitFormat::kJp2,
     [] { return J2kBomb(Smaller(SmallBlocks())); }, kMi,
     "the file declares a picture of 1024 x 1024 pixels whose coding would take the decoder", true},
    {"JP2 of 1 Mi in precincts of a pixel at a bound of 1 Mi", KitFormat::kJp2,
     [] { return Jp2Bomb(Smaller(PixelPrecincts())); }, kMi,
     "the file declares a picture of 1024 x 1024 pixels whose coding would take the decoder", true},
    {"J2K a little over its bound", KitFormat::kJp2, [] { return J2kBomb(LittleOver()); }, 400 << 10,
     "the file declares a picture of 256 x 256 pixels whose coding would take the decoder", true},
    {"JPEG header", KitFormat::kJpeg, [] { return JpegOf(65500); }, KitImage::kDefaultPixelLimit,
     "the file declares a picture of 65500 x 65500 pixels, over the bound", true},
    {"BMP header", KitFormat::kBmp, [] { return Bmp(0xFFFF, 0xFFFF, 24, 0, 0, Bytes()); },
     KitImage::kDefaultPixelLimit, "the file declares a picture of 65535 x 65535 pixels, over the bound", true},
    // With the bound raised as far as it goes, a file without the data for
    // its size is refused when the data runs out, having cost no picture.
    {"GIF frame of the whole screen, data cut", KitFormat::kGif, [] { return GifBomb(0xFFFF, 4); },
     KitImage::kMaxPixels, "", false},
    {"JPEG of 16383 x 16383 over a small one's data", KitFormat::kJpeg, [] { return JpegOf(16383); },
     KitImage::kMaxPixels, "", false},
    {"BMP without pixel data", KitFormat::kBmp, [] { return Bmp(0xFFFF, 0xFFFF, 24, 0, 0, Bytes(64)); },
     KitImage::kMaxPixels, "truncated pixel data", false},
};

// A refusal for the decoder's records shows its two figures in one unit, the
// first over the second, as it says.
bool ShowsOver(const std::string& text) {
  const std::string cost = "take the decoder ", allowed = ", over the ";
  const size_t a = text.find(cost), b = text.find(allowed);
  if (a == std::string::npos) return true;
  if (b == std::string::npos) return false;
  std::istringstream x(text.substr(a + cost.size())), y(text.substr(b + allowed.size()));
  uint64_t n = 0, m = 0;
  std::string u, v;
  x >> n >> u, y >> m >> v;
  return !u.empty() && u == v && n > m;
}

TEST(KitBadInput, ATinyFileDeclaringAHugePictureCostsNoPictureMemory) {
  for (const Bomb& b : kBombs) {
    SCOPED_TRACE(b.what);
    const Bytes bomb = b.make();
    ASSERT_LT(bomb.size(), 1024u);
    // In a child of its own, so that the peak is this decode's alone; the
    // refusal comes back through a pipe.
    int link[2];
    ASSERT_EQ(pipe(link), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(link[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      // A decoder that lets a file through takes what it asks for: cap the
      // child so that it fails instead of taking the machine's memory (the
      // sanitizers reserve more address space than that).
      const rlimit cap{rlim_t(4) << 30, rlim_t(4) << 30};
      setrlimit(RLIMIT_AS, &cap);
#endif
      KitImage::SetPixelLimit(b.bound);
      const long before = PeakMib();
      KitImage img;
      bool decoded = true;
      std::string text;
      try {
        decoded = img.Decode(bomb.data(), bomb.size(), b.type);
        text = std::to_string(PeakMib() - before) + " " + (img.OverPixelLimit() ? "over " : "") + img.last_Error();
      } catch (const std::exception& e) {
        text = std::to_string(PeakMib() - before) + " threw " + e.what();
      }
      [[maybe_unused]] ssize_t n = write(link[1], text.data(), text.size());
      _exit(decoded ? 1 : 0);
    }
    close(link[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(link[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(link[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the decode crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "decoded";
    const long mib = std::atol(text.c_str());
    EXPECT_LT(mib, 32) << "MiB committed before the refusal: " << text;
    EXPECT_EQ(text.find(" over ") != std::string::npos, b.overBound) << text;
    EXPECT_NE(text.find(b.says), std::string::npos) << text;
    EXPECT_EQ(text.find("no memory"), std::string::npos) << text;
    EXPECT_TRUE(ShowsOver(text)) << text;
  }
}

// The refusal above counts the decoder's records against the bound: real
// pictures of the bound's size, square or thin, gray or in colour, coded as
// an encoder codes them, still load. The bound is lowered to their size,
// which lowers the bytes per pixel of the bound that the records may take;
// the floor for the fixed records of a picture's tiles stays.
TEST(KitBadInput, PicturesAtTheBoundStillLoad) {
  struct Size {
    uint32_t w, h;
  } sizes[] = {{1024, 1024}, {16384, 64}, {64, 16384}};
  for (const Size& size : sizes) {
    for (Kind kind : {Kind::Gray8, Kind::Rgb, Kind::Rgba}) {
      for (const char* name : {"x.j2k", "x.jp2"}) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + " " + name + " kind " +
                     std::to_string(int(kind)));
        KitImage img = MakeKit(kind, size.w, size.h);
        Bytes file;
        ASSERT_TRUE(img.Encode(file, KitFormat::kJp2, name)) << img.last_Error();
        KitImage::SetPixelLimit(uint64_t(size.w) * size.h);
        KitImage back;
        const bool loaded = back.Decode(file.data(), file.size(), KitFormat::kJp2);
        KitImage::SetPixelLimit(KitImage::kDefaultPixelLimit);
        ASSERT_TRUE(loaded) << back.last_Error();
        EXPECT_EQ(KitToPnm(back, 4).px, KitToPnm(img, 4).px);
      }
    }
  }
}

TEST(KitBadInput, AMissingFileFailsWithAText) {
  KitImage img;
  EXPECT_FALSE(img.Load("/nonexistent/dir/x.bmp", KitFormat::kBmp));
  EXPECT_NE(img.last_Error().find("cannot open"), std::string::npos);
}

TEST(KitBmpRle, HandMadePicturesDecode) {
  // RLE8: a run, an absolute run with padding, a jump, end of line and of picture.
  // RLE4: runs alternate their two indexes; an absolute run of three nibbles.
  struct Case {
    uint32_t bpp, compression, w, h;
    Bytes data;
    std::vector<uint32_t> rows;
  } cases[] = {
      {8, 1, 4, 2, Bytes{2, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 1}, {1, 1, 0, 0, 2, 0, 1, 0}},
      {8, 1, 4, 2, Bytes{0, 2, 2, 1, 2, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 1}},
      {4, 2, 4, 1, Bytes{3, 0x12, 0, 1}, {1, 2, 1, 0}},
      // Writers code the row padding too: pixels up to the padded width are dropped.
      {8, 1, 5, 2, Bytes{8, 1, 0, 0, 2, 2, 0, 1}, {1, 1, 1, 1, 1, 2, 2, 0, 0, 0}},
      {4, 2, 4, 1, Bytes{0, 3, 0x21, 0x20, 1, 0x20, 0, 1}, {2, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    KitImage img;
    Bytes file = Bmp(int32_t(c.w), int32_t(c.h), c.bpp, c.compression, 3, c.data);
    ASSERT_TRUE(img.Decode(file.data(), file.size(), KitFormat::kBmp)) << img.last_Error();
    std::vector<uint32_t> got;
    for (uint32_t y = 0; y < c.h; ++y) {
      for (uint32_t x = 0; x < c.w; ++x) got.push_back(img.GetPixelIndex(x, y));
    }
    EXPECT_EQ(got, c.rows);
  }
}

}  // namespace
