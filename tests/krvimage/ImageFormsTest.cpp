// Every public form of the picture, its format handlers and its bit-vector
// conversions, called with the argument types a bench uses and, for what
// only reads a picture, through a const reference. A missing form or a wrong
// argument or const-ness fails this file's build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ImageTestSupport.h"
#include "KrvBitVec.h"
#include "KrvImage.h"
#include "KrvImageCursor.h"
#include "RgbQuad.h"
#include "XImageFormats.h"

namespace {

class ImageFormsTest : public ImageTestBase {};

// The reads of a picture: "w,h,count,format,type,bpp,depth,pixel,position,
// red,equal,even height,odd height".
std::string read_Image(const KrvImage& img, const KrvImage& other) {
  // Every output starts at 0, so a read that fails or is skipped still leaves a known value in the
  // returned text.
  uint32_t v = 0, even = 0, odd = 0;
  RgbQuad rgb;
  // The && chain stops at the first failed read and skips the rest; got then stays false and the
  // text ends in ",failed".
  const bool got = img.GetPix(1, 0, v) && img.GetPixRgb(1, 0, rgb) && img.PixToRgb(v, rgb) &&
                   img.GetInterlacedEvenHeight(even) && img.GetInterlacedOddHeight(odd);
  // For the 2 x 3 RGB picture in ModelFormsAndConstReads this gives
  // "2,3,6,0,2,24,8,17,4,17,equal,2,1": pixel (1,0) holds 0x11 = 17, and the three rows split into
  // an even field of 2 rows and an odd field of 1.
  return std::to_string(img.GetWidth()) + "," + std::to_string(img.GetHeight()) + "," +
         std::to_string(img.GetPixCount()) + "," + std::to_string(img.GetFormat()) + "," +
         std::to_string(img.GetColorType()) + "," + std::to_string(img.GetBpp()) + "," +
         std::to_string(img.GetBitDepth()) + "," + std::to_string(v) + "," +
         std::to_string(img.GetPixPosition(1, 0)) + "," + std::to_string(rgb.red) + "," +
         (img == other ? "equal" : "differ") + "," + std::to_string(img.GetInterlacedEvenHeight()) + "," +
         std::to_string(img.GetInterlacedOddHeight()) + (got && even == 2 && odd == 1 ? "" : ",failed");
}

// The packed reads and whole-picture reads, through a const picture.
void pack_Image(const KrvImage& img, KrvBitVec& all, KrvBitVec& odd, KrvBitVec& even, KrvImage& crop,
                KrvImage& odd_Img, KrvImage& even_Img) {
  EXPECT_TRUE(img.GetImageVector(all));
  EXPECT_TRUE(img.GetInterlacedEvenVector(even));
  EXPECT_TRUE(img.GetInterlacedOddVector(odd));
  KrvBitVec odd2, even2;
  EXPECT_TRUE(img.GetInterlacedVectors(odd2, even2));
  // Both fields fetched together must match the two fetched one at a time.
  EXPECT_TRUE(odd2 == odd && even2 == even);
  EXPECT_TRUE(img.GetInterlacedImages(odd_Img, even_Img));
  KrvBitVec line;
  EXPECT_TRUE(img.GetLineVector(0, line));
  // A row of 2 pixels gives 48 bits here, that is 24 bits a pixel.
  EXPECT_EQ(line.GetSize(), 48u);
  EXPECT_TRUE(img.Crop(0, 0, 0, 1, crop));
  EXPECT_TRUE(img.PrintPixel(0, 0));
  EXPECT_TRUE(img.PrintImage());
  // The picture has a matrix, so this report returns false.
  EXPECT_FALSE(img.PrintMatrixNotFound());
}

TEST_F(ImageFormsTest, ModelFormsAndConstReads) {
  KrvImage img;
  // Create with width 2 and height 3 and CreateTransposed with 3 and 2 must build equal pictures;
  // read_Image compares them after the same SetPix.
  img.Create(2, 3, KrvImageInfo::format_Bmp, 8, 24, KrvImageInfo::color_Rgb, 0);
  KrvImage same;
  same.CreateTransposed(3, 2, KrvImageInfo::format_Bmp, 8, 24, KrvImageInfo::color_Rgb, 0);
  EXPECT_TRUE(img.SetPix(1, 0, 0x11));
  EXPECT_TRUE(same.SetPix(1, 0, 0x11));
  EXPECT_EQ(read_Image(img, same), "2,3,6,0,2,24,8,17,4,17,equal,2,1");

  EXPECT_TRUE(img.SetReadCursor(0, 0, 1));
  EXPECT_TRUE(img.SetWriteCursor(0, 1, 1));
  uint32_t v = 0;
  // The first read after setting the cursor reports pos_First.
  EXPECT_EQ(img.ReadNext(v), static_cast<uint32_t>(KrvImage::pos_First));
  KrvImageCursor cursor;
  EXPECT_TRUE(img.ReadNext(cursor));
  EXPECT_EQ(cursor.value, 0x11u);
  EXPECT_NE(img.WriteNext(0x22), 0u);
  EXPECT_TRUE(img.WriteNext(0x33, cursor));
  EXPECT_TRUE(img.Fill(1));
  EXPECT_TRUE(img.ReplaceColor(1, 2));
  EXPECT_TRUE(img.FlipImage());
  EXPECT_TRUE(img.MirrorImage());
  EXPECT_TRUE(img.FillRect(0, 0, 1, 0, 3));
  img += same;
  img -= same;
  EXPECT_TRUE(img.Rotate90(true));
  EXPECT_EQ(img.GetWidth(), 3u);
  img.FreeMatrix();
  EXPECT_FALSE(img.HasMatrix());
  EXPECT_TRUE(img.AllocMatrix());
  // A second allocation returns false because the matrix is already there.
  EXPECT_FALSE(img.AllocMatrix());
}

TEST_F(ImageFormsTest, ConversionFormsAndConstPacking) {
  KrvImage img;
  make(img, 2, 3, {1, 2, 3, 4, 5, 6});
  KrvBitVec all, odd, even;
  KrvImage crop, odd_Img, even_Img;
  pack_Image(img, all, odd, even, crop, odd_Img, even_Img);
  // The picture holds 6 pixels in 48 bits; the even field (rows 0 and 2) holds 4 of them in 32
  // bits and the odd field (row 1) holds 2 in 16.
  EXPECT_EQ(all.GetSize(), 48u);
  EXPECT_EQ(even.GetSize(), 32u);
  EXPECT_EQ(odd.GetSize(), 16u);
  // Crop with rows 0 to 1 gives a picture 2 rows high.
  EXPECT_EQ(crop.GetHeight(), 2u);
  EXPECT_EQ(img.GetLineVector(1).GetSize(), 48u);
  EXPECT_EQ(img.GetCropVector(0, 0, 1, 0).GetSize(), 48u);

  KrvImage rebuilt;
  // The two fields from pack_Image must join back into the original picture.
  EXPECT_TRUE(rebuilt.SetInterlacedImages(odd_Img, even_Img));
  EXPECT_TRUE(rebuilt == img);
  KrvImage unpacked;
  // An empty pixel list still gives a 2 x 3 picture, the shape SetImageVector fills.
  make(unpacked, 2, 3, {});
  EXPECT_TRUE(unpacked.SetImageVector(all));
  EXPECT_TRUE(unpacked == img);
}

TEST_F(ImageFormsTest, FormatFormsThroughAConstPicture) {
  KrvImage img;
  make(img, 2, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}, 24);
  img.name = "probe.bmp";
  // Through this const reference, every save form must compile on a read-only picture.
  const KrvImage& read = img;
  EXPECT_TRUE(read.SaveImage());
  const std::string written = read.SaveImage(std::string("copy.bmp"));
  EXPECT_FALSE(written.empty());
  EXPECT_FALSE(img.SaveImage(KrvImageInfo::format_Bmp, "again.bmp", KrvImageInfo::color_Rgb, 24).empty());

