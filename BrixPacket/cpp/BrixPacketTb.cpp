#include "BrixPacketTb.h"

#include <iostream>
#include <string>

#include "BrixPacketCol.h"
#include "BrixPacketDriver.h"
#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"

BrixPacketTb::BrixPacketTb() : driver(new BrixPacketDriver), collector(new BrixPacketCol) {}

void BrixPacketTb::Start() {
  std::string message = "ERROR";
  if (Is_Entry_Exist("S_START_MSG", ext_Kind_Str)) GetStr(message, "S_START_MSG");
  const std::string time = get_Sim_Time_Str();
  std::cout << std::endl << message << ", On Time:" << time << std::endl;
  KrvConfig::get_Log_Stream() << std::endl << message << ", On Time:" << time << std::endl;
  driver->Init();
  collector->Init();
}

BrixPacketTb* BrixPacketTb::Main(int /*argc*/, char** /*argv*/) {
  // Errors in the file end on the stop path; the bench is started anyway and
  // its lookups then report what is missing.
  Read_Ext_File("../Runtime/GenParameters.txt");
  int mode = 0;
  int seed = 0;
  // Optional: without both the generator keeps its seed, silently.
  if (Is_Entry_Exist("RAND_SEED", ext_Kind_Number) && Is_Entry_Exist("SEED", ext_Kind_Number) &&
      GetInt(mode, "RAND_SEED") && GetInt(seed, "SEED"))
    KrvConfig::set_Seed(static_cast<unsigned>(mode), static_cast<unsigned>(seed));
  // Never destroyed: the processes of its components run to the end.
  BrixPacketTb* bench = new BrixPacketTb;
  bench->Start();
  return bench;
}
