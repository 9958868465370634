#include "KrvCheckSequencePacket.h"

#include <iostream>

#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvErrorBlock.h"
#include "KrvPacket.h"
#include "KrvSimTime.h"

namespace {

constexpr uint64_t max_Period = 0xFFFFFFFFu;  // a periodic procedure counts in 32 bits

// The time-out entry's value as 64 bits; a value that needs more is beyond
// any reachable time and is held at the largest one.
uint64_t time_Out_Value(const KrvBitVec& v) {
  for (uint32_t i = 2; i < v.GetWordCount(); ++i)
    if (v.GetWords()[i] != 0) return ~uint64_t(0);
  return v.GetUint64();
}

uint64_t saturated_Sum(uint64_t a, uint64_t b) { return a > ~uint64_t(0) - b ? ~uint64_t(0) : a + b; }

}  // namespace

KrvCheckSequencePacket::KrvCheckSequencePacket() {
  if (Is_Entry_Exist("VERBOSE", ext_Kind_Bool)) {
    verbose = GetBool("VERBOSE");
  } else {
    krv_Print("verbose == false (VERBOSE parameter not exists or file isn't readed yet)");
    verbose = false;
  }
  const KrvBitVec* entry = Is_Entry_Exist("TIME_OUT", ext_Kind_Bit_Vec) ? GetBitVec("TIME_OUT") : nullptr;
  if (entry) {
    time_Out_Active = true;
    time_Out.SetUint64(time_Out_Value(*entry));
  } else {
    krv_Print("time out not active (TIME_OUT parameter not exists or file isn't readed yet)");
    time_Out_Active = false;
  }
}

// A time-out process must not fire into a destroyed checker: each one is made
// unable to fire before it ends at the end of the step.
KrvCheckSequencePacket::~KrvCheckSequencePacket() {
  for (Time_Out_Record& r : records) {
    if (!r.packet) continue;
    if (r.proc) {
      r.proc->set_Skip_Step(0xFFFFFFFFu);
      r.proc->kill();
    }
    // Packets out of the queue were waiting for their time-out to be disposed of.
    if (r.packet->IsMatched() || r.settled) dispose(r.packet);
  }
  while (sent_Queue.getSize() > 0) dispose(sent_Queue.popFront());
}

void KrvCheckSequencePacket::dispose(KrvPacket* p) {
  if (!p) return;
  if (p->GetGenerator())
    p->Release();
  else
    delete p;
}

void KrvCheckSequencePacket::error(const std::string& msg) const {
  krv_Report(KrvMsg::check_Sequence, {"object name is " + name, "The error is " + msg, "stop simulation"});
}

void KrvCheckSequencePacket::note(const std::string& line) const {
  if (verbose) krv_Print(line);
}

void KrvCheckSequencePacket::print_Packet(KrvPacket& p) const {
  std::cout << p;
  std::cout.flush();
  KrvConfig::get_Log_Stream() << p;
}

void KrvCheckSequencePacket::on_Bad_Packet(KrvPacket* p) { dispose(p); }
void KrvCheckSequencePacket::on_Ignored_Packet(KrvPacket* p) { dispose(p); }

void KrvCheckSequencePacket::on_Equal(KrvPacket* sent, KrvPacket* collected) {
  dispose(collected);
  sent->SetMatched(true);
}

void KrvCheckSequencePacket::on_Not_Equal() { error("packet not equal stop simulation"); }
void KrvCheckSequencePacket::on_Time_Out_Stop(KrvPacket* /*p*/) { error("stop simulation"); }

void KrvCheckSequencePacket::report() {
  krv_Print("report from KrvCheckSequencePacket object name: " + name);
  krv_Print(std::to_string(good_From_Sender) + " good packet from sender");
  krv_Print(std::to_string(good_From_Collector) + " good packet from collector");
  krv_Print(std::to_string(ignored_From_Sender) + " ignore packet from sender");
  krv_Print(std::to_string(ignored_From_Collector) + " ignore packet from collector");
}

void KrvCheckSequencePacket::on_Packet(KrvPacket* p) {
  if (!p) {
    error("a null packet can not be checked");
    return;
  }
  if (p->GetSource() == krvSender)
    from_Sender(p);
  else
    from_Collector(p);
}

void KrvCheckSequencePacket::from_Sender(KrvPacket* p) {
  const std::string time = get_Sim_Time_Str();
  if (p->GetStatus() != krvGood) {
    note("Detected packet while status krvBad || krvMaybe from sender at time " + time);
    on_Bad_Packet(p);
    return;
  }
  note("");
  note(name + ":  Getting full (Good) packet from Sender. Packet No: " + std::to_string(good_From_Sender) + ".");
  note(" time is " + time);
  p->GetTimeStamp().SetUint64(get_Sim_Time());
  sent_Queue.pushBack(p);
  p->SetMatched(false);
  p->SetTimeOut(false, nullptr);
  if (time_Out_Active) arm_Time_Out(p);
  ++good_From_Sender;
}

