/*
 * A generator that picks one member generator at random, in proportion to the member's percent,
 * and returns that member's draw. The percents become contiguous integer bands [low, high], built
 * lazily over the range of an inner in-range generator. add and clear mark the bands stale, and
 * the next draw or bounds lookup rebuilds them. krv_Gen_Holds walks the graph of weighted and
 * repeat members so that neither kind of add accepts a cycle.
 */
#include "KrvGenWeighted.h"

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvGenConst.h"
#include "KrvGenRepeat.h"

namespace {

// A member that holds the generator would make every draw recurse for good.
const char* const holds_Self_Message =
    "add_Gen_Element got a generator that is this generator or holds it: it would draw from itself";

struct Member {
  KrvGen* gen;
  double percent;
  // Chosen for draws in [low, high]; high below low: never chosen.
  int64_t low;
  int64_t high;
};

class KrvGenWeightedImpl : public KrvGenImpl {
 public:
  // The shares total scale × 100 = 10^9 draws.
  static constexpr double scale = 10000000.0;

  uint32_t gen() override {
    KrvGen* g = choose();
    return g ? g->gen() : 0;
  }
  // Makes the same weighted choice as gen but returns the chosen member's double draw. With no
  // members it gives 0.0.
  double gen_Double() {
    KrvGen* g = choose();
    return g ? g->gen_Double() : 0.0;
  }
  uint32_t add(KrvGen* g, double percent);
  void clear() {
    members.clear();
    bounds_Built = false;
  }

  // Rebuilds stale bands before reading. The index is not checked here; get_Bounds checks it.
  const Member& bounds_Of(uint32_t i) {
    if (!bounds_Built) build_Bounds();
    return members[i];
  }

  std::vector<Member> members;

 private:
  void build_Bounds();
  KrvGen* choose();

  double total = 0;
  KrvGenInRange inner;
  bool bounds_Built = false;
};

// Formats a rejected percent for the warning text.
std::string percent_Text(double percent) {
  if (percent == 0) return "0";  // -0 too
  std::ostringstream out;
  out << percent;
  return out.str();
}

uint32_t KrvGenWeightedImpl::add(KrvGen* g, double percent) {
  // NaN, infinite and negative weights cannot share out the draws.
  if (!(percent > 0) || !std::isfinite(percent)) {
    krv_Report(KrvMsg::gen_Weighted_Percent,
               {"Warning ***: neglect command add_Gen_Element because percent is " + percent_Text(percent)});
    return 0;
  }
  if (!g) {
    report_Error("add_Gen_Element got a null generator");
    return 0;
  }
  if (krv_Gen_Holds(*g, *this)) {
    report_Error(holds_Self_Message);
    return 0;
  }
  // Marks the bands stale only once every check has passed, so a rejected add leaves the built
  // bands valid.
  bounds_Built = false;
  if (not_Initialised) init(krv_Gen_Weighted, g->get_Size(), 0, 0xFFFFFFFFu);
  // The band starts empty (0 to -1) until build_Bounds fills it in.
  members.push_back(Member{g, percent, 0, -1});
  return static_cast<uint32_t>(members.size() - 1);
}

// The members share about 10^9 draws by their percents; each width is
// rounded to single precision.
void KrvGenWeightedImpl::build_Bounds() {
  // Example: percents 30 and 10 give a total of 40. Their shares are 750,000,000 and 250,000,000,
  // so the bands are [0, 749999999] and [750000000, 999999999], and the inner range is 0 to
  // 999999999.
  total = 0;
  for (const Member& m : members) total += m.percent;
  int64_t next = 0;
  for (Member& m : members) {
    double share = m.percent * scale / total * 100;
    if (!std::isfinite(share)) share = m.percent / total * scale * 100;  // percents near the double's limit
    float width = static_cast<float>(share);
    double end = static_cast<double>(next) + static_cast<double>(width) - 1;
    // The end is clamped to the largest 32-bit value.
    if (end > 0xFFFFFFFF) end = 0xFFFFFFFF;
    m.low = next;
    // A width that rounds to 0 leaves end below next, so high becomes next - 1. That band is empty
    // and the next band starts at the same place.
    m.high = end < static_cast<double>(next) ? next - 1 : static_cast<int64_t>(end);
    next = m.high + 1;
  }
  // If every band is empty, next is 0 and the range collapses to [0, 0].
  inner.set_Range(32, 0, static_cast<uint32_t>(next > 0 ? next - 1 : 0));
  bounds_Built = true;
}

KrvGen* KrvGenWeightedImpl::choose() {
  if (members.empty()) {
    report_Error("There is no generator in KrvGenWeighted canot gen() value");
    return nullptr;
  }
  if (!bounds_Built) build_Bounds();
  int64_t r = inner.gen();
  for (const Member& m : members) {
    if (m.low <= r && r <= m.high) return m.gen;
  }
  // A draw that falls in no band goes to the last member.
  return members.back().gen;
}

}  // namespace

