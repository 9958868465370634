/*
 * Routes parse, info and save requests to one of four format handlers owned by the object, chosen
 * by the picture's format code. The handlers are built once in the constructor and reached by
 * fixed position, so the order of the initializer list must match the cases in handler. An unknown
 * code is reported and gives false. ParseImageByExtension takes the code from the file's extension
 * instead.
 */
#include "XImageFormats.h"

#include <algorithm>
#include <cctype>

#include "KrvImageReport.h"
#include "KrvUtil.h"
#include "XImageHandler.h"

XImageFormats::XImageFormats()
    : handlers{std::make_unique<XImageBmp>(), std::make_unique<XImageJpg>(), std::make_unique<XImageJp2>(),
               std::make_unique<XImageGif>()} {}

XImageFormats::~XImageFormats() = default;

// J2k and Jp2 share the handler at position 2; any other code gives nullptr, which each caller
// here reports.
XImageBase* XImageFormats::handler(uint32_t format) const {
  switch (format) {
    case KrvImageInfo::format_Bmp:
      return handlers[0].get();
    case KrvImageInfo::format_Jpeg:
      return handlers[1].get();
    case KrvImageInfo::format_J2k:
    case KrvImageInfo::format_Jp2:
      return handlers[2].get();
    case KrvImageInfo::format_Gif:
      return handlers[3].get();
    default:
      return nullptr;
  }
}

bool XImageFormats::ParseImage(const std::string& file, uint32_t format, KrvImage* image) {
  if (XImageBase* h = handler(format)) return h->ParseImage(file, image);
  KrvImageReport::line("ERROR - Parse Image - Format:" + std::to_string(format) + " for File:" + file +
                       " is unknown, on time-" + KrvImageReport::time());
  return false;
}

bool XImageFormats::ParseImageInfo(const std::string& file, uint32_t format, KrvImage* image) {
  if (XImageBase* h = handler(format)) return h->ParseImageInfo(file, image);
  KrvImageReport::line("ERROR - Parse Image - Format:" + std::to_string(format) + " for File:" + file +
                       " is unknown, on time-" + KrvImageReport::time());
  return false;
}

bool XImageFormats::SaveImage(const KrvImageInfo& info, const std::string& file, std::string* written,
                              bool keep_Name) {
  if (XImageBase* h = handler(info.format)) return h->Save(info, file, written, keep_Name);
  KrvImageReport::line("ERROR - Save Image - Format:" + std::to_string(info.format) + " for File:" + file +
                       " is unknown, on time-" + KrvImageReport::time());
  return false;
}

bool XImageFormats::ParseImageByExtension(const std::string& file, KrvImage* image) {
  std::string ext = get_File_Ext(file);
  // Lowercased so that PHOTO.JPG matches the "jpg" entry.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  static const struct {
    const char* ext;
    uint32_t format;
  } table[] = {{"bmp", KrvImageInfo::format_Bmp},   {"jpg", KrvImageInfo::format_Jpeg},
               {"jpeg", KrvImageInfo::format_Jpeg}, {"gif", KrvImageInfo::format_Gif},
               {"j2k", KrvImageInfo::format_J2k},   {"jp2", KrvImageInfo::format_Jp2}};
  for (const auto& entry : table) {
    if (ext == entry.ext) return ParseImage(file, entry.format, image);
  }
  // An extension not in the table returns false without a report line.
  return false;
}
