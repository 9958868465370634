// Shared helpers of the image-layer tests.
#ifndef IMAGE_TEST_SUPPORT_H
#define IMAGE_TEST_SUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvImage.h"
#include "KrvTestSim.h"

class ImageTestBase : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    krv_Core().sim_Time[0] = 1234;  // every report line ends " on time-1234"
  }

  // What the action adds to the log.
  std::string logged(const std::function<void()>& action) const {
    size_t before = log().size();
    action();
    return log().substr(before);
  }

  // A picture of w x h words given row by row from the top.
  static void make(KrvImage& img, uint32_t w, uint32_t h, const std::vector<uint32_t>& words, uint32_t depth = 8,
                   uint32_t bpp = 24, uint32_t type = 2, uint32_t format = 0) {
    img.Create(w, h, format, depth, bpp, type, type == 4 ? 1 : 0);
    for (uint32_t i = 0; i < words.size() && i < w * h; ++i) img.SetPix(i % w, i / w, words[i]);
  }

  static std::vector<uint32_t> words(const KrvImage& img) {
    std::vector<uint32_t> out;
    uint32_t v;
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
      for (uint32_t x = 0; x < img.GetWidth(); ++x) out.push_back(img.GetPix(x, y, v) ? v : 0xDEADBEEF);
    }
    return out;
  }

  static const std::string& T() {
    static const std::string t = " on time-1234";
    return t;
  }
};

#endif
