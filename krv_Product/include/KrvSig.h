// A test bench's handle on one object of the design (a net, a register or a
// named event) given by its hierarchical name. All handles of one name share
// one signal record: reads fetch the simulator's value at most once per time
// step, writes are composed in the record and reach the design once, at the
// end of the step.
#ifndef KRV_SIG_H
#define KRV_SIG_H

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "KrvBitVec.h"
#include "KrvEventHandle.h"

class KrvSigImpl;
class krv_User_Cb;
class KrvSigBitRef;
class KrvSigRangeRef;
class KrvSigValue;
class KrvSigFormat;

// Views of a signal's value.
enum KrvLogicMode : uint32_t { x_Logic = 0, z_Logic = 1, val_Logic = 2 };

class KrvSig final : public KrvEventHandle {
 public:
  KrvSig() = default;
  // name + decimal index + suffix; index -1 names the signal by name alone.
  explicit KrvSig(const std::string& name, int index = -1, const std::string& suffix = "");
  KrvSig(const KrvSig& other);
  ~KrvSig() = default;

  void Init(const std::string& name);
  bool IsInit() const { return record != nullptr; }
  std::string GetName() const { return name; }
  static bool IsExist(const std::string& name);
  krv_Cb* GetCb() override;
  KrvSigImpl* GetImpl() const { return record; }

  // Reads: the record's vector holding the view (the next read overwrites it).
  KrvBitVec& GetValue(uint32_t mode = val_Logic) const;
  uint32_t GetUint() const;
  uint64_t ToUint64() const;
  uint32_t GetSize() const;
  // One character per bit, most significant first: '0', '1', 'X' or 'Z'.
  // The texts of GetLogicStr and GetStr live in this handle until its next
  // such call: another handle's calls leave them alone.
  const char* GetLogicStr() const;
  const char* GetLogicStr(uint32_t lo, uint32_t hi) const;
  // Text of the 2-state value: 0 decimal, 1 binary, 2 hexadecimal. Bits lo..hi
  // count as the signal is declared; hi past the signal gives a note, no stop.
  const char* GetStr(uint32_t mode) const;
  const char* GetStr(uint32_t lo, uint32_t hi, uint32_t mode) const;
  // Binary (1) or hexadecimal (2) digits; bits lo..hi count from the
  // right-hand end whatever the declaration; hi past the signal gives a note.
  std::string ToString(int mode) const;
  std::string ToString(uint32_t lo, uint32_t hi, int mode) const;

  // Proxies (KrvSigRef.h): a bit, a slice, a view in a KrvLogicMode, a print
  // format. Index vectors count with their first word.
  KrvSigBitRef& operator[](uint32_t i);
  KrvSigBitRef& operator[](const KrvBitVec& i);
  KrvSigRangeRef& operator()(uint32_t a, uint32_t b);
  KrvSigRangeRef& operator()(const KrvBitVec& a, const KrvBitVec& b);
  KrvSigValue& Value(uint32_t mode);
  KrvSigFormat& Format(uint32_t print_Mode);