void KrvCheckSequencePacket::from_Collector(KrvPacket* p) {
  const std::string time = get_Sim_Time_Str();
  if (p->GetStatus() != krvGood) {
    note(name + ": Detected received packet while status BAD at time " + time);
    on_Bad_Packet(p);
    return;
  }
  note("");
  note(name + ":  Getting full (Good) packet from collector. Packet No: " + std::to_string(good_From_Collector) +
       ".");
  note(" time is " + time);
  if (sent_Queue.getSize() == 0) {
    note("sent packet list empty. get packet from collector. ignore");
    note(" time is " + time);
    ++ignored_From_Collector;
    on_Ignored_Packet(p);
    return;
  }
  compare(sent_Queue.popFront(), p);
  ++good_From_Collector;
}

// Both packets are done with after the comparison: a matched sent packet with
// a time-out waits for its time-out process, every other one is disposed of.
void KrvCheckSequencePacket::compare(KrvPacket* sent, KrvPacket* collected) {
  if (*collected == *sent) {
    note("(Good) equal packet no " + std::to_string(good_From_Collector) + " collected at time " +
         get_Sim_Time_Str());
    on_Equal(sent, collected);
    sent->SetMatched(true);
    if (!sent->IsTimeOutArmed()) dispose(sent);
    return;
  }
  KrvPacket::PrintDiff(*collected, *sent);
  krv_Print("print sent packet fields");
  print_Packet(*sent);
  krv_Print("print collected packet fields");
  print_Packet(*collected);
  on_Not_Equal();
  // Reported once as different: its time-out must not report it again as missing.
  if (Time_Out_Record* r = record_Of(sent))
    r->settled = true;
  else
    dispose(sent);
  dispose(collected);
}

void KrvCheckSequencePacket::arm_Time_Out(KrvPacket* p) {
  uint64_t length = time_Out.GetUint64();
  uint32_t slot;
  if (free_Slots.empty()) {
    slot = static_cast<uint32_t>(records.size());
    records.emplace_back();
  } else {
    slot = free_Slots.back();
    free_Slots.pop_back();
  }
  records[slot] = Time_Out_Record{p, nullptr, saturated_Sum(get_Sim_Time(), length), false};
  if (!start_Time_Out(slot, length)) free_Record(slot);
}

bool KrvCheckSequencePacket::start_Time_Out(uint32_t slot, uint64_t remaining) {
  KrvProc* proc =
      StartProc(remaining < max_Period ? remaining : max_Period, this, &KrvCheckSequencePacket::on_Time_Out, "");
  if (!proc) return false;
  proc->set_User_Data(slot + 1);
  records[slot].proc = proc;
  records[slot].packet->SetTimeOut(true, proc);
  return true;
}

KrvCheckSequencePacket::Time_Out_Record* KrvCheckSequencePacket::record_Of(KrvPacket* p) {
  KrvProc* proc = p->IsTimeOutArmed() ? p->GetTimeOutProc() : nullptr;
  if (!proc) return nullptr;
  uint32_t slot = proc->get_User_Data() - 1;
  if (slot >= records.size() || records[slot].packet != p) return nullptr;
  return &records[slot];
}

void KrvCheckSequencePacket::free_Record(uint32_t slot) {
  KrvPacket* p = records[slot].packet;
  if (p) p->SetTimeOut(false, nullptr);
  records[slot] = Time_Out_Record{};
  free_Slots.push_back(slot);
}

// Body of a time-out process. Each process fires once: it ends itself, and a
// time-out longer than one period goes on in a new process for the rest.
void KrvCheckSequencePacket::on_Time_Out() {
  uint32_t slot = GetUserData() - 1;
  KillProc();
  if (slot >= records.size() || !records[slot].packet || records[slot].proc != GetCurrentMonitor()) return;
  Time_Out_Record r = records[slot];
  KrvPacket* p = r.packet;
  if (p->IsMatched() || r.settled) {
    free_Record(slot);
    dispose(p);
    return;
  }
  uint64_t now = get_Sim_Time();
  if (now < r.deadline) {
    if (!start_Time_Out(slot, r.deadline - now)) free_Record(slot);
    return;
  }
  // The packet stays in the queue; a later match disposes of it.
  free_Record(slot);
  krv_Print("time out for good packet");
  krv_Print("packet info");
  print_Packet(*p);
  on_Time_Out_Stop(p);
}
