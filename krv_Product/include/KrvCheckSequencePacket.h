// Checks that the packets a collector reports equal, in order, the good
// packets a sender reported before them. Good sent packets wait in a queue;
// each good collected packet is compared with the oldest one. With the
// entry TIME_OUT (a bit vector) every sent packet must be matched within
// that many time units; with the entry VERBOSE (a bool) every packet is
// reported. Build the checker after the entry file was read.
//
// The checker owns every packet given to on_Packet. It disposes of one by
// handing it back to its generator's pool, or, for a packet without
// generator, by deleting it.
#ifndef KRV_CHECK_SEQUENCE_PACKET_H
#define KRV_CHECK_SEQUENCE_PACKET_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvBitVec.h"
#include "KrvFastList.h"
#include "KrvPacketSink.h"

class KrvPacket;

class KrvCheckSequencePacket : public KrvBase, public KrvPacketSink {
 public:
  KrvCheckSequencePacket();
  KrvCheckSequencePacket(const KrvCheckSequencePacket&) = delete;
  KrvCheckSequencePacket& operator=(const KrvCheckSequencePacket&) = delete;
  // Ends the pending time-out processes and disposes of every packet still held.
  ~KrvCheckSequencePacket() override;

  void on_Packet(KrvPacket* p) override;

  // Reactions; a derived checker may override them.
  virtual void on_Bad_Packet(KrvPacket* p);
  virtual void on_Ignored_Packet(KrvPacket* p);
  // Disposes of the collected packet and marks the sent one matched.
  virtual void on_Equal(KrvPacket* sent, KrvPacket* collected);
  virtual void on_Not_Equal();
  // p timed out and is still in the sent queue: the checker owns it, so an
  // override must not release or delete it.
  virtual void on_Time_Out_Stop(KrvPacket* p);
  // The four counters, to the console and the log.
  virtual void report();

  std::string get_Name() const { return name; }
  void set_Name(const std::string& text) { name = text; }
  bool is_Verbose() const { return verbose; }
  bool is_Time_Out_Active() const { return time_Out_Active; }
  const KrvBitVec& get_Time_Out() const { return time_Out; }
  uint32_t get_Good_From_Sender() const { return good_From_Sender; }
  uint32_t get_Good_From_Collector() const { return good_From_Collector; }
  uint32_t get_Ignored_From_Sender() const { return ignored_From_Sender; }
  uint32_t get_Ignored_From_Collector() const { return ignored_From_Collector; }
  uint32_t get_Waiting_Count() const { return static_cast<uint32_t>(sent_Queue.getSize()); }

  // The checker's error block, then the stop path; the caller goes on.
  void error(const std::string& msg) const;

 protected:
  // Back to the generator's pool, or deleted when the packet has none.
  static void dispose(KrvPacket* p);

 private:
  // What a time-out process watches; its slot number + 1 is the process's
  // user data. A slot is free again when its process ends.
  struct Time_Out_Record {
    KrvPacket* packet = nullptr;
    KrvProc* proc = nullptr;
    uint64_t deadline = 0;
    // Compared and found different: reported already, released at the time-out.
    bool settled = false;
  };

  void from_Sender(KrvPacket* p);
  void from_Collector(KrvPacket* p);
  void compare(KrvPacket* sent, KrvPacket* collected);
  void arm_Time_Out(KrvPacket* p);
  // A time-out process for the record's slot, firing after at most the
  // remaining time; false when none could be started.
  bool start_Time_Out(uint32_t slot, uint64_t remaining);
  Time_Out_Record* record_Of(KrvPacket* p);
  void free_Record(uint32_t slot);
  void on_Time_Out();
  void print_Packet(KrvPacket& p) const;
  void note(const std::string& line) const;

  KrvFastList<KrvPacket*> sent_Queue;
  uint32_t good_From_Sender = 0;
  uint32_t good_From_Collector = 0;
  uint32_t ignored_From_Sender = 0;
  uint32_t ignored_From_Collector = 0;
  KrvBitVec time_Out{0, 64};
  std::string name;
  bool verbose = false;
  bool time_Out_Active = false;
  std::vector<Time_Out_Record> records;
  std::vector<uint32_t> free_Slots;
};

#endif
