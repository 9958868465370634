#include "KitImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "KitCodecs.h"

namespace {

// A picture file is read whole: larger ones are refused before reading.
constexpr long kMaxFileBytes = 1L << 30;

uint32_t RoundBpp(uint32_t bpp) {
  if (bpp <= 1) return 1;
  if (bpp <= 4) return 4;
  if (bpp <= 8) return 8;
  return 24;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opened without blocking and kept only as a regular file (created when
// missing): a FIFO in the picture's place would block the writer for good,
// and a device is no picture file. Emptied only once that is known.
std::FILE* OpenForWriting(const std::string& file, std::string& why) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ENXIO ? "it is not a regular file" : std::strerror(errno);  // ENXIO: a FIFO nobody reads
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
  } else if (ftruncate(fd, 0) != 0) {
    why = std::strerror(errno);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (std::FILE* f = fdopen(fd, "wb")) return f;
    why = std::strerror(errno);
  }
  ::close(fd);
  return nullptr;
}

}  // namespace

bool KitImage::Fail(const std::string& text) {
  m_Error = text;
  return false;
}

bool KitImage::Load(const std::string& file, uint32_t type) {
  m_OverLimit = false;
  FilePtr f(std::fopen(file.c_str(), "rb"));
  if (!f) return Fail("cannot open " + file + " for reading: " + std::strerror(errno));
  const auto unread = [&] { return Fail("cannot read " + file + ": " + std::strerror(errno)); };
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return unread();
  long size = std::ftell(f.get());
  if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return unread();
  if (size > kMaxFileBytes) return Fail(file + " is too large: picture files of up to 1 GiB are read");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    // A file that shrank meanwhile ends early without an error of its own.
    if (!std::ferror(f.get())) errno = EIO;
    return unread();
  }
  if (!Decode(bytes.data(), bytes.size(), type)) return Fail(file + ": " + m_Error);
  return true;
}

bool KitImage::Decode(const uint8_t* data, size_t size, uint32_t type) {
  m_OverLimit = false;
  std::string err;
  bool known = type >= KitFormat::kBmp && type <= KitFormat::kJp2;
  if (known && DecodeAs(data, size, type, err)) return true;
  // The file may be of another type than its caller believes: go by its content.
  uint32_t found = KitFormat::Detect(data, size);
  if (found == KitFormat::kNone) {
    if (size == 0) return Fail("empty file");
    return Fail(known ? err + "; the content is no BMP, GIF, JPEG or JPEG 2000 picture"
                      : std::string("the content is no BMP, GIF, JPEG or JPEG 2000 picture"));
  }
  if (found == type) return Fail(err);
  return DecodeAs(data, size, found, err) ? true : Fail(err);
}

bool KitImage::DecodeAs(const uint8_t* data, size_t size, uint32_t type, std::string& err) {
  KitImage img;
  bool ok = false;
  switch (type) {
    case KitFormat::kBmp:
      ok = KitBmp::Decode(data, size, img, err);
      break;
    case KitFormat::kGif:
      ok = KitGif::Decode(data, size, img, err);
      break;
    case KitFormat::kJpeg:
      ok = KitJpeg::Decode(data, size, img, err);
      break;
    case KitFormat::kJp2:
      ok = KitJ2k::Decode(data, size, img, err);
      break;
    default:
      break;
  }
  if (!ok) {
    if (err.compare(0, std::strlen(kOverBound), kOverBound) == 0) m_OverLimit = true;
    err = std::string(KitFormat::Name(type)) + ": " + err;
    return false;
  }
  img.m_Type = type;
  *this = std::move(img);
  return true;
}

bool KitImage::Save(const std::string& file, uint32_t type) {
  std::vector<uint8_t> bytes;
  if (!Encode(bytes, type, file)) return false;
  std::string why;
  FilePtr f(OpenForWriting(file, why));
  if (!f) return Fail("cannot open " + file + " for writing: " + why);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  int code = errno;
  if (std::fclose(f.release()) != 0 && written) {
    written = false;
    code = errno;
  }
  if (written) return true;
  // A cut picture would load later as a damaged one: none is left.
  std::remove(file.c_str());
  return Fail("cannot write " + file + ": " + std::strerror(code));
}

bool KitImage::Encode(std::vector<uint8_t>& out, uint32_t type, const std::string& name) {
  if (!IsValid()) return Fail("no picture to save");
  std::string err;
  bool ok = false;
  switch (type) {
    case KitFormat::kBmp:
      ok = KitBmp::Encode(*this, out, err);
      break;
    case KitFormat::kGif:
      ok = KitGif::Encode(*this, out, err);
      break;
    case KitFormat::kJpeg:
      ok = KitJpeg::Encode(*this, out, err);
      break;
    case KitFormat::kJp2:
      ok = KitJ2k::Encode(*this, out, KitFormat::NamesCodestream(name), err);
      break;
    default:
      return Fail("unknown file type " + std::to_string(type));
  }
  return ok ? true : Fail(std::string(KitFormat::Name(type)) + ": " + err);
}

