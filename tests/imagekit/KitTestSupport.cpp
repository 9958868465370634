/*
 * Converts between kit pictures and top-down PNM byte buffers, so tests can compare pictures with
 * plain byte arithmetic. Pattern and MakeKit build the inputs; KitToPnm and PnmToKit flip rows,
 * because PNM row y is kit row h-1-y. MaxDiff and MeanDiff score two buffers. ReadPnm and WritePnm
 * exchange the same buffers with files for outside tools, which RunTool starts. KitScratch makes
 * the temporary directory the files live in and removes it when it goes out of scope.
 */
#include "KitTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the next whitespace-separated word, skipping any word that starts with '#' together with
// the rest of its line; at end of stream it returns an empty string.
std::string Token(std::istream& in) {
  std::string t;
  while (in >> t && t[0] == '#') std::getline(in, t);
  return t;
}

}  // namespace

// Accepts only P5, P6 and P7 with MAXVAL 255, and reads the pixels as raw bytes straight after the
// header.
bool ReadPnm(const std::string& file, Pnm& out) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  in >> magic;
  uint32_t maxval = 0;
  if (magic == "P5" || magic == "P6") {
    out.depth = magic == "P5" ? 1 : 3;
    out.w = std::stoul(Token(in)), out.h = std::stoul(Token(in)), maxval = std::stoul(Token(in));
  } else if (magic == "P7") {
    // ENDHDR has no value, so the key is tested before its value is read. TUPLTYPE's value is read
    // and ignored, and depth comes from DEPTH alone.
    for (std::string key = Token(in); in && key != "ENDHDR"; key = Token(in)) {
      std::string value = Token(in);
      if (key == "WIDTH") out.w = std::stoul(value);
      if (key == "HEIGHT") out.h = std::stoul(value);
      if (key == "DEPTH") out.depth = std::stoul(value);
      if (key == "MAXVAL") maxval = std::stoul(value);
      if (key == "TUPLTYPE") continue;
    }
  } else {
    return false;
  }
  if (maxval != 255) return false;
  // Consumes the single whitespace byte after the last header field, so the read starts at the
  // first pixel byte.
  in.get();
  out.px.resize(size_t(out.w) * out.h * out.depth);
  in.read(reinterpret_cast<char*>(out.px.data()), std::streamsize(out.px.size()));
  // False when the file holds fewer pixel bytes than w*h*depth.
  return bool(in);
}

// Depths 1 and 3 give P5 and P6. Any other depth gives P7, with GRAYSCALE_ALPHA for 2 and
// RGB_ALPHA otherwise.
bool WritePnm(const std::string& file, const Pnm& p) {
  std::ofstream o(file, std::ios::binary);
  if (p.depth == 1 || p.depth == 3) {
    o << (p.depth == 1 ? "P5\n" : "P6\n") << p.w << " " << p.h << "\n255\n";
  } else {
    o << "P7\nWIDTH " << p.w << "\nHEIGHT " << p.h << "\nDEPTH " << p.depth << "\nMAXVAL 255\nTUPLTYPE "
      << (p.depth == 2 ? "GRAYSCALE_ALPHA" : "RGB_ALPHA") << "\nENDHDR\n";
  }
  o.write(reinterpret_cast<const char*>(p.px.data()), std::streamsize(p.px.size()));
  return bool(o);
}

Pnm Pattern(uint32_t w, uint32_t h, uint32_t depth) {
  Pnm p{w, h, depth, std::vector<uint8_t>(size_t(w) * h * depth)};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Every channel stays inside a byte because x < w and y < h: red 20..219, green 30..209,
      // blue above 50, alpha below 255. For w=13 and x=6, red is 20 + 1200/13 = 112.
      uint8_t v[4] = {uint8_t(20 + x * 200 / w), uint8_t(30 + y * 180 / h), uint8_t(200 - (x + y) * 150 / (w + h)),
                      uint8_t(x * 255 / w)};
      uint8_t* d = p.At(x, y);
      if (depth == 1) d[0] = v[0];
      // Depth 2 pairs the red ramp with the alpha ramp; depth 4 adds the same alpha ramp after
      // RGB.
      if (depth == 2) d[0] = v[0], d[1] = v[3];
      if (depth >= 3) d[0] = v[0], d[1] = v[1], d[2] = v[2];
      if (depth == 4) d[3] = v[3];
    }
  }
  return p;
}

