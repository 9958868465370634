// The generators of the Brix packet tree, one per part class. Each holds a
// prototype part on which its records are built, names its fields and sets
// their generation kinds once in on_Gen, and refills its pool with 5 new
// parts. Only the top generator's pool is used: nested parts are generated
// in place by their own generators.
#ifndef BRIX_PACKET_GEN_H
#define BRIX_PACKET_GEN_H

#include <cstdint>
#include <memory>
#include <vector>

#include "BrixGenParams.h"
#include "BrixPacket.h"
#include "KrvBasePacketGenerator.h"
#include "KrvGenRangeList.h"

// The pooled layer: a prototype part and a refill of 5 new parts. Parts
// handed out belong to the caller; those still pooled go with the generator.
template <class T>
class BrixPooledGen : public KrvBasePacketGenerator {
 public:
  static constexpr uint32_t refill_Count = 5;

  BrixPooledGen() { CreateInfos(prototype); }
  ~BrixPooledGen() override {
    while (KrvPacket* p = GetPacket()) delete p;
  }
  void refill_Pool() override {
    if (GetPoolSize() != 0) return;
    for (uint32_t i = 0; i < refill_Count; ++i) AddPackets(new T, 1);
  }
  T& GetPrototype() { return prototype; }

 protected:
  T prototype;
};

class BrixTransTypeGen : public BrixPooledGen<BrixTransType> {
 public:
  explicit BrixTransTypeGen(BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixGenParams* params;
};

class BrixContainerTypeGen : public BrixPooledGen<BrixContainerType> {
 public:
  explicit BrixContainerTypeGen(BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixGenParams* params;
  BrixUserArg user_Arg;
};

class BrixContainerHeaderGen : public BrixPooledGen<BrixContainerHeader> {
 public:
  explicit BrixContainerHeaderGen(BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixGenParams* params;
  BrixContainerTypeGen container_Type_Gen;
  BrixTransTypeGen trans_Type_Gen;
  // ContainerCnt: 0, 1, 2, ... per packet made by this generator.
  krv_Gen_In_Range_Order container_Count;
};

class BrixObjectDescGen : public BrixPooledGen<BrixObjectDesc> {
 public:
  BrixObjectDescGen(BrixGenParams* params, uint32_t object_Index);
  void on_Gen() override;

 private:
  BrixGenParams* params;
  uint32_t object_Index;
  BrixUserArg user_Arg;
};

class BrixDataHeaderGen : public BrixPooledGen<BrixDataHeader> {
 public:
  explicit BrixDataHeaderGen(BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixGenParams* params;
  BrixObjectDescGen object_Gen[BrixGenParams::num_Objects];
};

class BrixColorPaletteGen : public BrixPooledGen<BrixColorPalette> {
 public:
  BrixColorPaletteGen(uint32_t palette_Index, BrixGenParams* params);
  void on_Gen() override;

 private:
  uint32_t palette_Index;
  BrixGenParams* params;
};

class BrixAncillaryObjGen : public BrixPooledGen<BrixAncillaryObj> {
 public:
  BrixAncillaryObjGen(uint32_t object_Index, BrixGenParams* params);
  void on_Gen() override;
  uint32_t GetNumPalettes() const { return static_cast<uint32_t>(palette_Gen.size()); }

 private:
  uint32_t object_Index;
  BrixGenParams* params;
  std::vector<std::unique_ptr<BrixColorPaletteGen>> palette_Gen;
};

class BrixAudioObjGen : public BrixPooledGen<BrixAudioObj> {
 public:
  BrixAudioObjGen(uint32_t object_Index, BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixUserArg user_Arg;
  uint32_t object_Index;
  BrixGenParams* params;
};

class BrixVideoObjGen : public BrixPooledGen<BrixVideoObj> {
 public:
  BrixVideoObjGen(uint32_t object_Index, BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixUserArg user_Arg;
  uint32_t object_Index;
  BrixGenParams* params;
};

class BrixDataGen : public BrixPooledGen<BrixData> {
 public:
  explicit BrixDataGen(BrixGenParams* params);
  void on_Gen() override;

 private:
  BrixGenParams* params;
  BrixAncillaryObjGen ancillary_Gen;
  BrixAudioObjGen audio_Gen;
  BrixVideoObjGen video_Gen[2];
};

// The whole packet over one parameter block; new_Packet makes a new
// BrixPacket with every field generated in field order, depth first.
class BrixPacketGen : public BrixPooledGen<BrixPacket> {
 public:
  explicit BrixPacketGen(BrixGenParams& params);
  void on_Gen() override;
  BrixPacket* new_Packet() { return static_cast<BrixPacket*>(GenPacket()); }

 private:
  BrixGenParams* params;
  BrixContainerHeaderGen container_Header_Gen;
  BrixDataHeaderGen data_Header_Gen;
  BrixDataGen data_Gen;
};

#endif
