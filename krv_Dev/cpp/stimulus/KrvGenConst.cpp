/*
 * Two generators built on KrvGen's shared implementation object: one returns a stored constant and
 * one draws uniformly between two bounds. Each public class creates its impl at construction, and
 * set_Const or set_Range reinitialises it through init with a type code, a width and bounds.
 */
#include "KrvGenConst.h"

#include <memory>

namespace {

class KrvGenConstImpl : public KrvGenImpl {
 public:
  uint32_t gen() override { return value; }
  uint32_t value = 0;
};

class KrvGenInRangeImpl : public KrvGenImpl {
 public:
  uint32_t gen() override { return draw_In_Range(); }
};

}  // namespace

KrvGenConst::KrvGenConst() : KrvGen(std::make_shared<KrvGenConstImpl>()) {}

KrvGenConst::KrvGenConst(uint32_t size, uint32_t value) : KrvGenConst() { set_Const(size, value); }

void KrvGenConst::set_Const(uint32_t size, uint32_t value) {
  impl->init(krv_Gen_Const, size, 0, 0xFFFFFFFFu);
  // The constant is stored apart from init's min and max, so the width's clamping never changes
  // it.
  impl_As<KrvGenConstImpl>().value = value;
}

KrvGenInRange::KrvGenInRange() : KrvGen(std::make_shared<KrvGenInRangeImpl>()) {}

KrvGenInRange::KrvGenInRange(uint32_t size, uint32_t a, uint32_t b) : KrvGenInRange() { set_Range(size, a, b); }

void KrvGenInRange::set_Range(uint32_t size, uint32_t a, uint32_t b) { impl->init(krv_Gen_In_Range, size, a, b); }
