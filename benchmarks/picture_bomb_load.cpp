// Loads one picture file with the imaging kit and says how it ended: the
// driver of benchmarks/picture_bombs, which measures what a small file that
// declares a huge picture costs before it is refused.
//
//   picture_bomb_load FILE [PIXEL_BOUND]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KitImage.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [PIXEL_BOUND]\n", argv[0]);
    return 2;
  }
  if (argc > 2) KitImage::SetPixelLimit(std::strtoull(argv[2], nullptr, 10));
  KitImage img;
  if (img.Load(argv[1], KitFormat::kNone)) {
    std::printf("loaded %u x %u\n", img.GetWidth(), img.GetHeight());
    return 0;
  }
  std::printf("refused: %s\n", img.last_Error().c_str());
  return 1;
}
