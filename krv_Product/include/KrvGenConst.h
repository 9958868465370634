// A constant value, and a uniform draw from one range.
#ifndef KRV_GEN_CONST_H
#define KRV_GEN_CONST_H

#include "KrvGen.h"

class KrvGenConst : public KrvGen {
 public:
  KrvGenConst();
  KrvGenConst(uint32_t size, uint32_t value);
  // The value is kept as given, not cut to the width.
  void set_Const(uint32_t size, uint32_t value);
  uint32_t gen() override { return impl->gen(); }
};

class KrvGenInRange : public KrvGen {
 public:
  KrvGenInRange();
  // [min(a, b), max(a, b)], max cut to the width.
  KrvGenInRange(uint32_t size, uint32_t a, uint32_t b);
  KrvGenInRange(const KrvGenInRange&) = default;
  KrvGenInRange& operator=(const KrvGenInRange&) = default;
  void set_Range(uint32_t size, uint32_t a, uint32_t b);
  uint32_t gen() override { return impl->gen(); }
};

#endif
