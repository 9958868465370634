// JPEG 2000 through OpenJPEG: the JP2 file format or a raw J2K codestream,
// told apart by content on read and by the file name on write (".j2k",
// ".j2c", ".jpc" give a codestream, anything else the JP2 file format).
// Read: 1 to 4 components of any precision, scaled to 8 bits; gray with
// alpha becomes RGB with alpha. Written losslessly (reversible wavelet, one
// layer) as an image tool's default does; gray-scale pictures and palettes of
// grays as one component, other palette pictures expanded to RGB, alpha kept.
#include "KitCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <openjpeg.h>

#include "KitImage.h"

namespace {

struct Memory {
  std::vector<uint8_t>* out = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0;
};

OPJ_SIZE_T ReadMem(void* buf, OPJ_SIZE_T n, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (m->pos >= m->size) return OPJ_SIZE_T(-1);
  size_t k = std::min<size_t>(n, m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return k;
}

OPJ_OFF_T SkipIn(OPJ_OFF_T n, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (n < 0 || uint64_t(n) > m->size - m->pos) return -1;
  m->pos += size_t(n);
  return n;
}

OPJ_BOOL SeekIn(OPJ_OFF_T p, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (p < 0 || uint64_t(p) > m->size) return OPJ_FALSE;
  m->pos = size_t(p);
  return OPJ_TRUE;
}

OPJ_SIZE_T WriteMem(void* buf, OPJ_SIZE_T n, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (m->out->size() < m->pos + n) m->out->resize(m->pos + n);
  std::memcpy(m->out->data() + m->pos, buf, n);
  m->pos += n;
  return n;
}

OPJ_OFF_T SkipOut(OPJ_OFF_T n, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (n < 0 || uint64_t(n) > (1u << 31)) return -1;
  m->pos += size_t(n);
  if (m->out->size() < m->pos) m->out->resize(m->pos);
  return n;
}

OPJ_BOOL SeekOut(OPJ_OFF_T p, void* ud) {
  Memory* m = static_cast<Memory*>(ud);
  if (p < 0 || uint64_t(p) > m->out->size()) return OPJ_FALSE;
  m->pos = size_t(p);
  return OPJ_TRUE;
}

// OpenJPEG's messages go to the caller's text, never to the terminal.
void OnError(const char* msg, void* ud) {
  std::string& t = *static_cast<std::string*>(ud);
  std::string line(msg);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (t.size() < 512) t += (t.empty() ? "" : "; ") + line;
}
void Quiet(const char*, void*) {}

// Owns the codec, stream and image of one call.
struct Session {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  std::string errors;
  Memory mem;
  ~Session() {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    if (image) opj_image_destroy(image);
  }
  void Handlers() {
    opj_set_error_handler(codec, OnError, &errors);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
  }
  bool Fail(std::string& err, const char* what) {
    err = errors.empty() ? what : errors;
    return false;
  }
};

// What the decoder holds besides the samples. OpenJPEG keeps a record for
// every tile of the file from its header on, and for every precinct and code
// block of the tile it decodes, whatever the part of it wanted: a file of a
// few bytes may declare a picture within the bound in millions of code blocks
// one row high and cost gigabytes before its data is found missing. These
// are OpenJPEG 2.5's structure sizes, rounded up, with the allocator's share.
constexpr double kTileBytes = 10240, kTileCompBytes = 1152, kPrecinctBytes = 256, kBlockBytes = 448;

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

int64_t FloorPow2(int64_t a, int b) { return a >= 0 ? a >> b : -((-a + (int64_t(1) << b) - 1) >> b); }
int64_t CeilPow2(int64_t a, int b) { return -FloorPow2(-a, b); }
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Where the codestream begins: a raw codestream at once, a JP2 file in its
// first jp2c box. Zero when there is none.
size_t CodestreamAt(const uint8_t* data, size_t size, bool raw) {
  if (raw) return 0;
  for (size_t at = 0; size - at >= 8;) {
    uint64_t len = Be32(data + at), head = 8;
    const uint32_t type = Be32(data + at + 4);
    if (len == 1) {
      if (size - at < 16) return 0;
      len = uint64_t(Be32(data + at + 8)) << 32 | Be32(data + at + 12), head = 16;
    } else if (len == 0) {
      len = size - at;
    }
    if (type == 0x6A703263) return at + head;  // jp2c
    if (len < head || len > size - at) return 0;
    at += size_t(len);
  }
  return 0;
}

// The tile grid of a codestream's SIZ segment, read before OpenJPEG reads
// the header, since it takes its per-tile records there.
struct Grid {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, tx0 = 0, ty0 = 0, tdx = 0, tdy = 0, tw = 0, th = 0;
  uint32_t comps = 0;
};

bool ReadGrid(const uint8_t* data, size_t size, size_t at, Grid& g) {
  if (size - at < 46 || Be16(data + at) != 0xFF4F || Be16(data + at + 2) != 0xFF51) return false;
  const uint8_t* p = data + at + 8;
  g.x1 = Be32(p), g.y1 = Be32(p + 4), g.x0 = Be32(p + 8), g.y0 = Be32(p + 12);
  g.tdx = Be32(p + 16), g.tdy = Be32(p + 20), g.tx0 = Be32(p + 24), g.ty0 = Be32(p + 28);
  g.comps = Be16(p + 32);
  if (g.tdx == 0 || g.tdy == 0 || g.x1 <= g.x0 || g.y1 <= g.y0 || g.tx0 > g.x0 || g.ty0 > g.y0) return false;
  g.tw = CeilDiv(g.x1 - g.tx0, g.tdx), g.th = CeilDiv(g.y1 - g.ty0, g.tdy);
  return true;
}

double Tiles(const Grid& g) { return double(g.tw) * double(g.th); }

// The bookkeeping may take as many bytes as the bound's pixels take as
// 32-bit words (256 MiB at the default bound), plus a floor for the records
// that a picture's tiles hold whatever their size: those of up to 256 tiles
// and their components (the cut tiles along two edges of a picture 8192
// pixels a side in tiles of 64 x 64), and of one precinct and code block in
// every band of every resolution of the tile being decoded. Without it a
// lowered bound refused small real pictures, whose few tiles cost more than
// their pixels. Components past the 4 a picture may have earn nothing: the
// tile grid is checked before their number is.
constexpr double kFloorTiles = 256;

double BookkeepingLimit(const Grid& g) {
  const double comps = std::min<uint32_t>(g.comps, 4), bands = 1 + 3 * (OPJ_J2K_MAXRLVLS - 1);
  return 4.0 * double(KitImage::PixelLimit()) +
         std::min(Tiles(g), kFloorTiles) * (kTileBytes + kTileCompBytes * comps) +
         comps * bands * (kPrecinctBytes + kBlockBytes);
}

// The cost and the allowance in the coarsest unit that still shows the one
// over the other: the cost rounded down, the allowance up, down to bytes.
std::string OverBookkeeping(uint64_t w, uint64_t h, double bytes, double limit) {
  const std::pair<double, const char*> units[] = {{1 << 20, " MiB"}, {1 << 10, " KiB"}, {1, " bytes"}};
  uint64_t shown = 0, allowed = 0;
  const char* unit = "";
  for (const auto& u : units) {
    shown = uint64_t(std::floor(std::min(bytes / u.first, 1e18)));
    allowed = uint64_t(std::ceil(std::min(limit / u.first, 1e18))), unit = u.second;
    if (shown > allowed) break;
  }
  return std::string(KitImage::kOverBound) + std::to_string(w) + " x " + std::to_string(h) +
         " pixels whose coding would take the decoder " + std::to_string(shown) + unit +
         " for its tiles, precincts and code blocks, over the " + std::to_string(allowed) + unit +
         " the bound of " + std::to_string(KitImage::PixelLimit()) + " pixels allows";
}

// A component's coding style: resolutions, code-block and precinct exponents.
struct Coding {
  uint32_t levels = 0, cbw = 0, cbh = 0;
  uint32_t prcw[OPJ_J2K_MAXRLVLS], prch[OPJ_J2K_MAXRLVLS];
};

// SPcod or SPcoc at p, n bytes; false where OpenJPEG refuses it.
bool ReadCoding(const uint8_t* p, size_t n, bool precincts, Coding& k) {
  if (n < 5) return false;
  k.levels = p[0] + 1u, k.cbw = p[1] + 2u, k.cbh = p[2] + 2u;
  if (k.levels > OPJ_J2K_MAXRLVLS || k.cbw > 10 || k.cbh > 10 || k.cbw + k.cbh > 12) return false;
  if (precincts && n < 5 + k.levels) return false;
  for (uint32_t r = 0; r < k.levels; ++r) {
    const uint32_t v = precincts ? p[5 + r] : 0xFF;
    k.prcw[r] = precincts ? v & 15 : 15, k.prch[r] = precincts ? v >> 4 : 15;
    if (r > 0 && (k.prcw[r] == 0 || k.prch[r] == 0)) return false;
  }
  return true;
}

// Code blocks along one axis of a band, summed over the n precincts that
// start at t, 2^e apart, as OpenJPEG lays them out. Precincts wholly inside
// the band hold 2^(e - c) each; those at its edges are counted one by one.
double AxisBlocks(int64_t t, int e, int64_t n, int64_t b0, int64_t b1, int c) {
  if (n <= 0) return 0;
  const int64_t step = int64_t(1) << e;
  auto blocks = [&](int64_t i) {
    const int64_t s = t + i * step, lo = std::max(s, b0), hi = std::min(s + step, b1);
    return double(std::max<int64_t>(0, CeilPow2(hi, c) - FloorPow2(lo, c)));
  };
  auto index = [&](int64_t v) { return std::clamp<int64_t>(FloorPow2(v - t, e), 0, n - 1); };
  const int64_t first = index(b0), last = index(std::max(b1, b0 + 1) - 1);
  double sum = 0;
  int64_t done = -1;
  for (int64_t i : {first - 1, first, first + 1, last - 1, last, last + 1}) {
    if (i > done && i >= 0 && i < n) sum += blocks(i), done = i;
  }
  if (last - 2 >= first + 2) sum += double(last - first - 3) * double(int64_t(1) << (e - c));
  return sum;
}

// Per resolution, along one axis of a tile-component from a0 to a1: the
// precincts, and the code blocks of its low and high bands.
struct Axis {
  double prc[OPJ_J2K_MAXRLVLS] = {}, lo[OPJ_J2K_MAXRLVLS] = {}, hi[OPJ_J2K_MAXRLVLS] = {};
  void Max(const Axis& o) {
    for (int r = 0; r < OPJ_J2K_MAXRLVLS; ++r)
      prc[r] = std::max(prc[r], o.prc[r]), lo[r] = std::max(lo[r], o.lo[r]), hi[r] = std::max(hi[r], o.hi[r]);
  }
};

Axis CountAxis(const Coding& k, int64_t a0, int64_t a1, bool x) {
  Axis out;
  for (uint32_t r = 0; r < k.levels; ++r) {
    const int l = int(k.levels - 1 - r), pe = int(x ? k.prcw[r] : k.prch[r]);
    const int64_t r0 = CeilPow2(a0, l), r1 = CeilPow2(a1, l), start = FloorPow2(r0, pe) * (int64_t(1) << pe);
    const int64_t n = r0 == r1 ? 0 : CeilPow2(r1, pe) - FloorPow2(r0, pe);
    out.prc[r] = double(n);
    const int e = r == 0 ? pe : pe - 1, c = std::min(int(x ? k.cbw : k.cbh), e);
    if (r == 0) {
      out.lo[r] = AxisBlocks(start, e, n, r0, r1, c);
      continue;
    }
    const int64_t t = CeilPow2(start, 1);
    for (int high = 0; high < 2; ++high) {
      const int64_t b0 = CeilPow2(a0 - (int64_t(high) << l), l + 1),
                    b1 = CeilPow2(a1 - (int64_t(high) << l), l + 1);
      (high ? out.hi : out.lo)[r] = AxisBlocks(t, e, n, b0, b1, c);
    }
  }
  return out;
}

double Cost(const Axis& x, const Axis& y) {
  double bytes = 0;
  for (int r = 0; r < OPJ_J2K_MAXRLVLS; ++r) {
    const double blocks = r == 0 ? x.lo[0] * y.lo[0] : x.hi[r] * y.lo[r] + x.lo[r] * y.hi[r] + x.hi[r] * y.hi[r];
    bytes += blocks * kBlockBytes + x.prc[r] * y.prc[r] * (r == 0 ? 1 : 3) * kPrecinctBytes;
  }
  return bytes;
}

// A tile's extent on one axis, for component subsampling d.
std::pair<int64_t, int64_t> TileSpan(int64_t i, int64_t t0, int64_t step, int64_t lo, int64_t hi, int64_t d) {
  const int64_t a = std::max(t0 + i * step, lo), b = std::min(t0 + (i + 1) * step, hi);
  return {CeilDiv(a, d), CeilDiv(b, d)};
}

// Coding styles found in COD and COC segments, each with the component it
// is for (the component count for a COD, which is for all of them).
using Styles = std::vector<std::pair<uint32_t, Coding>>;

// A later segment for the same components replaces an earlier one.
void ReadStyle(uint32_t marker, const uint8_t* body, uint32_t n, uint32_t comps, Styles& found) {
  Coding k;
  uint32_t comp = comps;
  const uint32_t wide = comps > 256 ? 1 : 0;
  if (marker == 0xFF52) {
    if (n < 7 || !ReadCoding(body + 5, n - 7, body[0] & 1, k)) return;
  } else if (marker == 0xFF53) {
    if (n < 4 + wide) return;
    comp = wide ? Be16(body) : body[0];
    if (comp >= comps || !ReadCoding(body + 2 + wide, n - 4 - wide, body[1 + wide] & 1, k)) return;
  } else {
    return;
  }
  found.erase(std::remove_if(found.begin(), found.end(), [comp](const auto& f) { return f.first == comp; }),
              found.end());
  found.emplace_back(comp, k);
}

// The markers OpenJPEG knows in a main header; it steps over any other two
// bytes at a time, whatever its length says, until it finds one of these.
bool MainMarker(uint32_t m) {
  for (uint32_t k :
       {0xFF90u, 0xFF52u, 0xFF53u, 0xFF5Eu, 0xFF5Cu, 0xFF5Du, 0xFF5Fu, 0xFF55u, 0xFF57u, 0xFF60u, 0xFF63u,
        0xFF64u, 0xFF74u, 0xFF78u, 0xFF50u, 0xFF59u, 0xFF75u, 0xFF77u, 0xFF51u, 0xFF58u, 0xFF61u, 0xFF91u})
    if (m == k) return true;
  return false;
}

// The main header's coding styles, read as OpenJPEG reads them from the
// codestream's start at; end becomes the first tile part's. False where
// OpenJPEG would have stopped.
bool MainStyles(const uint8_t* data, size_t size, size_t at, const Grid& g, size_t& end, Styles& found) {
  size_t m = at + 4 + Be16(data + at + 4);  // past SOC and SIZ
  while (m + 4 <= size && Be16(data + m) != 0xFF90) {
    const uint32_t marker = Be16(data + m), n = Be16(data + m + 2);
    if (marker < 0xFF00 || n < 2 || n > size - m - 2) return false;
    if (MainMarker(marker)) {
      ReadStyle(marker, data + m + 4, n, g.comps, found);
      m += 2 + n;
      continue;
    }
    for (m += 2; m + 4 <= size && !(Be16(data + m) >= 0xFF00 && MainMarker(Be16(data + m)));) m += 2;
  }
  end = m;
  return m + 4 <= size;
}

// OpenJPEG's records for every tile, from the SIZ segment alone.
double TileRecords(const Grid& g) { return Tiles(g) * (kTileBytes + kTileCompBytes * g.comps); }

// The coding styles that tile-part headers set, per tile. Walked as OpenJPEG
// does, from SOT to SOT by the tile-part lengths; where it would stop
// reading, this stops too.
std::vector<std::pair<uint32_t, Styles>> TileStyles(const uint8_t* data, size_t size, size_t at, const Grid& g) {
  std::vector<std::pair<uint32_t, Styles>> tiles;
  while (size >= 12 && at <= size - 12 && Be16(data + at) == 0xFF90) {
    const uint32_t tile = Be16(data + at + 4), length = Be32(data + at + 6);
    Styles found;
    for (size_t m = at + 12; m + 4 <= size && Be16(data + m) != 0xFF93;) {
      const uint32_t n = Be16(data + m + 2);
      if (n < 2 || n > size - m - 2) break;
      ReadStyle(Be16(data + m), data + m + 4, n, g.comps, found);
      m += 2 + n;
    }
    if (!found.empty() && tile < Tiles(g)) tiles.emplace_back(tile, std::move(found));
    if (length < 12 || length > size - at) break;
    at += length;
  }
  return tiles;
}

// The decoder's bookkeeping for the file: its tile records, the largest tile
// in the main header's coding styles, and every tile whose own header sets
// others. A component with more than one style in force is counted at the
// costliest. Negative when the main header cannot be read as OpenJPEG did.
double Bookkeeping(const uint8_t* data, size_t size, size_t at, const Grid& g, const opj_image_t* im) {
  size_t end = 0;
  Styles main;
  if (!MainStyles(data, size, at, g, end, main)) return -1;
  double bytes = TileRecords(g);
  for (uint32_t c = 0; c < im->numcomps; ++c) {
    const opj_image_comp_t& comp = im->comps[c];
    const int64_t dx = std::max<int64_t>(1, comp.dx), dy = std::max<int64_t>(1, comp.dy);
    double worst = 0;
    for (const auto& style : main) {
      if (style.first != c && style.first != g.comps) continue;
      Axis x, y;
      for (int64_t p = 0; p < g.tw; ++p) {
        const auto s = TileSpan(p, g.tx0, g.tdx, g.x0, g.x1, dx);
        x.Max(CountAxis(style.second, s.first, s.second, true));
      }
      for (int64_t q = 0; q < g.th; ++q) {
        const auto s = TileSpan(q, g.ty0, g.tdy, g.y0, g.y1, dy);
        y.Max(CountAxis(style.second, s.first, s.second, false));
      }
      worst = std::max(worst, Cost(x, y));
    }
    bytes += worst;
  }
  for (const auto& tile : TileStyles(data, size, end, g)) {
    const int64_t p = tile.first % g.tw, q = tile.first / g.tw;
    for (uint32_t c = 0; c < im->numcomps; ++c) {
      const opj_image_comp_t& comp = im->comps[c];
      const auto sx = TileSpan(p, g.tx0, g.tdx, g.x0, g.x1, std::max<int64_t>(1, comp.dx));
      const auto sy = TileSpan(q, g.ty0, g.tdy, g.y0, g.y1, std::max<int64_t>(1, comp.dy));
      double worst = 0;
      for (const auto& style : tile.second) {
        if (style.first != c && style.first != g.comps) continue;
        worst = std::max(worst, Cost(CountAxis(style.second, sx.first, sx.second, true),
                                     CountAxis(style.second, sy.first, sy.second, false)));
      }
      bytes += worst;
    }
  }
  return bytes;
}

bool CheckComponents(const opj_image_t* im, uint32_t w, uint32_t h, std::string& err) {
  for (uint32_t c = 0; c < im->numcomps; ++c) {
    const opj_image_comp_t& k = im->comps[c];
    if (!k.data || k.w != w || k.h != h || k.dx != 1 || k.dy != 1) {
      return err = "subsampled or incomplete components are not supported", false;
    }
    if (k.prec < 1 || k.prec > 31)
      return err = "component precision " + std::to_string(k.prec) + " out of range", false;
  }
  return true;
}

// One component sample scaled to 8 bits.
uint8_t Sample(const opj_image_comp_t& k, size_t i) {
  int64_t v = k.data[i];
  if (k.sgnd) v += int64_t(1) << (k.prec - 1);
  int64_t max = (int64_t(1) << k.prec) - 1;
  v = std::clamp<int64_t>(v, 0, max);
  return uint8_t(k.prec >= 8 ? v >> (k.prec - 8) : v * 255 / max);
}

bool Fill(const opj_image_t* im, KitImage& img, std::string& err) {
  const uint32_t w = img.GetWidth(), h = img.GetHeight(), n = im->numcomps;
  if (!CheckComponents(im, w, h, err)) return false;
  const bool gray = n <= 2, alpha = n == 2 || n == 4;
  if (gray && !alpha) img.SetGrayPalette();
  if (alpha) img.AlphaCreate();
  for (uint32_t r = 0; r < h; ++r) {
    uint32_t y = h - 1 - r;
    uint8_t* d = img.RowBits(y);
    for (uint32_t x = 0; x < w; ++x) {
      size_t i = size_t(r) * w + x;
      if (gray && !alpha) {
        d[x] = Sample(im->comps[0], i);
      } else {
        for (uint32_t c = 0; c < 3; ++c) d[3 * x + c] = Sample(im->comps[gray ? 0 : c], i);
      }
      if (alpha) img.AlphaRow(y)[x] = Sample(im->comps[n - 1], i);
    }
  }
  return true;
}

bool DecodeJ2k(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  Session s;
  const bool raw = KitFormat::IsJ2kCodestream(data, size);
  // The tile grid first: OpenJPEG takes a record per tile as it reads the
  // header, so a picture within the bound cut into tens of thousands of
  // tiles is refused before that.
  const size_t at = CodestreamAt(data, size, raw);
  Grid g;
  const bool grid = (raw || at != 0) && ReadGrid(data, size, at, g);
  if (grid) {
    if (!KitImage::SizeFits(g.x1 - g.x0, g.y1 - g.y0))
      return err = KitImage::BadSize(g.x1 - g.x0, g.y1 - g.y0), false;
    const double records = TileRecords(g), allowed = BookkeepingLimit(g);
    if (Tiles(g) <= 65535 && records > allowed)
      return err = OverBookkeeping(uint64_t(g.x1 - g.x0), uint64_t(g.y1 - g.y0), records, allowed), false;
  }
  s.codec = opj_create_decompress(raw ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!s.codec) return err = "cannot create a decoder", false;
  s.Handlers();
  opj_dparameters_t p;
  opj_set_default_decoder_parameters(&p);
  if (!opj_setup_decoder(s.codec, &p)) return s.Fail(err, "decoder set-up failed");
  opj_decoder_set_strict_mode(s.codec, OPJ_TRUE);  // a truncated stream is an error
  s.mem.data = data, s.mem.size = size;
  s.stream = opj_stream_create(1 << 16, OPJ_TRUE);
  opj_stream_set_user_data(s.stream, &s.mem, nullptr);
  opj_stream_set_user_data_length(s.stream, size);
  opj_stream_set_read_function(s.stream, ReadMem);
  opj_stream_set_skip_function(s.stream, SkipIn);
  opj_stream_set_seek_function(s.stream, SeekIn);
  if (!opj_read_header(s.stream, s.codec, &s.image)) return s.Fail(err, "bad JPEG 2000 header");
  const opj_image_t* im = s.image;
  const uint64_t w = im->x1 > im->x0 ? im->x1 - im->x0 : 0, h = im->y1 > im->y0 ? im->y1 - im->y0 : 0;
  if (!KitImage::SizeFits(int64_t(w), int64_t(h))) return err = KitImage::BadSize(int64_t(w), int64_t(h)), false;
  if (im->numcomps < 1 || im->numcomps > 4)
    return err = std::to_string(im->numcomps) + " components are not supported", false;
  if (im->color_space == OPJ_CLRSPC_SYCC || im->color_space == OPJ_CLRSPC_EYCC ||
      im->color_space == OPJ_CLRSPC_CMYK) {
    return err = "YCC and CMYK colour spaces are not supported", false;
  }
  // What OpenJPEG read and what was read here must be the same codestream.
  const double bytes = grid && g.comps == im->numcomps ? Bookkeeping(data, size, at, g, im) : -1;
  if (bytes < 0) return err = "bad JPEG 2000 main header", false;
  const double allowed = BookkeepingLimit(g);
  if (bytes > allowed) return err = OverBookkeeping(w, h, bytes, allowed), false;
  if (!opj_decode(s.codec, s.stream, s.image) || !opj_end_decompress(s.codec, s.stream)) {
    return s.Fail(err, "corrupt or truncated JPEG 2000 data");
  }
  if (!img.Create(uint32_t(w), uint32_t(h), im->numcomps == 1 ? 8 : 24, KitFormat::kJp2)) {
    return err = img.last_Error(), false;
  }
  return Fill(s.image, img, err);
}

bool GrayOnly(const KitImage& img) {
  if (img.GetBpp() > 8) return false;
  for (uint32_t i = 0; i < img.GetPaletteSize(); ++i) {
    KitRgba c = img.GetPaletteColor(i);
    if (c.red != c.green || c.green != c.blue) return false;
  }
  return true;
}

opj_image_t* MakeImage(const KitImage& img) {
  const uint32_t w = img.GetWidth(), h = img.GetHeight();
  const bool gray = GrayOnly(img), alpha = img.AlphaIsValid();
  const uint32_t n = (gray ? 1 : 3) + (alpha ? 1 : 0);
  opj_image_cmptparm_t cp[4];
  std::memset(cp, 0, sizeof cp);
  for (uint32_t c = 0; c < n; ++c) cp[c].dx = cp[c].dy = 1, cp[c].w = w, cp[c].h = h, cp[c].prec = 8;
  opj_image_t* im = opj_image_create(n, cp, gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!im) return nullptr;
  im->x0 = im->y0 = 0, im->x1 = w, im->y1 = h;
  if (alpha) im->comps[n - 1].alpha = 1;
  for (uint32_t r = 0; r < h; ++r) {
    uint32_t y = h - 1 - r;
    for (uint32_t x = 0; x < w; ++x) {
      size_t i = size_t(r) * w + x;
      KitRgba c = img.GetPixelColor(x, y, true);
      im->comps[0].data[i] = c.red;
      if (!gray) im->comps[1].data[i] = c.green, im->comps[2].data[i] = c.blue;
      if (alpha) im->comps[n - 1].data[i] = c.alpha;
    }
  }
  return im;
}

}  // namespace

bool KitJ2k::Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  bool ok = DecodeJ2k(data, size, img, err);
  if (!ok) img.Destroy();
  return ok;
}

