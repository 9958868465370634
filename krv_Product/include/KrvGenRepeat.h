// Repeated runs of other generators, member after member. Members are held
// by pointer: the caller keeps them alive.
#ifndef KRV_GEN_REPEAT_H
#define KRV_GEN_REPEAT_H

#include <vector>

#include "KrvGen.h"

class KrvGenRepeat : public KrvGen {
 public:
  KrvGenRepeat();
  explicit KrvGenRepeat(uint32_t size);
  void init_Size(uint32_t size);
  // Member gives quantity values in a row; a quantity of 0 is refused, and
  // so is a member that is this generator or holds it.
  uint32_t add_Gen_Element(KrvGen* gen, uint32_t quantity);
  uint32_t get_Gen_Count() const;
  void clear();
  uint32_t gen() override { return impl->gen(); }
  // Back to the first member.
  void reset() override { impl->reset(); }

  // Appends the members of gen when it is a repeat generator.
  static void add_Members(const KrvGen& gen, std::vector<const KrvGen*>& out);
};

#endif