KitImage MakeKit(Kind kind, uint32_t w, uint32_t h) {
  KitImage img;
  // RGB kinds come from Pattern through PnmToKit as 24-bit pictures; the other kinds become
  // palette pictures of 1, 4 or 8 bits.
  if (kind == Kind::Rgb || kind == Kind::Rgba) return PnmToKit(Pattern(w, h, kind == Kind::Rgb ? 3 : 4));
  uint32_t bpp = kind == Kind::Indexed1 ? 1 : kind == Kind::Indexed4 ? 4 : 8;
  img.Create(w, h, bpp, KitFormat::kNone);
  uint32_t n = 1u << bpp;
  // 8-bit pictures are smooth (a lossy codec keeps them close); 1 and 4 bits
  // scatter their indexes so that every packing position is exercised.
  for (uint32_t i = 0; i < n; ++i) {
    // For 4 bits, index 15 gives {108, 90, 43} after the byte wrap of 15*37 = 555. For 8 bits,
    // index 255 gives {125, 128, 255}.
    KitRgba c = n == 256 ? KitRgba{uint8_t(i / 3 + 40), uint8_t(255 - i / 2), uint8_t(i), 0}
                         : KitRgba{uint8_t(i * 7 + 3), uint8_t(255 - i * 11), uint8_t(i * 37), 0};
    img.SetPaletteColor(i, c);
  }
  // Only Gray8 replaces the coloured 8-bit palette with a gray one.
  if (kind == Kind::Gray8) img.SetGrayPalette();
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // With 13x7, the largest 8-bit index is 20+184+18 = 222. At (5, 3) the scattered formula
      // gives 45, which is 13 for 4 bits and 1 for 1 bit.
      img.SetPixelIndex(x, y, n == 256 ? 20 + x * 200 / w + y * 3 : (x * 3 + y * 5 + x * y) % n);
    }
  }
  return img;
}

Pnm KitToPnm(const KitImage& img, uint32_t depth) {
  Pnm p{img.GetWidth(), img.GetHeight(), depth,
        std::vector<uint8_t>(size_t(img.GetWidth()) * img.GetHeight() * depth)};
  for (uint32_t y = 0; y < p.h; ++y) {
    for (uint32_t x = 0; x < p.w; ++x) {
      KitRgba c = img.GetPixelColor(x, p.h - 1 - y);
      // A picture without valid alpha reads as opaque, so its alpha byte equals the 255 a source
      // without alpha would give.
      uint8_t a = img.AlphaIsValid() ? c.alpha : 255;
      uint8_t* d = p.At(x, y);
      // Depth 1 keeps only red, which equals the other channels for gray pictures.
      if (depth == 1) d[0] = c.red;
      if (depth == 2) d[0] = c.red, d[1] = a;
      if (depth >= 3) d[0] = c.red, d[1] = c.green, d[2] = c.blue;
      if (depth == 4) d[3] = a;
    }
  }
  return p;
}

KitImage PnmToKit(const Pnm& p) {
  KitImage img;
  img.Create(p.w, p.h, 24, KitFormat::kNone);
  for (uint32_t y = 0; y < p.h; ++y) {
    for (uint32_t x = 0; x < p.w; ++x) {
      const uint8_t* s = p.At(x, y);
      // Gray depths replicate the one byte into all three channels.
      KitRgba c = p.depth <= 2 ? KitRgba{s[0], s[0], s[0], 0} : KitRgba{s[2], s[1], s[0], 0};
      if (p.depth == 2 || p.depth == 4) c.alpha = s[p.depth - 1];
      img.SetPixelColor(x, p.h - 1 - y, c, p.depth == 2 || p.depth == 4);
    }
  }
  return img;
}

int MaxDiff(const Pnm& a, const Pnm& b) {
  // 1000 is above any byte difference (at most 255), so mismatched shapes fail every tolerance.
  if (a.w != b.w || a.h != b.h || a.depth != b.depth) return 1000;
  int m = 0;
  for (size_t i = 0; i < a.px.size(); ++i) m = std::max(m, std::abs(int(a.px[i]) - int(b.px[i])));
  return m;
}

double MeanDiff(const Pnm& a, const Pnm& b) {
  // An empty buffer also returns 1000, which avoids a division by zero.
  if (a.w != b.w || a.h != b.h || a.depth != b.depth || a.px.empty()) return 1000;
  double s = 0;
  for (size_t i = 0; i < a.px.size(); ++i) s += std::abs(int(a.px[i]) - int(b.px[i]));
  return s / double(a.px.size());
}

std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream o(file, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The shell redirect discards the tool's output; true only for exit status 0.
bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

KitScratch::KitScratch() {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/kittest.XXXXXX";
  m_Dir = mkdtemp(tmpl);
}

KitScratch::~KitScratch() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(m_Dir, ec);
}