bool KitJ2k::Encode(const KitImage& img, std::vector<uint8_t>& out, bool codestream, std::string& err) {
  Session s;
  s.image = MakeImage(img);
  if (!s.image) return err = "out of memory", false;
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.tcp_numlayers = 1;
  p.tcp_rates[0] = 0;  // lossless
  p.cp_disto_alloc = 1;
  p.tcp_mct = s.image->numcomps >= 3 ? 1 : 0;
  // Small pictures cannot take the default six resolution levels.
  uint32_t side = std::min(img.GetWidth(), img.GetHeight());
  while (p.numresolution > 1 && (1u << (p.numresolution - 1)) > side) --p.numresolution;
  s.codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!s.codec) return err = "cannot create an encoder", false;
  s.Handlers();
  if (!opj_setup_encoder(s.codec, &p, s.image)) return s.Fail(err, "encoder set-up failed");
  out.clear();
  s.mem.out = &out;
  s.stream = opj_stream_create(1 << 20, OPJ_FALSE);
  opj_stream_set_user_data(s.stream, &s.mem, nullptr);
  opj_stream_set_write_function(s.stream, WriteMem);
  opj_stream_set_skip_function(s.stream, SkipOut);
  opj_stream_set_seek_function(s.stream, SeekOut);
  if (!opj_start_compress(s.codec, s.image, s.stream) || !opj_encode(s.codec, s.stream) ||
      !opj_end_compress(s.codec, s.stream)) {
    return s.Fail(err, "encoding failed");
  }
  return true;
}
