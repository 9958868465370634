/*
 * A value source for one packet field. It returns a word from its constant, an attached generator,
 * a random draw or a counter, according to mode. gen keeps each draw in current, and gen_Into
 * fills a caller's chunk. The source width follows any constant vector or generator it is given,
 * and the default constructor may take its mode number from an entry.
 */
#include "BrixPacketDefElemGen.h"

#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvRandom.h"

// Init leaves a 32-bit constant 0. The entry can then override only the mode, and a number that
// names no mode makes next_Value give 0.
BrixPacketDefElemGen::BrixPacketDefElemGen() {
  Init(32, 0);
  int configured = 0;
  if (Is_Entry_Exist("BRIX_PACKET_DEF_ELEM_GEN", ext_Kind_Number) &&
      GetInt(configured, "BRIX_PACKET_DEF_ELEM_GEN"))
    mode = static_cast<uint32_t>(configured);
}

BrixPacketDefElemGen::BrixPacketDefElemGen(uint32_t width, uint32_t value) { Init(width, value); }

BrixPacketDefElemGen::BrixPacketDefElemGen(KrvGen& gen) { InitGenerator(gen); }

// A user generator: the declared size is the source's width.
void BrixPacketDefElemGen::set_Width(uint32_t width) {
  // The user generator is set up only once, with the full 32-bit range; later width changes only
  // resize the constant and the declared size.
  if (!impl->is_Initialised()) impl->init(krv_Gen_User, width, 0, 0xFFFFFFFF);
  constant.Resize(width);
  set_Size(width);
}

// Each Init or InitGenerator restarts the counter at 0.
void BrixPacketDefElemGen::Init(uint32_t width, uint32_t value) {
  counter = 0;
  set_Width(width);
  SetConst(value, true);
}

void BrixPacketDefElemGen::InitGenerator(KrvGen& gen) {
  counter = 0;
  set_Width(gen.get_Size());
  SetGenerator(&gen);
}

// With apply false, the mode and constant change but current keeps the last drawn value until the
// next draw. A word does not change the width.
void BrixPacketDefElemGen::SetConst(uint32_t value, bool apply) {
  mode = mode_Const;
  constant = value;
  if (apply) current = constant;
}

void BrixPacketDefElemGen::SetConst(const KrvBitVec& value, bool apply) {
  mode = mode_Const;
  // A vector of another width resizes the source before the copy.
  if (value.GetSize() != get_Size()) set_Width(value.GetSize());
  constant = value;
  if (apply) current = constant;
}

void BrixPacketDefElemGen::SetGenerator(KrvGen* gen) {
  // Drawing from itself would recurse without end, so it is refused and the source is left
  // unchanged.
  if (gen == this) {
    KrvConfig::error("BrixPacketDefElemGen::SetGenerator - a field value source cannot draw from itself");
    return;
  }
  // A null generator still selects generator mode, and next_Value then gives 0. The width follows
  // only a non-null generator.
  mode = mode_Generator;
  if (gen && gen->get_Size() != get_Size()) set_Width(gen->get_Size());
  generator = gen;
  // Cleared so that a later missing generator warns again.
  warned_No_Generator = false;
}

uint32_t BrixPacketDefElemGen::next_Value() {
  switch (mode) {
    case mode_Generator:
      if (generator) return generator->gen();
      // Nothing to draw from: 0, and one warning so the gap in the entry file shows.
      if (!warned_No_Generator) {
        krv_Print("Warning ***: BrixPacketDefElemGen in generator mode has no generator, it gives 0");
        warned_No_Generator = true;
      }
      return 0;
    case mode_Random:
      // Any 32-bit value can come out.
      return get_Rand_In_Range(0, 0xFFFFFFFF);
    case mode_Counter:
      // Post-increment: the draws are 0, 1, 2 and so on, and uint32_t wraps after 0xFFFFFFFF.
      return counter++;
    case mode_Const:
      return constant.ToUint();
    default:
      return 0;
  }
}

uint32_t BrixPacketDefElemGen::gen() {
  current = next_Value();
  return current.ToUint();
}

// A constant is copied whole and an attached generator fills the chunk itself. Only the other
// modes go through the 32-bit next_Value.
void BrixPacketDefElemGen::gen_Into(KrvBitVec& chunk) {
  if (mode == mode_Const) {
    chunk = constant;
  } else if (mode == mode_Generator && generator) {
    generator->gen_Into(chunk);
  } else {
    chunk = next_Value();
  }
  current = chunk;
}