  // Whole writes: the value fitted to the signal's width.
  KrvBitVec& operator=(const KrvBitVec& value);
  KrvBitVec& operator=(uint32_t value);
  KrvBitVec& operator=(const KrvSig& other);
  // Decimal, or "0x"/"0X" hexadecimal text (KrvBitVec's text forms); a bad
  // character is reported and reads as 0. Any char pointer, and not the
  // literal 0, which stays a number.
  template <class C, class = std::enable_if_t<std::is_same_v<C, char>>>
  KrvBitVec& operator=(const C* text) {
    return assign_Text(text);
  }
  KrvBitVec& operator=(const std::string& text) { return assign_Text(text.c_str()); }
  KrvSig& Assign(uint32_t value);
  KrvSig& Assign(const KrvBitVec& value);
  KrvSig& Assign(const KrvSig& other);
  // Forced at the step's write phase, at the value written in the step (or the present one).
  void Force();
  // Released at once.
  void Release();

#define KRV_SIG_BINARY(op)                          \
  KrvBitVec& operator op(const KrvBitVec& b) const; \
  KrvBitVec& operator op(uint32_t b) const;         \
  KrvBitVec& operator op(const KrvSig& b) const;
  KRV_SIG_BINARY(|)
  KRV_SIG_BINARY(&)
  KRV_SIG_BINARY(^)
  KRV_SIG_BINARY(+)
  KRV_SIG_BINARY(-)
  KRV_SIG_BINARY(*)
  KRV_SIG_BINARY(/)
  KRV_SIG_BINARY(%)
  KRV_SIG_BINARY(>>)
  KRV_SIG_BINARY(<<)
#undef KRV_SIG_BINARY

#define KRV_SIG_COMPOUND(op)                  \
  KrvBitVec& operator op(const KrvBitVec& b); \
  KrvBitVec& operator op(uint32_t b);         \
  KrvBitVec& operator op(const KrvSig& b);
  KRV_SIG_COMPOUND(|=)
  KRV_SIG_COMPOUND(&=)
  KRV_SIG_COMPOUND(^=)
  KRV_SIG_COMPOUND(+=)
  KRV_SIG_COMPOUND(-=)
  KRV_SIG_COMPOUND(*=)
  KRV_SIG_COMPOUND(/=)
  KRV_SIG_COMPOUND(%=)
  KRV_SIG_COMPOUND(>>=)
  KRV_SIG_COMPOUND(<<=)
#undef KRV_SIG_COMPOUND

#define KRV_SIG_COMPARE(op)                   \
  bool operator op(const KrvBitVec& b) const; \
  bool operator op(uint32_t b) const;         \
  bool operator op(const KrvSig& b) const;
  KRV_SIG_COMPARE(==)
  KRV_SIG_COMPARE(!=)
  KRV_SIG_COMPARE(>)
  KRV_SIG_COMPARE(>=)
  KRV_SIG_COMPARE(<)
  KRV_SIG_COMPARE(<=)
#undef KRV_SIG_COMPARE

  KrvBitVec& operator~() const;

 private:
  // The record, or null after reporting a handle that names no signal.
  KrvSigImpl* checked() const;
  KrvBitVec& write_Whole();
  KrvBitVec& assign_Text(const char* text);

  bool init_Flag = false;
  std::string name;
  KrvSigImpl* record = nullptr;
  mutable std::string text;  // the last GetStr or GetLogicStr, not copied
};

// Number on the left: the bit vector's forms on the signal's 2-state value.
#define KRV_SIG_LEFT(op)                               \
  KrvBitVec& operator op(uint32_t a, const KrvSig& s); \
  uint32_t& operator op##=(uint32_t& a, const KrvSig& s);
KRV_SIG_LEFT(|)
KRV_SIG_LEFT(&)
KRV_SIG_LEFT(^)
KRV_SIG_LEFT(+)
KRV_SIG_LEFT(-)
KRV_SIG_LEFT(*)
KRV_SIG_LEFT(/)
KRV_SIG_LEFT(%)
KRV_SIG_LEFT(>>)
KRV_SIG_LEFT(<<)
#undef KRV_SIG_LEFT

// The 2-state value in decimal.
std::ostream& operator<<(std::ostream& out, const KrvSig& s);

bool operator==(uint32_t a, const KrvSig& s);
bool operator!=(uint32_t a, const KrvSig& s);
bool operator>(uint32_t a, const KrvSig& s);
bool operator>=(uint32_t a, const KrvSig& s);
bool operator<(uint32_t a, const KrvSig& s);
bool operator<=(uint32_t a, const KrvSig& s);

// A test bench's own event: its value() is compared with the last one when a
// sensitivity signal changes, every n ticks, or when it is triggered.
class KrvUserEvent : public KrvEventHandle {
 public:
  KrvUserEvent();
  explicit KrvUserEvent(const std::string& signal_Name);
  explicit KrvUserEvent(const std::vector<std::string>& signal_Names);

  krv_Cb* GetCb() override;
  virtual uint32_t value() = 0;

  void set_Sensitivity(const std::string& signal_Name);
  void set_Sensitivity(const std::vector<std::string>& signal_Names);
  void set_Name(const std::string& n);
  std::string get_Name() const;
  void trigger();
  void check_At_Every_Delay(uint32_t delay);

 protected:
  ~KrvUserEvent() = default;

 private:
  krv_User_Cb* source;
};

int32_t krv_Get_Time_Unit();
int32_t krv_Get_Time_Precision();
// Writes the design hierarchy (modules, their nets and registers) into the file.
void print_Hdl_Hierarchy(const std::string& file_Name);

#include "KrvSigRef.h"

#endif
