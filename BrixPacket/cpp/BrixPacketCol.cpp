#include "BrixPacketCol.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "BrixBenchUtil.h"
#include "BrixPacketGen.h"
#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvUtil.h"

extern char** environ;

namespace {

// The packet's leaf of that name; false when it has none.
bool field_Bits(BrixPacket& packet, const char* name, KrvBitVec& out) {
  bool found = false;
  KrvField& f = packet.GetField(name, found);
  if (found) out.Copy(f.GetValue());
  return found;
}

void give_Back(BrixPacket* packet) {
  if (!packet) return;
  // The first packet was made bare, outside any generator.
  if (packet->GetGenerator())
    packet->Release();
  else
    delete packet;
}

}  // namespace

BrixPacketCol::BrixPacketCol() = default;

BrixPacketCol::~BrixPacketCol() {
  give_Back(current_Packet);
  delete packet_Gen;  // with the packets in its pool
}

void BrixPacketCol::Init() {
  const std::pair<KrvSig*, const char*> signals[] = {{&clock, "S_CLOCK"},
                                                     {&reset, "S_RST"},
                                                     {&data_In, "S_DATA_IN"},
                                                     {&data_In_Valid, "S_DATA_IN_VALID"},
                                                     {&data_Out, "S_DATA_OUT"},
                                                     {&data_Out_Valid, "S_DATA_OUT_VALID"},
                                                     {&frame_Pulse_Out, "S_FRAME_PULSE_OUT"}};
  // A collector that starts nothing checks nothing: the run must not pass.
  for (const auto& s : signals)
    if (!GetSig(*s.first, s.second)) return brix_Missing_Entry("BrixPacketCol::Init", s.second);
  if (!GetBool(print_Good_Compare, "B_PRINT_GOOD_COMPARE"))
    return brix_Missing_Entry("BrixPacketCol::Init", "B_PRINT_GOOD_COMPARE");
  // It marks where packets begin in the FIFO. The driver cannot run without
  // it and reports its miss, so here it is only taken when present.
  frame_Pulse_In_Bound =
      Is_Entry_Exist("S_FRAME_PULSE_IN", ext_Kind_Sig) && GetSig(frame_Pulse_In, "S_FRAME_PULSE_IN");
  clock_Rise.set_Edge(clock, at_Posedge);
  clock_Fall.set_Edge(clock, at_Negedge);
  reset_Rise.set_Edge(reset, at_Posedge);
  reset_Fall.set_Edge(reset, at_Negedge);
  collected_Count = 0;
  image_Index = 0;
  // Collects nothing: a word before the first frame pulse is reported by it.
  current_Packet = new BrixPacket;
  packet_Gen = new BrixPacketGen(params);
  StartThread(this, &BrixPacketCol::ResetThread, "");
  restart_List.push_back(StartThread(this, &BrixPacketCol::PacketInThread, ""));
  restart_List.push_back(StartThread(this, &BrixPacketCol::PacketOutThread, ""));
  KrvConfig::add_Event_Handler(this, 1);
}

void BrixPacketCol::PacketInThread() {
  wait(reset_Rise);
  // Falling edges: the driver's words, written just after rising edges, are stable.
  for (;;) {
    if (data_In_Valid.GetUint() == 1) push_Input(data_In.GetUint());
    wait(clock_Fall);
  }
}

void BrixPacketCol::PacketOutThread() {
  uint32_t n = 0;  // sample number, from 0 again after each reset
  wait(reset_Rise);
  for (;;) {
    if (data_Out_Valid.GetUint() == 1) {
      if (input_Fifo.empty()) {
        krv_Error_Msg("BrixPacketCol::PacketOutThread - Compare failed because data in fifo is empty");
      } else {
        const uint32_t expected = ExpectedValue(input_Fifo.front());
        const uint32_t received = data_Out.GetUint();
        const std::string sample = int_To_Str(static_cast<int32_t>(n));
        if (!CompareValue(expected, received))
          krv_Error_Msg("BrixPacketCol::PacketOutThread - Data[" + sample +
                        "] failed Received=" + int_To_Str(static_cast<int32_t>(received)) +
                        " Different Expected=" + int_To_Str(static_cast<int32_t>(expected)));
        else
          krv_Debug_Msg("BrixPacketCol::PacketOutThread - Compare OK, Sample #" + sample +
                            ", Received=" + int_To_Str(static_cast<int32_t>(received)),
                        1);
        // The stop of a failed compare comes at the end of the step: the
        // word still goes into its packet.
        CollectWord();
        pop_Input();
      }
      ++n;
    }
    wait(clock_Rise);
  }
}

void BrixPacketCol::ResetThread() {
  for (;;) {
    wait(reset_Fall);
    clear_Input();
    // The packet being collected is cut: the next one begins at bit 0 of its word.
    packet_Cut = true;
    for (KrvProc* p : restart_List) p->restart();
  }
}

void BrixPacketCol::push_Input(uint32_t word) {
  if (frame_Pulse_In_Bound && frame_Pulse_In.GetUint() == 1)
    packet_Starts.push_back(fifo_Front_Index + input_Fifo.size());
  input_Fifo.push_back(word);
}

void BrixPacketCol::pop_Input() {
  input_Fifo.pop_front();
  ++fifo_Front_Index;
  while (!packet_Starts.empty() && packet_Starts.front() < fifo_Front_Index) packet_Starts.pop_front();
}

void BrixPacketCol::clear_Input() {
  input_Fifo.clear();
  fifo_Front_Index = 0;
  packet_Starts.clear();
}

void BrixPacketCol::on_Sim_Event(unsigned code) {
  if (code != 1) return;
  // No frame pulse follows the last packet: one that came out whole is
  // printed and written here; one still in flight is check_Outstanding's.
  if (collected_Count > 0 && packet_Whole()) close_Packet();
  check_Outstanding();
}

