// The four format handlers: one family that differs only in the imaging
// kit's type code and the format index it reports.
#ifndef X_IMAGE_HANDLER_H
#define X_IMAGE_HANDLER_H

#include <cstdint>
#include <string>
#include <vector>

#include "XImageBase.h"

class XImageHandler : public XImageBase {
 public:
  XImageHandler(uint32_t kit_Type, uint32_t index) : kit_Type(kit_Type), index(index) {}

  bool Load(const std::string& file, KitImage* kit, uint32_t* format) override;
  bool Save(KrvImageInfo info, const std::string& file, std::string* written, bool keep_Name) override;
  // A kit picture of the words of rows in the colour type and bit depth given.
  virtual bool CreateFromImage(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height,
                               uint32_t bit_Depth, uint32_t color_Type);

  // Numbered names tried before a save gives up.
  static constexpr uint32_t max_Numbered_Names = 100000;

 private:
  bool create_Gray(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height, uint32_t bit_Depth);
  bool create_Indexed(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height, uint32_t bit_Depth);
  bool create_Rgb(KitImage* kit, uint32_t* const* rows, uint32_t width, uint32_t height, uint32_t bit_Depth,
                  bool alpha);
  // Writes the encoded picture whole into temp, in name's place; false with
  // the reason, naming name.
  static bool write_File(const std::string& name, const std::string& temp, const std::vector<uint8_t>& bytes,
                         std::string& reason);
  // Gives the whole file temp its name: written itself, or the first free
  // numbered name made from file, which becomes written.
  static bool put_In_Place(const std::string& temp, const std::string& file, bool keep_Name, std::string& written,
                           std::string& reason);

  uint32_t kit_Type;
  uint32_t index;
};

class XImageBmp : public XImageHandler {
 public:
  XImageBmp() : XImageHandler(1, KrvImageInfo::format_Bmp) {}
};

class XImageJpg : public XImageHandler {
 public:
  XImageJpg() : XImageHandler(3, KrvImageInfo::format_Jpeg) {}
};

class XImageGif : public XImageHandler {
 public:
  XImageGif() : XImageHandler(2, KrvImageInfo::format_Gif) {}
};

class XImageJp2 : public XImageHandler {
 public:
  XImageJp2() : XImageHandler(4, KrvImageInfo::format_J2k) {}
};

#endif
