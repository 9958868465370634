// The format handlers of one picture, chosen by format index (0 BMP, 1 JPEG,
// 3 GIF, 4 and 5 JPEG 2000) or by file extension.
#ifndef X_IMAGE_FORMATS_H
#define X_IMAGE_FORMATS_H

#include <cstdint>
#include <memory>
#include <string>

#include "KrvImageInfo.h"
#include "XImageBase.h"

class XImageFormats {
 public:
  XImageFormats();
  ~XImageFormats();

  bool ParseImage(const std::string& file, uint32_t format, KrvImage* image);
  bool ParseImageInfo(const std::string& file, uint32_t format, KrvImage* image);
  bool SaveImage(const KrvImageInfo& info, const std::string& file, std::string* written, bool keep_Name);
  // "bmp", "jpg", "jpeg", "gif", "j2k", "jp2" in any case; false without a
  // message for any other extension.
  bool ParseImageByExtension(const std::string& file, KrvImage* image);

 private:
  XImageBase* handler(uint32_t format) const;

  // BMP, JPEG, JPEG 2000, GIF.
  std::unique_ptr<XImageBase> handlers[4];
};

#endif
