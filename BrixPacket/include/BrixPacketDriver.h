// The Brix bench's stimulus side: makes one Brix packet per test picture in
// turn, lays the packets end to end into one bit stream and drives it word
// by word onto S_DATA_IN, with S_DATA_IN_VALID high in bursts drawn from
// G_DATA_EN (each burst followed by one idle clock) and S_FRAME_PULSE_IN
// high on each word in which a packet begins. It also makes the design's
// active-low reset: low from the 2nd to the 4th rising clock edge.
#ifndef BRIX_PACKET_DRIVER_H
#define BRIX_PACKET_DRIVER_H

#include <cstdint>
#include <vector>

#include "BrixGenParams.h"
#include "BrixPacket.h"
#include "KrvBase.h"
#include "KrvBitVec.h"
#include "KrvEvent.h"
#include "KrvGen.h"
#include "KrvProc.h"
#include "KrvSig.h"

class BrixPacketGen;

class BrixPacketDriver : public KrvBase {
 public:
  // Builds the members only; Init binds and starts.
  BrixPacketDriver();
  BrixPacketDriver(const BrixPacketDriver&) = delete;
  BrixPacketDriver& operator=(const BrixPacketDriver&) = delete;
  // The bench never destroys its driver; this frees what it owns.
  virtual ~BrixPacketDriver();

  // Binds the signals and G_DATA_EN (stopping at the first missing key, with
  // no process created), builds the packet generator and starts the reset
  // pulse, reset and drive processes.
  virtual void Init();
  // The next packet, from the next test picture (0, 1, 2, ... and back to 0
  // after the last TEST_IMAGE_FILE index); its bit stream into bits. False
  // when there is no picture 0 or the picture cannot be loaded.
  virtual bool MakePacket(KrvBitVec& bits);
  virtual void ResetPulseThread();
  virtual void DriveThread();
  virtual void ResetThread();

  // Fills the data word from the stream, making packets as they run out,
  // and writes it to S_DATA_IN. False when no packet could be made or the
  // one made holds no bit.
  bool Gen();

  uint32_t GetSentCount() const { return sent_Count; }
  uint32_t GetImageIndex() const { return image_Index; }
  BrixPacket* GetCurrentPacket() const { return current_Packet; }
  BrixGenParams& GetParams() { return params; }

 protected:
  KrvSig clock;
  KrvSig reset;
  KrvSig data_In;
  KrvSig data_In_Valid;
  KrvSig frame_Pulse_In;
  KrvGen* data_En_Gen = nullptr;
  KrvEvent clock_Rise;
  KrvEvent reset_Rise;
  KrvEvent reset_Fall;
  std::vector<KrvProc*> restart_List;
  uint32_t sent_Count = 0;
  uint32_t image_Index = 0;
  BrixPacket* current_Packet = nullptr;
  BrixGenParams params;
  BrixPacketGen* packet_Gen = nullptr;
  KrvBitVec packet_Bits;
  uint32_t bit_Position = 0;
  KrvBitVec data_Word;
};

#endif
