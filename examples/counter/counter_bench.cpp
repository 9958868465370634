// The smallest bench: it only reports that the framework started it.
#include <string>

#include "KrvConfig.h"
#include "KrvMain.h"

void krv_Main(int argc, char** argv) {
  krv_Print("counter bench started with " + std::to_string(argc) + " simulator arguments");
  for (int i = 0; i < argc && argv && argv[i]; ++i) krv_Print(std::string("  argument: ") + argv[i]);
}
