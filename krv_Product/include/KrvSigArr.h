// An array of signal handles built in one step from a naming pattern: a
// prefix, an index range and a suffix (bus_ 0..7 _q gives bus_0_q ..
// bus_7_q), or a list of names under a common scope.
#ifndef KRV_SIG_ARR_H
#define KRV_SIG_ARR_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvSig.h"

class KrvSigArr {
 public:
  KrvSigArr() = default;
  // Handles prefix + k + suffix for k from min(from, to) to max(from, to). A
  // range of 2^31 indices or more is reported and gives an empty array.
  KrvSigArr(const std::string& prefix, uint32_t from, uint32_t to, const std::string& suffix);
  // names: comma-separated. The scope gets a '.' when it lacks one.
  KrvSigArr(const std::string& names, const std::string& scope);
  KrvSigArr(const std::vector<std::string>& names, const std::string& scope);
  ~KrvSigArr();
  KrvSigArr(const KrvSigArr&) = delete;
  KrvSigArr& operator=(const KrvSigArr&) = delete;

  // Replaces the handles by scope + name for each name.
  void Init(const std::vector<std::string>& names, const std::string& scope);

  int32_t getSize() const { return count; }
  // Index at or above the size: reported, and a handle that names no signal.
  KrvSig& operator[](uint32_t i);
  const KrvSig& operator[](uint32_t i) const;

  // KrvSig::GetStr and GetLogicStr of handle i; a bad index gives "".
  const char* GetStr(uint32_t i, uint32_t mode) const;
  const char* GetStr(uint32_t i, uint32_t lo, uint32_t hi, uint32_t mode) const;
  const char* GetLogicStr(uint32_t i) const;
  const char* GetLogicStr(uint32_t i, uint32_t lo, uint32_t hi) const;

 private:
  void make(int32_t n);
  bool index_Ok(uint32_t i) const;

  KrvSig* elements = nullptr;
  int32_t count = 0;
  KrvSig spare;  // what a bad index gets: it reaches no signal

  // The parameters of the array being built, overwritten by the next one.
  static uint32_t lower_Index;
  static uint32_t upper_Index;
  static std::string name_Prefix;
  static std::string name_Suffix;
  static std::string name_Scope;
  static std::vector<std::string> name_List;
};

#endif
