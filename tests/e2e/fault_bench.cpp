// A bench for faults around the run: +fault=<kind> chooses what krv_Main
// does. "throw" and "throw_other" end krv_Main by an exception (a standard
// one, and one of no standard type); "entries" reads entries.txt and looks
// up the key NEEDED, which the bench cannot go on without; "report" reads
// entries.txt and writes a report line; "error" reads entries.txt and
// reports an error through the framework; "packet" looks a field up by name
// in a packet that has no generator to hold the names; "packet_gen" asks a
// generator whose refill adds nothing for a packet; "crc" sets up a CRC
// 4 bits wide; "unbound" uses a signal handle that names no signal (an
// error with no banner); "crash" dies of a segmentation fault; "sigpipe"
// dies of SIGPIPE, as a process writing into a closed pipe does; "exit",
// "quick_exit" and "_Exit" end the process with status 0 before the run's
// end, "_Exit_3" with status 3. "throw_thread" starts a thread process that throws at time 10;
// "time_out" hands the sequence checker a sent packet that is never
// collected, so its TIME_OUT entry (entries.txt) runs out.
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "KrvBase.h"
#include "KrvBasePacketGenerator.h"
#include "KrvCheckSequencePacket.h"
#include "KrvConfig.h"
#include "KrvCrc.h"
#include "KrvEntry.h"
#include "KrvField.h"
#include "KrvMain.h"
#include "KrvPacket.h"
#include "KrvSig.h"

namespace {
class Thrower : public KrvBase {
 public:
  void start() { StartThread(this, &Thrower::run, "thrower"); }

 private:
  void run() {
    wait(uint64_t(10));
    throw std::runtime_error("fault bench: no reply in time");
  }
};

std::string fault_Argument(int argc, char** argv) {
  const std::string key = "+fault=";
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, key.size(), key) == 0) return arg.substr(key.size());
  }
  return "";
}

// A generator with no packets to give.
class Empty_Generator : public KrvBasePacketGenerator {
 public:
  void refill_Pool() override {}
};
}  // namespace

void krv_Main(int argc, char** argv) {
  const std::string fault = fault_Argument(argc, argv);
  if (fault == "throw") throw std::runtime_error("fault bench: no design to test");
  if (fault == "throw_other") throw 42;
  if (fault == "crash") std::raise(SIGSEGV);
  if (fault == "exit") std::exit(0);
  if (fault == "quick_exit") std::quick_exit(0);
  if (fault == "_Exit") std::_Exit(0);
  if (fault == "_Exit_3") std::_Exit(3);
  if (fault == "sigpipe") std::raise(SIGPIPE);
  Read_Ext_File("entries.txt");
  if (fault == "entries") {
    int needed = 0;
    if (GetInt(needed, "NEEDED")) krv_Print("fault bench: NEEDED is " + std::to_string(needed));
  }
  if (fault == "error") KrvConfig::error("fault bench: the design gave no answer");
  if (fault == "packet") {
    // One field, for the lookup's fallback to field 0 to find.
    KrvField length;
    KrvPacket frame;
    frame.Set(krvGood, krvSender, "frame");
    frame.AddField(&length);
    frame.GetField("LENGTH");
  }
  if (fault == "packet_gen") Empty_Generator().GenPacket();
  if (fault == "crc") KrvCrc().init(4, 0x3, 0, 0, false);
  if (fault == "unbound") KrvSig().GetCb();
  if (fault == "throw_thread") {
    static Thrower thrower;
    thrower.start();
  }
  if (fault == "time_out") {
    static KrvCheckSequencePacket checker;  // after the read: it takes TIME_OUT from the entries
    KrvPacket* sent = new KrvPacket;        // the checker owns it from here
    sent->Set(krvGood, krvSender, "never collected");
    checker.on_Packet(sent);
  }
  krv_Print("fault bench: started");
}
