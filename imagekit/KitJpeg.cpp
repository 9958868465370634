// JPEG through libjpeg. Read: gray, RGB and (Adobe, inverted) CMYK pictures.
// Written at quality 90 without chroma subsampling, so colour edges survive;
// a gray-scale picture and a palette of grays only are written as one gray
// component, any other palette picture is expanded to RGB; alpha is dropped.
#include "KitCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "KitImage.h"

namespace {

// Passed to jpeg_set_quality with force_baseline TRUE, which keeps the quantisation tables within
// baseline JPEG's 8-bit range.
constexpr int kQuality = 90;

// libjpeg's own handler exits the process: this one jumps back with the text.
struct ErrorMgr {
  // Must stay the first member: OnError casts cinfo->err, which points at pub, back to the whole
  // ErrorMgr.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  // Filled by format_message just before the jump; DecodeInto and EncodeFrom copy it into their
  // error string.
  char text[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  ErrorMgr* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  // Lands in the setjmp of DecodeInto or EncodeFrom with the value 1, where the text is reported
  // and the libjpeg object destroyed.
  std::longjmp(e->jump, 1);
}

// A truncated or corrupt entropy stream only warns in libjpeg: here it fails.
void OnMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes warnings with level -1 and trace messages with levels 0 and up; only warnings
  // can fail here.
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  // These four warnings come from a stream that ends early or holds a bad entropy code. Other
  // warnings return without output or a count, since this handler replaces the default one.
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_MUST_RESYNC) {
    OnError(cinfo);
  }
}

void InitErrors(ErrorMgr& e, j_common_ptr cinfo) {
  // jpeg_std_error fills in the default handlers; the three below replace the exit, message and
  // print hooks.
  cinfo->err = jpeg_std_error(&e.pub);
  e.pub.error_exit = OnError;
  e.pub.emit_message = OnMessage;
  // The default printer writes to stderr; this one keeps libjpeg silent.
  e.pub.output_message = [](j_common_ptr) {};
  e.text[0] = 0;
}

// s holds one decoded row with comps samples per pixel. d gets 1 byte per pixel for gray and 3
// bytes for both RGB and CMYK.
void StoreRow(KitImage& img, uint32_t y, const uint8_t* s, int comps, bool inverted) {
  uint8_t* d = img.RowBits(y);
  const uint32_t w = img.GetWidth();
  if (comps == 1) {
    for (uint32_t x = 0; x < w; ++x) d[x] = s[x];
  } else if (comps == 3) {
    for (uint32_t x = 0; x < 3 * w; ++x) d[x] = s[x];
  } else {
    for (uint32_t x = 0; x < w; ++x, s += 4) {
      uint32_t c = s[0], m = s[1], ye = s[2], k = s[3];
      // With an Adobe marker the samples arrive inverted (255 means no ink), which is the form the
      // products below need; any other CMYK is flipped first.
      if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
      // Each product stays within 0..255. For example, inverted c = 200 and k = 128 give 200 * 128
      // / 255 = 100.
      d[3 * x] = uint8_t(c * k / 255), d[3 * x + 1] = uint8_t(m * k / 255), d[3 * x + 2] = uint8_t(ye * k / 255);
    }
  }
}

// Everything that lives across a longjmp sits in this record, not in locals.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  std::vector<uint8_t> line;
};

