// The Brix bench's entry, called by the framework once at the end of compile.
#include "BrixPacketTb.h"
#include "KrvMain.h"

void krv_Main(int argc, char** argv) { BrixPacketTb::Main(argc, argv); }