KrvGenWeighted::KrvGenWeighted() : KrvGen(std::make_shared<KrvGenWeightedImpl>()) {}

KrvGenWeighted::KrvGenWeighted(uint32_t size) : KrvGenWeighted() { init_Size(size); }

void KrvGenWeighted::init_Size(uint32_t size) { impl->init(krv_Gen_Weighted, size, 0, 0xFFFFFFFFu); }

uint32_t KrvGenWeighted::add_Gen_Element(KrvGen* gen, double percent) {
  return impl_As<KrvGenWeightedImpl>().add(gen, percent);
}

uint32_t KrvGenWeighted::get_Gen_Count() const {
  return static_cast<uint32_t>(impl_As<KrvGenWeightedImpl>().members.size());
}

void KrvGenWeighted::clear() { impl_As<KrvGenWeightedImpl>().clear(); }

uint32_t KrvGenWeighted::gen() { return impl->gen(); }

double KrvGenWeighted::gen_Double() { return impl_As<KrvGenWeightedImpl>().gen_Double(); }

// An index past the members returns a default-constructed KrvRange. Otherwise the band is built
// first if stale.
KrvRange KrvGenWeighted::get_Bounds(uint32_t index) const {
  KrvGenWeightedImpl& g = impl_As<KrvGenWeightedImpl>();
  KrvRange range;
  if (index >= g.members.size()) return range;
  const Member& m = g.bounds_Of(index);
  range.from = static_cast<uint32_t>(m.low);
  range.to = static_cast<uint32_t>(m.high);
  return range;
}

void KrvGenWeighted::add_Members(const KrvGen& gen, std::vector<const KrvGen*>& out) {
  if (auto* weighted = dynamic_cast<const KrvGenWeightedImpl*>(&gen.get_Impl()))
    for (const Member& m : weighted->members) out.push_back(m.gen);
}

// A walk over the member graph; each state is looked at once, so shared
// members cost nothing more.
bool krv_Gen_Holds(const KrvGen& gen, const KrvGenImpl& target) {
  // Starts from gen itself, so adding the generator to itself is caught too.
  std::vector<const KrvGen*> pending{&gen};
  std::set<const KrvGenImpl*> seen;
  while (!pending.empty()) {
    const KrvGen* next = pending.back();
    pending.pop_back();
    const KrvGenImpl* state = &next->get_Impl();
    // Identity is by shared state (impl), not by wrapper object, so two KrvGen objects over the
    // same state count as the same generator.
    if (state == &target) return true;
    // A state already visited is skipped, so cycles in the graph cannot loop the walk.
    if (!seen.insert(state).second) continue;
    // Only the call matching next's kind adds anything; both are tried because the kind is not
    // known here.
    KrvGenWeighted::add_Members(*next, pending);
    KrvGenRepeat::add_Members(*next, pending);
  }
  return false;
}
