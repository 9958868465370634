#include "KrvConsoleBuf.h"

#include <cstdio>
#include <iostream>

KrvConsoleBuf::KrvConsoleBuf() : previous(std::cout.rdbuf(this)) {}

KrvConsoleBuf::~KrvConsoleBuf() {
  if (!line.empty()) overflow('\n');
  std::cout.rdbuf(previous);
}

int KrvConsoleBuf::overflow(int c) {
  if (c == traits_type::eof()) return 0;
  line.push_back(static_cast<char>(c));
  if (c != '\n') return 0;
  std::printf("%s%s", "KRV: ", line.c_str());
  line.clear();
  return 1;
}

// A flush of the console (std::endl) also flushes the C stream the lines went
// to, so they keep their place among the simulator's own output.
int KrvConsoleBuf::sync() {
  std::fflush(stdout);
  return 0;
}