bool DecodeInto(DecodeState& st, const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  jpeg_decompress_struct& cinfo = st.cinfo;
  InitErrors(st.err, reinterpret_cast<j_common_ptr>(&cinfo));
  // Nonzero after OnError jumps out of any libjpeg call below. img may then be half filled, and
  // Decode destroys it.
  if (setjmp(st.err.jump)) {
    err = st.err.text;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Created after InitErrors because jpeg_create_decompress needs cinfo->err set and keeps it.
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  // TRUE requires an image; a stream holding only tables fails through OnError.
  jpeg_read_header(&cinfo, TRUE);
  // Checked before jpeg_start_decompress, so an oversized header fails before any row buffer or
  // picture is sized from it.
  if (!KitImage::SizeFits(cinfo.image_width, cinfo.image_height)) {
    err = KitImage::BadSize(cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  J_COLOR_SPACE in = cinfo.jpeg_color_space;
  // YCCK is converted by libjpeg to CMYK, and StoreRow turns that into RGB; every other colour
  // space except gray is asked for as RGB.
  cinfo.out_color_space = in == JCS_GRAYSCALE                  ? JCS_GRAYSCALE
                          : (in == JCS_CMYK || in == JCS_YCCK) ? JCS_CMYK
                                                               : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int comps = cinfo.output_components;
  const bool inverted = cinfo.saw_Adobe_marker;
  // One row of output samples; a 100-pixel-wide CMYK picture needs 400 bytes.
  st.line.resize(size_t(cinfo.output_width) * comps);
  // The picture is allocated only once its first row decoded: a header that
  // declares a large picture without the data for it costs no picture memory.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = st.line.data();
    // Rows are stored bottom-up: in a 4-row picture, scanline 0 goes to y = 3 and scanline 3 to y
    // = 0.
    uint32_t y = cinfo.output_height - 1 - cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      err = "truncated JPEG data";
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    if (!img.IsValid()) {
      // 8 bits with a gray palette for one component, and 24 bits for RGB and CMYK alike, since
      // StoreRow writes 3 bytes for both.
      if (!img.Create(cinfo.output_width, cinfo.output_height, comps == 1 ? 8 : 24, KitFormat::kJpeg)) {
        err = img.last_Error();
        jpeg_destroy_decompress(&cinfo);
        return false;
      }
      if (comps == 1) img.SetGrayPalette();
    }
    StoreRow(img, y, st.line.data(), comps, inverted);
  }
  // Finishing reads any remaining markers; an error there still jumps to the handler above.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct EncodeState {
  jpeg_compress_struct cinfo;
  ErrorMgr err;
  // Allocated and grown by libjpeg through jpeg_mem_dest; Encode frees it with std::free whether
  // or not encoding succeeded.
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  std::vector<uint8_t> line;
};

// True for any picture of 8 bits or fewer whose palette holds only grays, including one with no
// palette entries.
bool GrayOnly(const KitImage& img) {
  if (img.GetBpp() > 8) return false;
  for (uint32_t i = 0; i < img.GetPaletteSize(); ++i) {
    KitRgba c = img.GetPaletteColor(i);
    if (c.red != c.green || c.green != c.blue) return false;
  }
  return true;
}

bool EncodeFrom(EncodeState& st, const KitImage& img, std::string& err) {
  jpeg_compress_struct& cinfo = st.cinfo;
  InitErrors(st.err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(st.err.jump)) {
    err = st.err.text;
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &st.buf, &st.len);
  const bool gray = GrayOnly(img);
  cinfo.image_width = img.GetWidth();
  cinfo.image_height = img.GetHeight();
  // A gray picture takes the gray value from the red channel, which equals green and blue in every
  // palette entry.
  cinfo.input_components = gray ? 1 : 3;
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  // One sample per pixel in both directions for every component, so the chroma is not subsampled.
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  // TRUE writes complete tables, so the output decodes on its own.
  jpeg_start_compress(&cinfo, TRUE);
  st.line.resize(size_t(img.GetWidth()) * cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The mirror of the decoder: the picture's top row is read from y = height - 1.
    uint32_t y = img.GetHeight() - 1 - cinfo.next_scanline;
    for (uint32_t x = 0; x < img.GetWidth(); ++x) {
      KitRgba c = img.GetPixelColor(x, y, false);
      if (gray)
        st.line[x] = c.red;
      else
        st.line[3 * x] = c.red, st.line[3 * x + 1] = c.green, st.line[3 * x + 2] = c.blue;
    }
    JSAMPROW row = st.line.data();
    // With a memory destination, libjpeg accepts each row in one call; errors go through OnError.
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool KitJpeg::Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  // Empty input fails here with its own message and never reaches libjpeg.
  if (size == 0) return err = "empty file", false;
  // st lives in this frame, one level above the setjmp in DecodeInto, so it still holds the
  // libjpeg object and row buffer after a jump.
  DecodeState st;
  bool ok = DecodeInto(st, data, size, img, err);
  // Drops a picture that was created before a later row failed.
  if (!ok) img.Destroy();
  return ok;
}

bool KitJpeg::Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& err) {
  EncodeState st;
  bool ok = EncodeFrom(st, img, err);
  // The output is copied only on success; freeing a null buffer does nothing if encoding failed
  // before the destination was set up.
  if (ok) out.assign(st.buf, st.buf + st.len);
  std::free(st.buf);
  return ok;
}
