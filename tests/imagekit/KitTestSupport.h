// Helpers of the imaging-kit tests: small PNM pictures (the exchange format with
// the independent tools), pattern pictures and a scratch directory.
#ifndef KIT_TEST_SUPPORT_H
#define KIT_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "KitImage.h"

// A picture as the tools see it: rows top-down, `depth` bytes per pixel
// (1 gray, 2 gray+alpha, 3 RGB, 4 RGB+alpha).
struct Pnm {
  uint32_t w = 0, h = 0, depth = 0;
  std::vector<uint8_t> px;
  uint8_t* At(uint32_t x, uint32_t y) { return &px[(size_t(y) * w + x) * depth]; }
  const uint8_t* At(uint32_t x, uint32_t y) const { return &px[(size_t(y) * w + x) * depth]; }
};

enum class Kind { Gray8, Indexed1, Indexed4, Indexed8, Rgb, Rgba };

bool ReadPnm(const std::string& file, Pnm& out);
bool WritePnm(const std::string& file, const Pnm& p);
// Smooth pattern, so lossy codecs can be held to a tight tolerance.
Pnm Pattern(uint32_t w, uint32_t h, uint32_t depth);
// A kit picture of the kind, with a distinct palette for the indexed kinds.
KitImage MakeKit(Kind kind, uint32_t w = 13, uint32_t h = 7);
// The kit picture as the tools would show it, with `depth` bytes per pixel.
Pnm KitToPnm(const KitImage& img, uint32_t depth);
KitImage PnmToKit(const Pnm& p);
int MaxDiff(const Pnm& a, const Pnm& b);
double MeanDiff(const Pnm& a, const Pnm& b);
std::vector<uint8_t> ReadBytes(const std::string& file);
void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes);
bool RunTool(const std::string& command);

// A fresh directory removed at the end of the test.
class KitScratch {
 public:
  KitScratch();
  ~KitScratch();
  std::string operator/(const std::string& name) const { return m_Dir + "/" + name; }

 private:
  std::string m_Dir;
};

#endif
