/*
 * A generator whose draws come from its member generators in turn. Each member supplies its
 * quantity of draws in a row, then the next member takes over, wrapping to the first after the
 * last. The members are pointers the caller keeps; this code never deletes them, and clear only
 * forgets them. add rejects null members, zero quantities and any member that already holds this
 * generator; krv_Gen_Holds reaches the list through add_Members.
 */
#include "KrvGenRepeat.h"

#include <memory>
#include <vector>

#include "KrvGenWeighted.h"

namespace {

// A member that holds the generator would make every draw recurse for good.
const char* const holds_Self_Message =
    "add_Gen_Element got a generator that is this generator or holds it: it would draw from itself";

class KrvGenRepeatImpl : public KrvGenImpl {
 public:
  uint32_t gen() override;
  void reset() override {
    current = 0;
    taken = 0;
  }
  uint32_t add(KrvGen* g, uint32_t quantity);
  void clear() {
    members.clear();
    quantities.clear();
    reset();
  }

  std::vector<KrvGen*> members;
  std::vector<uint32_t> quantities;

 private:
  // Index into members of the member whose run is in progress; reset and clear put it back at 0.
  uint32_t current = 0;
  uint32_t taken = 0;  // values given by the current member
};

uint32_t KrvGenRepeatImpl::add(KrvGen* g, uint32_t quantity) {
  if (!g) {
    report_Error("add_Gen_Element got a null generator");
    return 0;
  }
  if (krv_Gen_Holds(*g, *this)) {
    report_Error(holds_Self_Message);
    return 0;
  }
  // The first accepted call sets the size from that member, unless init_Size already did. This
  // runs before the quantity check, so an add with quantity 0 still initialises.
  if (not_Initialised) init(krv_Gen_Repeat, g->get_Size(), 0, 0xFFFFFFFFu);
  // A member that never ends its run would hold the generator for good.
  if (quantity == 0) {
    report_Error("using add_Gen_Element with Quantity 0 is illegal");
    return 0;
  }
  members.push_back(g);
  quantities.push_back(quantity);
  // The index of the new member. Failed adds also return 0, so 0 alone does not mean success.
  return static_cast<uint32_t>(members.size() - 1);
}

uint32_t KrvGenRepeatImpl::gen() {
  if (members.empty()) {
    report_Error("call gen befor adding any generator to class gen_Collection_Quantity_Elements");
    return 0;
  }
  KrvGen* member = members[current];
  // The member is read before the counters move, so the last draw of a run still comes from that
  // member. With quantities {2, 1} over members A and B, the draws go A, A, B, A, A, B.
  if (++taken == quantities[current]) {
    taken = 0;
    current = current + 1 == members.size() ? 0 : current + 1;
  }
  return member->gen();
}

}  // namespace

KrvGenRepeat::KrvGenRepeat() : KrvGen(std::make_shared<KrvGenRepeatImpl>()) {}

KrvGenRepeat::KrvGenRepeat(uint32_t size) : KrvGenRepeat() { init_Size(size); }

void KrvGenRepeat::init_Size(uint32_t size) { impl->init(krv_Gen_Repeat, size, 0, 0xFFFFFFFFu); }

uint32_t KrvGenRepeat::add_Gen_Element(KrvGen* gen, uint32_t quantity) {
  return impl_As<KrvGenRepeatImpl>().add(gen, quantity);
}

uint32_t KrvGenRepeat::get_Gen_Count() const {
  return static_cast<uint32_t>(impl_As<KrvGenRepeatImpl>().members.size());
}

void KrvGenRepeat::clear() { impl_As<KrvGenRepeatImpl>().clear(); }

// Appends the members only when gen's state is a repeat generator; any other kind adds nothing, so
// krv_Gen_Holds can call this on every node.
void KrvGenRepeat::add_Members(const KrvGen& gen, std::vector<const KrvGen*>& out) {
  if (auto* repeat = dynamic_cast<const KrvGenRepeatImpl*>(&gen.get_Impl()))
    out.insert(out.end(), repeat->members.begin(), repeat->members.end());
}
