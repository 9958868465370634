// A field value source: the generator behind one generated Brix field. It
// forwards to a generator of the entry file (mode 0), draws a raw random
// word (1), counts 0, 1, 2, ... (2) or gives a constant (3); any other mode
// gives 0. gen always returns the current value after the update.
#ifndef BRIX_PACKET_DEF_ELEM_GEN_H
#define BRIX_PACKET_DEF_ELEM_GEN_H

#include <cstdint>

#include "KrvBitVec.h"
#include "KrvGen.h"

class BrixPacketDefElemGen : public KrvGen {
 public:
  enum : uint32_t { mode_Generator = 0, mode_Random = 1, mode_Counter = 2, mode_Const = 3 };

  // Constant 0 of 32 bits, then the mode of the number BRIX_PACKET_DEF_ELEM_GEN
  // when the entry exists.
  BrixPacketDefElemGen();
  BrixPacketDefElemGen(uint32_t width, uint32_t value);
  explicit BrixPacketDefElemGen(KrvGen& generator);
  // A source stands for one field: a copy would share nothing useful.
  BrixPacketDefElemGen(const BrixPacketDefElemGen&) = delete;
  BrixPacketDefElemGen& operator=(const BrixPacketDefElemGen&) = delete;

  uint32_t gen() override;
  // A chunk for a source wider than 32 bits: every bit of a wide constant
  // that the chunk holds, or what an attached generator gives; the other
  // modes give gen() zero-extended.
  void gen_Into(KrvBitVec& chunk) override;

  // Counter back to 0, constant mode with the value applied at once.
  void Init(uint32_t width, uint32_t value);
  // Counter back to 0, generator mode with the generator's width.
  void InitGenerator(KrvGen& generator);

  // Constant mode; without apply the constant shows at the next gen.
  void SetConst(uint32_t value, bool apply);
  // As above; a value of another width becomes the source's width.
  void SetConst(const KrvBitVec& value, bool apply);
  // Constant mode with the whole 32-bit value: the source widens to 32 bits,
  // so a narrow generator attached before does not cut a value that the
  // bench computes itself (a picture size, an object size or offset).
  void SetWordConst(uint32_t value, bool apply) { SetConst(KrvBitVec(value, 32), apply); }
  // Generator mode; the counter and the current value stay. Null detaches
  // the generator; the source itself is refused.
  void SetGenerator(KrvGen* generator);
  // A generator stays attached while a constant is set.
  bool HasGenerator() const { return generator != nullptr; }
  void SetMode(uint32_t value) { mode = value; }
  uint32_t GetMode() const { return mode; }
  uint32_t GetValue() const { return current.ToUint(); }
  const KrvBitVec& GetConst() const { return constant; }
  KrvGen* GetGenerator() const { return generator; }

 private:
  void set_Width(uint32_t width);
  uint32_t next_Value();

  uint32_t counter = 0;
  uint32_t mode = mode_Const;
  KrvBitVec current{0, 32};
  KrvBitVec constant{0, 32};
  KrvGen* generator = nullptr;
  bool warned_No_Generator = false;
};

#endif