  KrvImage loaded;
  EXPECT_TRUE(loaded.LoadImageInfo(written, KrvImageInfo::format_Bmp));
  EXPECT_TRUE(loaded.LoadImage(written, KrvImageInfo::format_Bmp));
  EXPECT_TRUE(loaded == img);
  uint32_t diffs = 1;
  bool load_Failed = false;  // set only when a load fails
  // An empty diff name writes no difference picture; load_Failed stays false because both files
  // load.
  EXPECT_TRUE(KrvImage::CompareImageFiles(written, 0, "probe.bmp", 0, "", diffs, load_Failed));
  EXPECT_FALSE(load_Failed);
  EXPECT_TRUE(KrvImage::CompareImageFiles(written, 0, "probe.bmp", 0, diffs));
  EXPECT_EQ(diffs, 0u);

  XImageFormats formats;
  KrvImage by_Table;
  EXPECT_TRUE(formats.ParseImageInfo(written, KrvImageInfo::format_Bmp, &by_Table));
  EXPECT_TRUE(formats.ParseImage(written, KrvImageInfo::format_Bmp, &by_Table));
  EXPECT_TRUE(formats.ParseImageByExtension(written, &by_Table));
  std::string out;
  // The table's save takes the picture by const reference and reports the written name in out.
  EXPECT_TRUE(formats.SaveImage(read, "table.bmp", &out, false));
  EXPECT_FALSE(out.empty());
}

}  // namespace