void BrixPacketCol::check_Outstanding() {
  // One packet begun in the FIFO: the output is at most switching from the
  // packet before it to this one, both of which the design may still hold.
  if (packet_Starts.size() < 2) return;
  const uint64_t missing = packet_Starts.back() - fifo_Front_Index;
  krv_Error_Msg("BrixPacketCol::check_Outstanding - Compare failed because " +
                int_To_Str(static_cast<int32_t>(missing)) + " expected words never came out, from Data[" +
                int_To_Str(static_cast<int32_t>(fifo_Front_Index)) +
                "] Expected=" + int_To_Str(static_cast<int32_t>(ExpectedValue(input_Fifo.front()))));
}

uint32_t BrixPacketCol::ExpectedValue(uint32_t input) { return input; }

bool BrixPacketCol::CompareValue(uint32_t expected, uint32_t received) { return expected == received; }

void BrixPacketCol::CollectWord() {
  const uint32_t width = data_Out.GetSize();
  collect_Word.Resize(width);
  collect_Word = data_Out.GetUint();
  uint32_t tail = 0;
  if (frame_Pulse_Out.GetUint() == 1) {
    if (collected_Count > 0) {
      // A packet whose length is not a whole number of words ends in the
      // word that begins the next one: its tail bits come first.
      tail = packet_Tail(width);
      collect_Bits(0, tail);
      close_Packet();
    }
    packet_Cut = false;
    if (!begin_Packet()) {
      packet_Cut = true;  // closed: the finish does not print it again
      return;
    }
  }
  collect_Bits(tail, width - tail);
}

uint32_t BrixPacketCol::packet_Tail(uint32_t width) const {
  if (packet_Cut || collected_Bits >= packet_Size) return 0;
  const uint64_t need = packet_Size - collected_Bits;
  // A packet short of a whole word or more has lost words: the next one
  // begins with this word, as the pulse says.
  return need < width ? static_cast<uint32_t>(need) : 0;
}

bool BrixPacketCol::packet_Whole() const { return !packet_Cut && collected_Bits >= packet_Size; }

void BrixPacketCol::collect_Bits(uint32_t from, uint32_t count) {
  if (count == 0) return;
  if (from == 0 && count == collect_Word.GetSize())
    current_Packet->CollectData(collect_Word, count);
  else
    current_Packet->CollectData(collect_Word.GetRange(from + count - 1, from), count);
  collected_Bits += count;
}

void BrixPacketCol::close_Packet() {
  brix_Print_Packet(collected_Count, "Collected", *current_Packet);
  last_Pictures.clear();
  KrvBitVec bits;
  // The frame-mode source still holds the value drawn for this packet.
  if (params.FramesFields.GetValue() == static_cast<uint32_t>(GetInt("N_BRIX_FRAMES_INTERLACED"))) {
    if (field_Bits(*current_Packet, "VideoData2", bits)) odd_Picture.SetImageVector(bits);
    save_Picture(odd_Picture, "OddImage.bmp");
    if (field_Bits(*current_Packet, "VideoData3", bits)) even_Picture.SetImageVector(bits);
    save_Picture(even_Picture, "EvenImage.bmp");
    if (full_Picture.SetInterlacedImages(odd_Picture, even_Picture))
      open_Picture(save_Picture(full_Picture, "FullInterlaced.bmp"));
  } else {
    if (field_Bits(*current_Packet, "VideoData2", bits)) full_Picture.SetImageVector(bits);
    open_Picture(save_Picture(full_Picture, "FullProgressive.bmp"));
  }
}

bool BrixPacketCol::begin_Packet() {
  KrvImage& picture = params.TestImage;
  if (!brix_Load_Test_Image(image_Index, picture)) return false;
  const uint32_t w = picture.GetWidth();
  const uint32_t format = picture.GetFormat();
  const uint32_t depth = picture.GetBitDepth();
  const uint32_t bpp = picture.GetBpp();
  const uint32_t type = picture.GetColorType();
  odd_Picture.Create(w, picture.GetInterlacedOddHeight(), format, depth, bpp, type, 0);
  even_Picture.Create(w, picture.GetInterlacedEvenHeight(), format, depth, bpp, type, 0);
  full_Picture.Create(w, picture.GetHeight(), format, depth, bpp, type, 0);
  BrixGenParams::LoadFromConfig(params);
  params.SetPictureConsts();
  BrixPacket* previous = current_Packet;
  current_Packet = packet_Gen->new_Packet();
  // The previous packet is printed and its pictures are written: it goes
  // back, so a long run does not grow by a packet per packet collected.
  give_Back(previous);
  current_Packet->StartCollection(false);
  packet_Size = current_Packet->GetValue().GetSize();
  collected_Bits = 0;
  ++collected_Count;
  ++image_Index;
  return true;
}

std::string BrixPacketCol::save_Picture(KrvImage& picture, const std::string& name) {
  std::string written = picture.SaveImage(name);
  if (!written.empty()) {
    last_Pictures.push_back(written);
    ++written_Count;
  }
  return written;
}

void BrixPacketCol::open_Picture(const std::string& file) {
  std::string viewer;
  if (file.empty() || !Is_Entry_Exist(viewer_Key, ext_Kind_Str) || !GetStr(viewer, viewer_Key) || viewer.empty())
    return;
  // The viewer is started directly with the file name as its one argument:
  // no shell ever reads the name. Like a shell command, the run waits for it.
  std::string program = viewer;
  std::string argument = file;
  char* argv[] = {&program[0], &argument[0], nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (failed != 0) {
    krv_Print("BrixPacketCol::CollectWord - could not start the picture viewer " + viewer + ": " +
              std::strerror(failed));
    return;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}
