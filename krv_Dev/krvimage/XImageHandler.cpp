#include "XImageHandler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "KitImage.h"
#include "KrvFileIo.h"
#include "KrvImageReport.h"
#include "KrvNumberedFile.h"
#include "KrvUtil.h"

namespace {

void wrong_Depth(uint32_t bit_Depth, const char* kind) {
  KrvImageReport::line("ERROR - Create from Image failed due to wrong bpp = " + std::to_string(bit_Depth) +
                       " on " + kind + ", on time-" + KrvImageReport::time());
}

KitRgba word_Colour(uint32_t word) {
  return KitRgba{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)};
}

}  // namespace

bool XImageHandler::Load(const std::string& file, KitImage* kit, uint32_t* format) {
  *format = index;
  // An empty file holds no picture; the decoders are not handed an empty buffer.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (in && in.tellg() == 0) return false;
  return kit->Load(file, kit_Type);
}

bool XImageHandler::Save(KrvImageInfo info, const std::string& file, std::string* written, bool keep_Name) {
  if (!info.rows) {
    KrvImageReport::matrix_Not_Found();
    return false;
  }
  if (info.width == 0 || info.height == 0) {
    // No file format holds a picture without pixels (the odd field of a
    // one-row picture): nothing is written and no name is taken.
    KrvImageReport::line("WARNING - Save Image - File:" + file + " is not written: a picture of " +
                         std::to_string(info.width) + "x" + std::to_string(info.height) +
                         " pixels has nothing to write, on time-" + KrvImageReport::time());
    return false;
  }
  KitImage kit;
  if (!CreateFromImage(&kit, info.rows, info.width, info.height, info.bit_Depth, info.color_Type)) return false;
  // The picture is written whole under a temporary name first and takes its
  // own name only when complete, so a run killed while it saves leaves the
  // name free or holding the whole picture, never an empty or cut one.
  const std::string name = keep_Name ? file : krv_Next_Free_File_Name(file, max_Numbered_Names);
  if (name.empty()) return false;  // every number taken, reported
  *written = name;
  std::vector<uint8_t> bytes;
  std::string reason;
  // One temporary per save: two threads may be saving under the same name.
  static std::atomic<uint32_t> saves{0};
  const std::string temp = krv_Temp_Name(name + "." + std::to_string(saves++));
  if (!kit.Encode(bytes, kit_Type, name)) {
    reason = kit.last_Error();
  } else if (write_File(name, temp, bytes, reason)) {
    if (put_In_Place(temp, file, keep_Name, *written, reason)) return true;
  }
  KrvImageReport::line("ERROR - Save Image - File:" + name + " cannot be written: " + reason + ", on time-" +
                       KrvImageReport::time());
  return false;
}

bool XImageHandler::write_File(const std::string& name, const std::string& temp, const std::vector<uint8_t>& bytes,
                               std::string& reason) {
  // Like every file the library writes: a FIFO or a device in the picture's
  // place is refused, never waited on.
  struct stat info;
  KrvFileResult opened;
  int fd = -1;
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    opened = KrvFileResult{KrvFileStatus::not_Regular, 0};
  } else {
    fd = krv_Open_Output(temp, KrvOutMode::truncate, opened);
  }
  if (fd < 0) {
    reason = "cannot open " + name + " for writing: " + opened.describe();
    return false;
  }
  bool written = krv_Write_All(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int code = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    code = errno;
  }
  if (written) return true;
  ::unlink(temp.c_str());
  reason = "cannot write " + name + ": " + std::strerror(code);
  return false;
}

bool XImageHandler::put_In_Place(const std::string& temp, const std::string& file, bool keep_Name,
                                 std::string& written, std::string& reason) {
  if (keep_Name) {
    if (std::rename(temp.c_str(), written.c_str()) == 0) return true;
  } else {
    // Linked under the first free number: another writer may have taken the
    // one chosen meanwhile.
    const std::string claimed = krv_Link_Free_File_Name(temp, file, max_Numbered_Names);
    if (!claimed.empty()) {
      written = claimed;
      ::unlink(temp.c_str());
      return true;
    }
  }
  reason = "cannot write " + written + ": " + std::strerror(errno);
  ::unlink(temp.c_str());
  return false;
}

bool XImageHandler::CreateFromImage(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height,
                                    uint32_t bit_Depth, uint32_t color_Type) {
  switch (color_Type) {
    case KrvImageInfo::color_Gray:
      if (bit_Depth == 1 || bit_Depth == 8) return create_Gray(kit, rows, width, height, bit_Depth);
      wrong_Depth(bit_Depth, "Gray Scale");
      return false;
    case KrvImageInfo::color_Indexed:
      if (bit_Depth == 4 || bit_Depth == 8) return create_Indexed(kit, rows, width, height, bit_Depth);
      wrong_Depth(bit_Depth, "Indexed Color");
      return false;
    case KrvImageInfo::color_Rgb:
    case KrvImageInfo::color_Rgb_Alpha:
      if (bit_Depth == 15 || bit_Depth == 16 || bit_Depth == 24 || bit_Depth == 32) {
        bool alpha = color_Type == KrvImageInfo::color_Rgb_Alpha && bit_Depth == 32;
        return create_Rgb(kit, rows, width, height, bit_Depth, alpha);
      }
      wrong_Depth(bit_Depth, "RGB");
      return false;
    default:
      return false;
  }
}

bool XImageHandler::create_Gray(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height,
                                uint32_t bit_Depth) {
  if (!kit->Create(width, height, bit_Depth, kit_Type)) return false;
  kit->Clear(0xAA);
  kit->SetGrayPalette();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) kit->SetPixelIndex(x, height - 1 - y, rows[y][x] & 0xFF);
  }
  return true;
}

bool XImageHandler::create_Indexed(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height,
                                   uint32_t bit_Depth) {
  if (!kit->Create(width, height, bit_Depth, kit_Type)) return false;
  kit->Clear(0xAA);
  // The words are the picture's colours: they become the palette, in the
  // order of their first appearance, when the depth has room for them all.
  const size_t entries = size_t(1) << bit_Depth;
  std::unordered_map<uint32_t, uint32_t> slot;
  std::vector<uint32_t> colours;
  for (uint32_t y = 0; y < height && colours.size() <= entries; ++y) {
    for (uint32_t x = 0; x < width && colours.size() <= entries; ++x) {
      uint32_t key = rows[y][x] & 0xFFFFFF;
      if (slot.emplace(key, uint32_t(colours.size())).second) colours.push_back(key);
    }
  }
  const bool fits = colours.size() <= entries;
  if (fits) {
    kit->SetPaletteSize(uint32_t(colours.size()));
    for (uint32_t i = 0; i < colours.size(); ++i) kit->SetPaletteColor(i, word_Colour(colours[i]));
  }
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Too many colours: the low byte is the index into the kit's own palette.
      uint32_t word = rows[y][x];
      kit->SetPixelIndex(x, height - 1 - y, fits ? slot[word & 0xFFFFFF] : word & 0xFF);
    }
  }
  return true;
}

bool XImageHandler::create_Rgb(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height,
                               uint32_t bit_Depth, bool alpha) {
  if (!kit->Create(width, height, bit_Depth, kit_Type)) return false;
  kit->Clear(0xAA);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (alpha) {
        kit->SetPixelColor(x, height - 1 - y, word_Colour(rows[y][x]), true);
      } else {
        kit->SetPixelColor(x, height - 1 - y, rows[y][x]);
      }
    }
  }
  return true;
}
