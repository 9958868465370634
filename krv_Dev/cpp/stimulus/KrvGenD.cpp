/*
 * Generators of doubles. KrvGenD::gen truncates gen_Double toward zero into 64 bits and keeps the
 * low 32. InRangeD scales one uniform draw over its span. InRangeListD lays its ranges end to end
 * and shifts the point past the gaps. NextStepD walks by a fixed step and wraps within its bounds.
 * SeqD cycles through a stored list.
 */
#include "KrvGenD.h"

#include <cmath>
#include <string>
#include <vector>

#include "KrvErrorBlock.h"
#include "KrvRandom.h"
#include "KrvUtil.h"

namespace {

// Toward zero; NaN gives 0 and values beyond 64 bits saturate, so the
// conversion is always defined.
int64_t to_Int64(double value) {
  // -2^63 is exactly representable, so the strict test below still lets -2^63 itself convert.
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (std::isnan(value)) return 0;
  if (value >= limit) return INT64_MAX;
  if (value < -limit) return INT64_MIN;
  return static_cast<int64_t>(value);
}

}  // namespace

// Traces: -1.7 becomes -1 and then 0xFFFFFFFF; 4294967296.5 becomes 4294967296 and then 0.
uint32_t KrvGenD::gen() { return static_cast<uint32_t>(static_cast<uint64_t>(to_Int64(gen_Double()))); }

void KrvGenInRangeD::set_Range(double a, double b) {
  // The bounds are put in order so that span is never negative.
  min = a < b ? a : b;
  max = a < b ? b : a;
  span = max - min;
}

double KrvGenInRangeD::gen_Double() { return min + krv_Random().next_Double() * span; }

// Commas separate the items, and a '-' turns into a blank, so "1-3,5" gives (1,3) and (5,5). A
// minus sign is therefore read as a separator, and a bound cannot be written negative in text.
void KrvGenInRangeListD::set_Ranges(const std::string& text) {
  ranges.clear();
  std::vector<std::string> items = split_Str(text, ',');
  for (const std::string& raw : items) {
    std::string item = replace_Char(raw, '-', ' ');
    std::vector<std::string> numbers = split_Str(item, ' ');
    // Parsing stops at the first bad item, and any items after it are dropped.
    if (numbers.empty() || numbers.size() > 2) {
      // The ranges read so far stay usable.
      sum_Lengths();
      krv_Report(KrvMsg::gen_D,
                 {"pair " + item + " isn't valid. range must be 1 number or 2 only . str init is: " + text});
      return;
    }
    double low = str_To_Double(numbers[0]);
    double high = numbers.size() == 2 ? str_To_Double(numbers[1]) : low;
    ranges.emplace_back(low, high);
  }
  sum_Lengths();
}

void KrvGenInRangeListD::set_Ranges(const Pair* pairs, uint32_t n) {
  std::vector<Pair> copy;
  // A null pointer yields an empty list whatever n is.
  for (uint32_t i = 0; pairs && i < n; ++i) copy.push_back(pairs[i]);
  ranges.swap(copy);
  sum_Lengths();
}

void KrvGenInRangeListD::set_Ranges(const std::vector<Pair>& pairs) {
  set_Ranges(pairs.data(), static_cast<uint32_t>(pairs.size()));
}

// gaps[0] is the first low, and each later gap is the distance from the previous high. For
// (1,3),(5,6), total is 3 and the gaps are 1 and 2. The ranges are taken in the order given, with
// no sorting.
void KrvGenInRangeListD::sum_Lengths() {
  total = 0;
  gaps.clear();
  for (size_t i = 0; i < ranges.size(); ++i) {
    total += ranges[i].second - ranges[i].first;
    gaps.push_back(i == 0 ? ranges[0].first : ranges[i].first - ranges[i - 1].second);
  }
}

// A point along the ranges laid end to end, then shifted past the gaps.
double KrvGenInRangeListD::gen_Double() {
  // Trace for (1,3),(5,6): a draw of 2.5 shifts to 3.5, which lies outside [1,3], then to 5.5,
  // which lies in [5,6]. A draw of 1.2 shifts to 2.2, inside the first range.
  double r = krv_Random().next_Double() * total;
  for (size_t i = 0; i < ranges.size(); ++i) {
    r += gaps[i];
    if (ranges[i].first <= r && r <= ranges[i].second) return r;
  }
  // When no range holds the shifted point, the last shifted value is returned without a check.
  return r;
}

void KrvGenNextStepD::set(double a, double b, double step_Size, double startFrom, bool ascending) {
  min = a < b ? a : b;
  max = a < b ? b : a;
  step = step_Size;
  up = ascending;
  start = current = startFrom;
  initialised = true;
  // An out-of-range start is only reported; it stays as the first value.
  if (!(startFrom >= min && startFrom <= max)) krv_Report(KrvMsg::gen_D, {"m_StartFrom is out of range"});
}

// An excess over max of at most a millionth of the step is rounding: the
// value stays, so max itself is reached.
double KrvGenNextStepD::gen_Double() {
  double value = current;
  if (up) {
    current += step;
    // For bounds 0 to 1, step 0.3 and current 0.9: the next value is 1.2, whose excess 0.2 wraps
    // it to 0.2.
    if (current - max > step / 1000000) current = min + (current - max);
  } else {
    current -= step;
    // Going down, only a value strictly below min wraps, so min itself is given. For example, 0.1
    // - 0.3 from bounds 0 to 1 wraps to 0.8.
    if (current < min) current = max - (min - current);
  }
  return value;
}

void KrvGenSeqD::set(const std::string& text) {
  std::vector<std::string> items = split_Str(text, ',');
  for (size_t i = 0; i < items.size(); ++i) {
    // Every item is checked before anything is stored, so one bad item leaves the earlier sequence
    // in place.
    if (!is_Float_Str(items[i])) {
      krv_Report(KrvMsg::gen_D, {" Param " + std::to_string(i) + " " + items[i] + " Is not double format"});
      return;
    }
  }
  std::vector<double> values;
  for (const std::string& item : items) values.push_back(str_To_Double(item));
  set(values);
}

// An empty sequence leaves the generator not initialised: it has nothing to give.
void KrvGenSeqD::set(const std::vector<double>& values) {
  sequence = values;
  position = 0;
  initialised = !sequence.empty();
}

double KrvGenSeqD::gen_Double() {
  if (!initialised) {
    krv_Report(KrvMsg::gen_D, {"KrvGenSeqD object not initial please init it"});
    return 0.0;
  }
  double value = sequence[position];
  // After the last value, the position returns to 0.
  position = position + 1 == sequence.size() ? 0 : position + 1;
  return value;
}
