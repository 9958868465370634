/*
 * A generator that steps through [min, max] by a fixed amount and wraps around inside the range.
 * The public class owns a private impl that set configures through init. reset returns the walk to
 * its start value, and gen returns the current value before advancing it.
 */
#include "KrvGenNextStep.h"

#include <memory>

namespace {

class KrvGenNextStepImpl : public KrvGenImpl {
 public:
  uint32_t gen() override;
  void reset() override { current = start; }
  void set(uint32_t width, uint32_t step_Size, uint32_t from, uint32_t to, uint32_t start_From, bool ascending);

 private:
  uint64_t step = 0;  // below count
  bool up = true;
  uint32_t current = 0;
  uint32_t start = 0;
};

void KrvGenNextStepImpl::set(uint32_t width, uint32_t step_Size, uint32_t from, uint32_t to, uint32_t start_From,
                             bool ascending) {
  init(krv_Gen_Next_Step, width, from, to);
  // A step is reduced modulo the range length. For range 0 to 9, a step of 23 acts as 3, and a
  // step equal to the length gives 0, which repeats one value.
  step = step_Size % count;
  up = ascending;
  bool inside = start_From >= min && start_From <= max;
  // A start outside the range falls back to min when going up and to max when going down.
  start = inside ? start_From : (up ? min : max);
  current = start;
}

// Modulo the range; sums are taken in 64 bits so a range ending at the top
// of the width cannot wrap.
uint32_t KrvGenNextStepImpl::gen() {
  uint32_t value = current;
  if (up) {
    uint64_t next = uint64_t{current} + step;
    // For range 5 to 9, step 3 and current 8: next is 11, above 9, so the value wraps to 5 + (11 -
    // 10) = 6.
    current = static_cast<uint32_t>(next > max ? min + (next - (uint64_t{max} + 1)) : next);
  } else {
    uint64_t above_Min = uint64_t{current} - min;
    // For range 5 to 9, step 3 and current 6: above_Min is 1, below the step, so the value wraps
    // to 10 - 2 = 8.
    current = static_cast<uint32_t>(above_Min >= step ? current - step : uint64_t{max} + 1 - (step - above_Min));
  }
  return value;
}

}  // namespace

KrvGenNextStep::KrvGenNextStep() : KrvGen(std::make_shared<KrvGenNextStepImpl>()) {}

KrvGenNextStep::KrvGenNextStep(uint32_t size, uint32_t step, uint32_t from, uint32_t to, uint32_t startFrom,
                               bool up)
    : KrvGenNextStep() {
  set(size, step, from, to, startFrom, up);
}

void KrvGenNextStep::set(uint32_t size, uint32_t step, uint32_t from, uint32_t to, uint32_t startFrom, bool up) {
  impl_As<KrvGenNextStepImpl>().set(size, step, from, to, startFrom, up);
}
