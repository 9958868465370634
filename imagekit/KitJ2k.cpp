// JPEG 2000 through OpenJPEG: the JP2 file format or a raw J2K codestream,
// told apart by content on read and by the file name on write (".j2k",
// ".j2c", ".jpc" give a codestream, anything else the JP2 file format).
// Read: 1 to 4 components of any precision, scaled to 8 bits; gray with
// alpha becomes RGB with alpha. Written losslessly (reversible wavelet, one
// layer) as an image tool's default does; gray-scale pictures and palettes of
// grays as one component, other palette pictures expanded to RGB, alpha kept.
#include "KitCodecs.h"

#include <algorithm>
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
  s.codec = opj_create_decompress(KitFormat::IsJ2kCodestream(data, size) ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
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
