#include "BrixPacketDriver.h"

#include <string>
#include <utility>

#include "BrixBenchUtil.h"
#include "BrixPacketGen.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvImageInfo.h"
#include "KrvPacket.h"

BrixPacketDriver::BrixPacketDriver() = default;

BrixPacketDriver::~BrixPacketDriver() {
  if (current_Packet) current_Packet->Release();
  delete packet_Gen;  // with the packets in its pool
}

void BrixPacketDriver::Init() {
  const std::pair<KrvSig*, const char*> signals[] = {{&clock, "S_CLOCK"},
                                                     {&reset, "S_RST"},
                                                     {&data_In, "S_DATA_IN"},
                                                     {&data_In_Valid, "S_DATA_IN_VALID"},
                                                     {&frame_Pulse_In, "S_FRAME_PULSE_IN"}};
  for (const auto& s : signals)
    if (!GetSig(*s.first, s.second)) return brix_Missing_Entry("BrixPacketDriver::Init", s.second);
  if (!GetGenerator(data_En_Gen, "G_DATA_EN")) return brix_Missing_Entry("BrixPacketDriver::Init", "G_DATA_EN");
  // A word is written to the design as 32 bits: wider, its upper stream
  // bits would never reach the design.
  if (data_In.GetSize() > 32) {
    krv_Error_Msg("BrixPacketDriver::Init - S_DATA_IN is " + std::to_string(data_In.GetSize()) +
                  " bits wide: the bench drives words of at most 32 bits, nothing is started");
    return;
  }
  sent_Count = 0;
  image_Index = 0;
  bit_Position = 0;
  // Building it fixes the packet's structure, the palette count included.
  packet_Gen = new BrixPacketGen(params);
  KrvPacket::set_Store_Values(true);
  clock_Rise.set_Edge(clock, at_Posedge);
  reset_Rise.set_Edge(reset, at_Posedge);
  reset_Fall.set_Edge(reset, at_Negedge);
  StartThread(this, &BrixPacketDriver::ResetPulseThread, "");
  StartThread(this, &BrixPacketDriver::ResetThread, "");
  restart_List.push_back(StartThread(this, &BrixPacketDriver::DriveThread, ""));
}

void BrixPacketDriver::ResetPulseThread() {
  wait(clock_Rise, 2);
  reset = 0;
  wait(clock_Rise, 2);
  reset = 1;
}

void BrixPacketDriver::ResetThread() {
  for (;;) {
    wait(reset_Fall);
    for (KrvProc* p : restart_List) p->restart();
  }
}

void BrixPacketDriver::DriveThread() {
  data_Word.Resize(data_In.GetSize());
  wait(uint64_t(1));
  data_In_Valid = 0;
  data_In = 0;
  frame_Pulse_In = 0;
  wait(reset_Rise);
  // The first bit asked for makes a new packet; after a restart the rest of
  // the packet that was being sent is dropped.
  bit_Position = packet_Bits.GetSize();
  for (;;) {
    const uint32_t burst = data_En_Gen->gen();
    for (uint32_t i = 0; i < burst; ++i) {
      data_In_Valid = 1;
      if (!Gen()) return;
      wait(clock_Rise);
    }
    data_In_Valid = 0;
    wait(clock_Rise);
  }
}

bool BrixPacketDriver::Gen() {
  // Only the step's last write reaches the design: the pulse is 1 for a word
  // in which any packet begins.
  frame_Pulse_In = 0;
  for (uint32_t i = 0; i < data_Word.GetSize(); ++i) {
    if (bit_Position >= packet_Bits.GetSize()) {
      // An empty packet would leave the stream where it is and ask again
      // for ever: it fails like a packet that could not be made.
      if (!MakePacket(packet_Bits) || packet_Bits.GetSize() == 0) {
        krv_Error_Msg("BrixPacketDriver::Gen - MakePacket Failed");
        return false;
      }
      frame_Pulse_In = 1;
      bit_Position = 0;
    }
    data_Word.SetBit(i, packet_Bits.GetBit(bit_Position++));
  }
  data_In = data_Word.ToUint();
  return true;
}

bool BrixPacketDriver::MakePacket(KrvBitVec& bits) {
  KrvImage& picture = params.TestImage;
  if (!brix_Load_Test_Image(image_Index, picture) || !brix_Depth_Carried(picture)) return false;
  BrixGenParams::LoadFromConfig(params);
  params.SetPictureConsts();
  switch (picture.GetColorType()) {
    case KrvImageInfo::color_Gray:
      params.ColorInfoType.SetWordConst(static_cast<uint32_t>(GetInt("N_BRIX_COLOR_MONOCHROME")), true);
      break;
    case KrvImageInfo::color_Rgb:
      params.ColorInfoType.SetWordConst(static_cast<uint32_t>(GetInt("N_BRIX_COLOR_RGB")), true);
      break;
    case KrvImageInfo::color_Rgb_Alpha:
      params.ColorInfoType.SetWordConst(static_cast<uint32_t>(GetInt("N_BRIX_COLOR_RGBA")), true);
      break;
    default:  // indexed colour: as configured
      break;
  }
  BrixPacket* previous = current_Packet;
  current_Packet = packet_Gen->new_Packet();
  // The stream holds a copy of the bits: the packet made before goes back to
  // the pool, so a long run does not grow by a packet per packet sent.
  if (previous) previous->Release();
  ++sent_Count;
  brix_Print_Packet(sent_Count, "Sent", *current_Packet);
  bits.Copy(current_Packet->GetValue());
  ++image_Index;
  return true;
}
