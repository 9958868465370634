// GIF through giflib. Read: the first picture of the file, placed on its
// logical screen over the background colour; transparency is not kept.
// Written: a palette picture with its own palette; an RGB picture with at most
// 256 colours with exactly those colours, else reduced to 256 by median cut
// (giflib's quantizer, no dithering); alpha is dropped.
#include "KitCodecs.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <gif_lib.h>

#include "KitImage.h"

namespace {

// pos starts at 0 and never passes size.
struct Reader {
  const uint8_t* data;
  size_t size, pos;
};

// Copies at most what remains, treating a negative length as 0, and returns the count copied, so
// reads at the end of the data come back short.
int ReadBytes(GifFileType* gif, GifByteType* buf, int len) {
  Reader* r = static_cast<Reader*>(gif->UserData);
  size_t n = std::min(size_t(len < 0 ? 0 : len), r->size - r->pos);
  if (n > 0) std::memcpy(buf, r->data + r->pos, n);  // an empty buffer may have no data pointer
  r->pos += n;
  return int(n);
}

// Appends every byte to the vector given to EGifOpen.
int WriteBytes(GifFileType* gif, const GifByteType* buf, int len) {
  static_cast<std::vector<uint8_t>*>(gif->UserData)
      ->insert(static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), buf, buf + len);
  return len;
}

// Falls back to the numeric code when giflib has no text for it.
std::string GifText(int code) {
  const char* t = GifErrorString(code);
  return t ? t : "GIF error " + std::to_string(code);
}

// Closes the decoder on every return path of DecodeGif.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int e;
    if (gif) DGifCloseFile(gif, &e);
  }
};

// Smallest depth that indexes the table: 2 colours give 1 bit, 16 give 4, and 17 give 8.
uint32_t DepthFor(int colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

// The frame's index rows, top-down, each taken only once its data decoded:
// a file that declares a large frame without the data for it is refused when
// the data runs out, having cost a row at a time.
bool ReadRows(GifFileType* gif, int colours, std::vector<std::vector<GifPixelType>>& rows, std::string& err) {
  const GifImageDesc& f = gif->Image;
  rows.resize(size_t(f.Height));
  // Interlaced frames come in four passes of rows.
  static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  // A plain frame runs only pass 3, with start 0 and step 1. An interlaced frame reads rows 0, 8,
  // 16 and so on, then 4, 12, then 2, 6, 10, then the odd rows.
  for (int pass = f.Interlace ? 0 : 3, last = 3; pass <= last; ++pass) {
    for (int row = f.Interlace ? start[pass] : 0; row < f.Height; row += f.Interlace ? step[pass] : 1) {
      std::vector<GifPixelType> line(size_t(f.Width));
      if (DGifGetLine(gif, line.data(), f.Width) == GIF_ERROR) return err = GifText(gif->Error), false;
      for (int x = 0; x < f.Width; ++x) {
        // Each index must name a table entry, because rows are later copied unchanged into the
        // picture.
        if (line[x] >= colours) {
          return err = "palette index " + std::to_string(line[x]) + " beyond the colour table of " +
                       std::to_string(colours) + " entries",
                 false;
        }
      }
      rows[size_t(row)] = std::move(line);
    }
  }
  return true;
}

bool ReadFrame(GifFileType* gif, KitImage& img, std::string& err) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return err = GifText(gif->Error), false;
  const GifImageDesc& f = gif->Image;
  // The frame must be non-empty and lie on the logical screen, since it is copied into a
  // screen-sized picture at Left, Top.
  if (f.Width <= 0 || f.Height <= 0 || f.Left < 0 || f.Top < 0 || f.Left + f.Width > gif->SWidth ||
      f.Top + f.Height > gif->SHeight) {
    return err = "frame " + std::to_string(f.Width) + " x " + std::to_string(f.Height) + " at " +
                 std::to_string(f.Left) + "," + std::to_string(f.Top) + " lies outside the screen",
           false;
  }
  // The frame's local table takes precedence over the global one. Its count must be 1 to 256,
  // which DepthFor and 8-bit indexes can hold.
  const ColorMapObject* map = f.ColorMap ? f.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0 || map->ColorCount > 256) return err = "no colour table", false;
  std::vector<std::vector<GifPixelType>> rows;
  if (!ReadRows(gif, map->ColorCount, rows, err)) return false;
  // The screen is allocated only now that the frame's data is there.
  if (!img.Create(gif->SWidth, gif->SHeight, DepthFor(map->ColorCount), KitFormat::kGif)) {
    return err = img.last_Error(), false;
  }
  img.SetPaletteSize(map->ColorCount);
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    img.SetPaletteColor(i, KitRgba{c.Blue, c.Green, c.Red, 0});
  }
  // The screen holds the background index where it names a table entry, and index 0 otherwise.
  img.Clear(0);
  if (gif->SBackGroundColor < map->ColorCount) {
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
      std::memset(img.RowBits(y), gif->SBackGroundColor, img.GetWidth());
  }
  // GIF rows run top-down and KitImage row 0 is the bottom, so frame row r lands on row SHeight -
  // 1 - (Top + r).
  for (int row = 0; row < f.Height; ++row) {
    std::memcpy(img.RowBits(gif->SHeight - 1 - (f.Top + row)) + f.Left, rows[size_t(row)].data(), f.Width);
  }
  return true;
}

