// The Brix bench's checking side. It records every valid input word, checks
// every valid output word against the oldest recorded one (the design must
// pass the stream through unchanged, in order, with any latency), and
// rebuilds the Brix packets the design sends: at each output frame pulse
// the packet collected since the previous pulse is printed, its pictures
// are written to files and, when a viewer is configured, the full picture
// is opened. At the end of the run it reports the words that never came
// out, so a design whose output dies or stalls does not pass.
#ifndef BRIX_PACKET_COL_H
#define BRIX_PACKET_COL_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "BrixGenParams.h"
#include "BrixPacket.h"
#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvEvent.h"
#include "KrvImage.h"
#include "KrvProc.h"
#include "KrvSig.h"

class BrixPacketGen;

class BrixPacketCol : public KrvBase, public KrvSimEventHandler {
 public:
  // Builds the members only; Init binds and starts.
  BrixPacketCol();
  BrixPacketCol(const BrixPacketCol&) = delete;
  BrixPacketCol& operator=(const BrixPacketCol&) = delete;
  // The bench never destroys its collector; this frees what it owns.
  virtual ~BrixPacketCol();

  // Binds the signals and reads B_PRINT_GOOD_COMPARE (stopping at the first
  // missing key, with no process created), then starts the reset, input and
  // output processes and registers for the finish of the run.
  virtual void Init();
  virtual void PacketInThread();
  virtual void PacketOutThread();
  virtual void ResetThread();
  // The output word the design makes of an input word: the word itself.
  virtual uint32_t ExpectedValue(uint32_t input);
  virtual bool CompareValue(uint32_t expected, uint32_t received);
  // Adds the current valid output word to the packet being collected,
  // closing it and beginning the next one at a frame pulse; the word's bits
  // that complete the packet before go into it, the rest into the next.
  virtual void CollectWord();
  // At the finish of the run: a last packet that came out whole is printed
  // and written, and the words still expected are reported.
  void on_Sim_Event(unsigned code) override;

  // The entry naming the program that opens the rebuilt full picture. The
  // program gets the file name as its one argument, with no shell between;
  // without the entry no picture is opened.
  static constexpr const char* viewer_Key = "S_PICTURE_VIEWER";

  uint32_t GetCollectedCount() const { return collected_Count; }
  uint32_t GetImageIndex() const { return image_Index; }
  BrixPacket* GetCurrentPacket() const { return current_Packet; }
  const std::deque<uint32_t>& GetInputFifo() const { return input_Fifo; }
  BrixGenParams& GetParams() { return params; }
  // The names of the pictures written for the last packet closed, in order,
  // and the count of pictures written in the run. Only the last packet's
  // names are kept, so a long run does not grow by a name per picture.
  const std::vector<std::string>& GetLastPictures() const { return last_Pictures; }
  uint64_t GetWrittenCount() const { return written_Count; }

 protected:
  // Prints the current packet and writes its pictures.
  void close_Packet();
  // A new current packet for the next test picture; false when there is none.
  bool begin_Packet();
  // The bits of the pulse word that still belong to the packet before.
  uint32_t packet_Tail(uint32_t width) const;
  // Every bit of the current packet has come out.
  bool packet_Whole() const;
  // Appends count bits of the word, from bit from up, to the current packet.
  void collect_Bits(uint32_t from, uint32_t count);
  // Saves the picture under a numbered name made from name; the name written.
  std::string save_Picture(KrvImage& picture, const std::string& name);
  void open_Picture(const std::string& file);
  // The input FIFO, with the position since the reset of its front word and
  // of every word in it that began a packet at the input.
  void push_Input(uint32_t word);
  void pop_Input();
  void clear_Input();
  // Reports the words expected and never received, beyond what the design
  // may still hold at the stop: the packet the driver was sending and, when
  // the output had already begun the packet before it, that packet's rest.
  void check_Outstanding();

  KrvSig clock;
  KrvSig reset;
  KrvSig data_In;
  KrvSig data_In_Valid;
  KrvSig data_Out;
  KrvSig data_Out_Valid;
  KrvSig frame_Pulse_Out;
  // S_FRAME_PULSE_IN, bound when the entry exists: it marks the packets in the FIFO.
  KrvSig frame_Pulse_In;
  bool frame_Pulse_In_Bound = false;
  KrvEvent clock_Rise;
  KrvEvent clock_Fall;
  KrvEvent reset_Rise;
  KrvEvent reset_Fall;
  KrvImage odd_Picture;
  KrvImage even_Picture;
  KrvImage full_Picture;
  std::vector<KrvProc*> restart_List;
  BrixPacket* current_Packet = nullptr;
  BrixGenParams params;
  BrixPacketGen* packet_Gen = nullptr;
  bool print_Good_Compare = false;
  uint32_t collected_Count = 0;
  uint32_t image_Index = 0;
  // The current packet's bit length and the bits collected into it; a
  // packet cut by a reset (or closed with no next one) takes no tail bits
  // and is not printed at the finish.
  uint32_t packet_Size = 0;
  uint64_t collected_Bits = 0;
  bool packet_Cut = false;
  KrvBitVec collect_Word{0, 32};
  std::deque<uint32_t> input_Fifo;
  uint64_t fifo_Front_Index = 0;
  std::deque<uint64_t> packet_Starts;
  std::vector<std::string> last_Pictures;
  uint64_t written_Count = 0;
};

#endif