bool KitImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type) {
  // The bound is on what a file may declare: a picture the program makes
  // itself (to save it) may be as large as memory allows.
  if (!SizeWithin(width, height, kMaxPixels)) {
    return Fail("bad picture size " + std::to_string(width) + " x " + std::to_string(height) + " (1 to " +
                std::to_string(kMaxPixels) + " pixels)");
  }
  if (bpp == 0 || bpp > 32) return Fail("bad bits per pixel " + std::to_string(bpp));
  Destroy();
  const uint32_t rounded = RoundBpp(bpp);
  try {
    m_Pix.assign(size_t(width) * height * (rounded <= 8 ? 1 : 3), 0);
  } catch (const std::bad_alloc&) {
    return Fail("no memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels");
  }
  m_Width = width;
  m_Height = height;
  m_Bpp = rounded;
  m_Type = type;
  m_Alpha.clear();
  m_Palette.clear();
  if (m_Bpp <= 8) {
    // A new palette is an even gray ramp: black and white for 1 bit, the identity for 8.
    uint32_t n = 1u << m_Bpp;
    m_Palette.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t g = static_cast<uint8_t>(i * 255 / (n - 1));
      m_Palette[i] = KitRgba{g, g, g, 0};
    }
  }
  m_Error.clear();
  return true;
}

void KitImage::Destroy() { *this = KitImage(); }

void KitImage::Clear(uint8_t value) {
  if (!IsValid()) return;
  if (m_Bpp >= 8) {
    std::fill(m_Pix.begin(), m_Pix.end(), value);
    return;
  }
  // Packed depths: the byte's bit pattern repeats along each row, as in the file.
  uint32_t perByte = 8 / m_Bpp, mask = (1u << m_Bpp) - 1;
  for (uint32_t y = 0; y < m_Height; ++y) {
    uint8_t* row = RowBits(y);
    for (uint32_t x = 0; x < m_Width; ++x) {
      uint32_t shift = (perByte - 1 - x % perByte) * m_Bpp;
      row[x] = static_cast<uint8_t>((value >> shift) & mask);
    }
  }
}

void KitImage::SetGrayPalette() {
  for (uint32_t i = 0; i < m_Palette.size(); ++i) {
    m_Palette[i] = KitRgba{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
}

bool KitImage::SetPaletteColor(uint32_t index, KitRgba colour) {
  if (index >= m_Palette.size()) return false;
  m_Palette[index] = colour;
  return true;
}

bool KitImage::SetPaletteSize(uint32_t entries) {
  if (m_Bpp > 8 || entries == 0 || entries > (1u << m_Bpp)) return false;
  m_Palette.resize(entries);
  return true;
}

KitRgba KitImage::GetPaletteColor(uint32_t index) const {
  return index < m_Palette.size() ? m_Palette[index] : KitRgba{};
}

void KitImage::AlphaCreate() {
  if (m_Bpp == 24 && m_Alpha.empty()) m_Alpha.assign(size_t(m_Width) * m_Height, 255);
}

bool KitImage::SetPixelIndex(uint32_t x, uint32_t y, uint32_t index) {
  if (m_Bpp > 8 || !Inside(x, y)) return false;
  // Only the depth's low bits of the index count, as they would in the file.
  index &= (1u << m_Bpp) - 1;
  if (index >= m_Palette.size()) return false;
  RowBits(y)[x] = static_cast<uint8_t>(index);
  return true;
}

uint32_t KitImage::GetPixelIndex(uint32_t x, uint32_t y) const {
  return (m_Bpp <= 8 && Inside(x, y)) ? RowBits(y)[x] : 0;
}

bool KitImage::SetPixelColor(uint32_t x, uint32_t y, KitRgba c, bool setAlpha) {
  if (!Inside(x, y)) return false;
  if (m_Bpp <= 8) {
    // A palette picture takes the nearest palette colour.
    uint32_t best = 0, bestDist = UINT32_MAX;
    for (uint32_t i = 0; i < m_Palette.size(); ++i) {
      int dr = int(m_Palette[i].red) - c.red, dg = int(m_Palette[i].green) - c.green,
          db = int(m_Palette[i].blue) - c.blue;
      uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
      if (d < bestDist) bestDist = d, best = i;
    }
    RowBits(y)[x] = static_cast<uint8_t>(best);
    return true;
  }
  uint8_t* p = RowBits(y) + size_t(x) * 3;
  p[0] = c.red;
  p[1] = c.green;
  p[2] = c.blue;
  if (setAlpha) {
    AlphaCreate();
    AlphaRow(y)[x] = c.alpha;
  }
  return true;
}

bool KitImage::SetPixelColor(uint32_t x, uint32_t y, uint32_t rgb) {
  return SetPixelColor(x, y, KitRgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0});
}

KitRgba KitImage::GetPixelColor(uint32_t x, uint32_t y, bool withAlpha) const {
  if (!Inside(x, y)) return KitRgba{};
  KitRgba c;
  if (m_Bpp <= 8) {
    c = GetPaletteColor(RowBits(y)[x]);
  } else {
    const uint8_t* p = RowBits(y) + size_t(x) * 3;
    c = KitRgba{p[2], p[1], p[0], 0};
  }
  // Without an alpha channel the alpha byte is 0, as in a plain colour record.
  c.alpha = (withAlpha && AlphaIsValid()) ? AlphaRow(y)[x] : 0;
  return c;
}

uint8_t KitImage::GetPixelGray(uint32_t x, uint32_t y) const {
  KitRgba c = GetPixelColor(x, y, false);
  return static_cast<uint8_t>((c.red * 299u + c.green * 587u + c.blue * 114u + 500u) / 1000u);
}

bool KitImage::IsGrayScale() const {
  if (m_Bpp > 8 || m_Palette.empty()) return false;
  for (uint32_t i = 0; i < m_Palette.size(); ++i) {
    const KitRgba& c = m_Palette[i];
    if (c.red != i || c.green != i || c.blue != i) return false;
  }
  return true;
}

uint32_t KitImage::GetColorType() const {
  if (!IsValid()) return 0;
  if (m_Bpp <= 8) return 1;
  return AlphaIsValid() ? 4 : 2;
}