// Reads only up to the first picture. The screen size is checked before any frame data is read.
// Extensions are skipped by reading sub-blocks until no block is returned.
bool DecodeGif(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  Reader r{data, size, 0};
  int code = 0;
  GifCloser c{DGifOpen(&r, ReadBytes, &code)};
  if (!c.gif) return err = GifText(code), false;
  if (!KitImage::SizeFits(c.gif->SWidth, c.gif->SHeight)) {
    return err = KitImage::BadSize(c.gif->SWidth, c.gif->SHeight), false;
  }
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(c.gif, &type) == GIF_ERROR) return err = GifText(c.gif->Error), false;
    if (type == IMAGE_DESC_RECORD_TYPE) return ReadFrame(c.gif, img, err);
    if (type == TERMINATE_RECORD_TYPE) return err = "no picture in the file", false;
    if (type == EXTENSION_RECORD_TYPE) {
      int ext;
      GifByteType* block = nullptr;
      if (DGifGetExtension(c.gif, &ext, &block) == GIF_ERROR) return err = GifText(c.gif->Error), false;
      while (block) {
        if (DGifGetExtensionNext(c.gif, &block) == GIF_ERROR) return err = GifText(c.gif->Error), false;
      }
    }
  }
}

// Frees the colour map when WriteGif returns on any path.
struct MapOwner {
  ColorMapObject* map;
  ~MapOwner() { GifFreeMapObject(map); }
};

// Palette and top-down index rows for an RGB picture.
bool Reduce(const KitImage& img, std::vector<GifColorType>& colours, std::vector<GifByteType>& idx,
            std::string& err) {
  const uint32_t w = img.GetWidth(), h = img.GetHeight();
  // Colours take indexes in order of first appearance, top row first. The 257th distinct colour
  // goes in only as a marker and stops both loops, so a size above 256 sends the picture to the
  // quantizer.
  std::map<uint32_t, uint8_t> seen;
  idx.resize(size_t(w) * h);
  for (uint32_t r = 0; r < h && seen.size() <= 256; ++r) {
    const uint8_t* s = img.RowBits(h - 1 - r);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t key = s[3 * x] << 16 | s[3 * x + 1] << 8 | s[3 * x + 2];
      auto it = seen.find(key);
      if (it == seen.end()) {
        if (seen.size() == 256) {
          seen.emplace(key, 0);
          break;
        }
        it = seen.emplace(key, uint8_t(seen.size())).first;
        colours.push_back(GifColorType{s[3 * x], s[3 * x + 1], s[3 * x + 2]});
      }
      idx[size_t(r) * w + x] = it->second;
    }
  }
  if (seen.size() <= 256) return true;
  // The quantizer takes separate channel planes, top-down like idx, and overwrites idx and
  // colours. n passes 256 in and returns the count used.
  std::vector<GifByteType> red(idx.size()), green(idx.size()), blue(idx.size());
  for (uint32_t r = 0; r < h; ++r) {
    const uint8_t* s = img.RowBits(h - 1 - r);
    for (uint32_t x = 0; x < w; ++x) {
      size_t i = size_t(r) * w + x;
      red[i] = s[3 * x], green[i] = s[3 * x + 1], blue[i] = s[3 * x + 2];
    }
  }
  int n = 256;
  colours.assign(256, GifColorType{0, 0, 0});
  if (GifQuantizeBuffer(w, h, &n, red.data(), green.data(), blue.data(), idx.data(), colours.data()) ==
      GIF_ERROR) {
    return err = "colour reduction failed", false;
  }
  colours.resize(n);
  return true;
}

bool WriteGif(const KitImage& img, const std::vector<GifColorType>& colours, const std::vector<GifByteType>& idx,
              std::vector<uint8_t>& out, std::string& err) {
  // The table size is a power of two of at least 2: 5 colours give 8, and 1 gives 2.
  int size = 2;
  while (size < int(colours.size())) size *= 2;
  MapOwner map{GifMakeMapObject(size, nullptr)};
  if (!map.map) return err = "out of memory", false;
  for (size_t i = 0; i < colours.size(); ++i) map.map->Colors[i] = colours[i];
  out.clear();
  int code = 0;
  GifFileType* gif = EGifOpen(&out, WriteBytes, &code);
  if (!gif) return err = GifText(code), false;
  const int w = int(img.GetWidth()), h = int(img.GetHeight());
  // Screen and frame both match the picture at 0,0. The frame is not interlaced and has no local
  // table; the global map serves it.
  bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
  std::vector<GifPixelType> line(w);
  for (int r = 0; ok && r < h; ++r) {
    std::memcpy(line.data(), &idx[size_t(r) * w], w);
    ok = EGifPutLine(gif, line.data(), w) != GIF_ERROR;
  }
  // The file is closed on both paths; a close failure replaces err only when every earlier step
  // succeeded.
  if (!ok) err = GifText(gif->Error);
  if (EGifCloseFile(gif, &code) == GIF_ERROR && ok) ok = false, err = GifText(code);
  return ok;
}

}  // namespace

bool KitGif::Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  bool ok = DecodeGif(data, size, img, err);
  // Destroys the picture on failure so that nothing stays allocated.
  if (!ok) img.Destroy();
  return ok;
}

bool KitGif::Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& err) {
  std::vector<GifColorType> colours;
  std::vector<GifByteType> idx;
  const uint32_t w = img.GetWidth(), h = img.GetHeight();
  // Palette pictures keep their palette and indexes, with rows taken top-down from the bottom-up
  // KitImage rows.
  if (img.GetBpp() <= 8) {
    for (uint32_t i = 0; i < img.GetPaletteSize(); ++i) {
      KitRgba c = img.GetPaletteColor(i);
      colours.push_back(GifColorType{c.red, c.green, c.blue});
    }
    idx.resize(size_t(w) * h);
    for (uint32_t r = 0; r < h; ++r) std::memcpy(&idx[size_t(r) * w], img.RowBits(h - 1 - r), w);
  } else if (!Reduce(img, colours, idx, err)) {
    return false;
  }
  return WriteGif(img, colours, idx, out, err);
}
