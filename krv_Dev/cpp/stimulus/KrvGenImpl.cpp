/*
 * Holds the setup and drawing shared by the range-based generators. init puts the bounds in order,
 * clamps them to the width, reports inconsistent input and computes the count of values that draws
 * are taken over. draw_In_Range maps one random word into that count, and report_Error sends a
 * report carrying the size, type and simulation time.
 */
#include "KrvGenImpl.h"

#include <string>

#include "KrvErrorBlock.h"
#include "KrvRandom.h"
#include "KrvSimTime.h"

void KrvGenImpl::init(uint32_t type_Code, uint32_t width, uint32_t a, uint32_t b) {
  uint32_t lo = a < b ? a : b;
  uint32_t hi = a < b ? b : a;
  not_Initialised = false;
  size = width;
  uint32_t top = krv_Gen_Top(width);
  // A hi above the width's top is lowered to it, and lo keeps its value until the check below.
  max = hi < top ? hi : top;
  min = lo;
  type = type_Code;
  // The user type stores its values but skips the checks and the count.
  if (type == krv_Gen_User) return;
  if (size > 32) report_Error("size of this type should be  in range : 0:32 ");
  if (min > top) {
    report_Error("contradiction : min value " + std::to_string(min) + " great then max value " +
                 std::to_string(top) + " ability for " + std::to_string(size) + " bit");
    // Held at the width's top, so every draw stays within the width.
    min = max;
  }
  // The count is taken in 64 bits: a range of 0 to 0xFFFFFFFF has 2^32 values, which would wrap to
  // 0 in 32 bits.
  count = uint64_t{max} - min + 1;
}

uint32_t KrvGenImpl::draw_In_Range() const {
  uint32_t word = krv_Random().next_Word();
  if (count >= full_Count) return word;
  // For min 10, max 12 and a word of 7, count is 3, so the result is 10 + 7 % 3 = 11.
  return min + static_cast<uint32_t>(word % count);
}

void KrvGenImpl::report_Error(const std::string& message) const {
  krv_Report(KrvMsg::gen, {"The error is :", message, "parameter of this generation type are :",
                           "size is " + std::to_string(size), "type is " + std::to_string(type),
                           "time is :" + get_Sim_Time_Str(), "making stop simulation"});
}
