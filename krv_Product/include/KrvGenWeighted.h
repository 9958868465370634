// Weighted choice among other generators. Members are held by pointer: the
// caller keeps them alive.
#ifndef KRV_GEN_WEIGHTED_H
#define KRV_GEN_WEIGHTED_H

#include <vector>

#include "KrvGen.h"
#include "KrvRange.h"

class KrvGenWeighted : public KrvGen {
 public:
  KrvGenWeighted();
  explicit KrvGenWeighted(uint32_t size);
  void init_Size(uint32_t size);
  // A percent that is not above 0 is refused with a warning and gives 0; a
  // member that is this generator or holds it is reported and refused.
  uint32_t add_Gen_Element(KrvGen* gen, double percent);
  uint32_t get_Gen_Count() const;
  // The draws [from, to] of the inner 32-bit range that choose member index;
  // the default range for a bad index.
  KrvRange get_Bounds(uint32_t index) const;
  void clear();
  uint32_t gen() override;
  double gen_Double() override;

  // Appends the members of gen when it is a weighted generator.
  static void add_Members(const KrvGen& gen, std::vector<const KrvGen*>& out);
};

// Whether gen is the generator whose state is target, or holds it as a
// member of a weighted or repeat generator at any depth.
bool krv_Gen_Holds(const KrvGen& gen, const KrvGenImpl& target);

#endif
