// Double-valued generators. gen_Double does the work; gen is the double
// truncated toward zero to 64 bits, of which the low 32 bits are returned
// (NaN gives 0, values beyond 64 bits saturate). Their state is held in the
// handle, so copies draw independently.
#ifndef KRV_GEN_D_H
#define KRV_GEN_D_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KrvGen.h"

class KrvGenD : public KrvGen {
 public:
  uint32_t gen() override;
  double gen_Double() override = 0;
};

class KrvGenConstD : public KrvGenD {
 public:
  explicit KrvGenConstD(double v) : value(v) {}
  double gen_Double() override { return value; }

 private:
  double value;
};

// Draws from [min, max).
class KrvGenInRangeD : public KrvGenD {
 public:
  KrvGenInRangeD() = default;
  KrvGenInRangeD(double a, double b) { set_Range(a, b); }
  void set_Range(double a, double b);
  double gen_Double() override;

 private:
  double min = 0;
  double max = 0;
  double span = 0;
};

// Uniform by length over ranges given in ascending, non-overlapping order;
// a one-number range has no length and is never drawn.
class KrvGenInRangeListD : public KrvGenD {
 public:
  using Pair = std::pair<double, double>;  // {low, high}

  KrvGenInRangeListD() = default;
  explicit KrvGenInRangeListD(const std::string& text) { set_Ranges(text); }
  // Items split at ',', each "a" or "a-b"; a bad item is reported and ends the set-up.
  void set_Ranges(const std::string& text);
  void set_Ranges(const Pair* pairs, uint32_t n);
  void set_Ranges(const std::vector<Pair>& pairs);
  double gen_Double() override;

 private:
  void sum_Lengths();

  std::vector<Pair> ranges;
  std::vector<double> gaps;
  double total = 0;
};

// A fixed step through [min, max] with wrap.
class KrvGenNextStepD : public KrvGenD {
 public:
  KrvGenNextStepD() = default;
  KrvGenNextStepD(double a, double b, double step, double startFrom, bool up) { set(a, b, step, startFrom, up); }
  void set(double a, double b, double step, double startFrom, bool up);
  double gen_Double() override;
  void reset() override { current = start; }

 private:
  double min = 0;
  double max = 0;
  double step = 0;
  double current = 0;
  double start = 0;
  bool up = true;
  bool initialised = false;
};

// A fixed sequence, repeated.
class KrvGenSeqD : public KrvGenD {
 public:
  KrvGenSeqD() = default;
  explicit KrvGenSeqD(const std::string& text) { set(text); }
  // Items split at ','; the first that is not a floating number is reported
  // and nothing changes.
  void set(const std::string& text);
  void set(const std::vector<double>& values);
  double gen_Double() override;

 private:
  std::vector<double> sequence;
  bool initialised = false;
  size_t position = 0;
};

#endif
