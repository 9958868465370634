#include "KrvErrorBlock.h"

#include "KrvConfig.h"

namespace {

template <typename Lines>
void print_And_Stop(const Lines& lines) {
  for (const std::string& line : lines) krv_Print(line);
  KrvConfig::stop_Simulation(false);
}

}  // namespace

void krv_Error_Block(std::initializer_list<std::string> lines) { print_And_Stop(lines); }

void krv_Error_Block(const std::vector<std::string>& lines) { print_And_Stop(lines); }
