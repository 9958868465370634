/*
 * Builds arrays of KrvSig handles, either named by prefix, a run of indexes and suffix, or from a
 * list of names under an optional scope. The construction parameters go into static members, so
 * they always describe the array built last. Indexing checks the bound, and a bad index is
 * reported with every element's name and is given the spare handle.
 */
#include "KrvSigArr.h"

#include <algorithm>

#include "KrvErrorBlock.h"
#include "KrvUtil.h"

uint32_t KrvSigArr::lower_Index = 0;
uint32_t KrvSigArr::upper_Index = 0;
std::string KrvSigArr::name_Prefix;
std::string KrvSigArr::name_Suffix;
std::string KrvSigArr::name_Scope;
std::vector<std::string> KrvSigArr::name_List;

KrvSigArr::KrvSigArr(const std::string& prefix, uint32_t from, uint32_t to, const std::string& suffix) {
  // The bounds may be given in either order.
  lower_Index = std::min(from, to);
  upper_Index = std::max(from, to);
  name_Prefix = prefix;
  name_Suffix = suffix;
  // The count is computed in 64 bits so the full 0 to UINT32_MAX range gives 2^32 instead of
  // wrapping to zero.
  uint64_t n = uint64_t{upper_Index} - lower_Index + 1;
  if (n > INT32_MAX) {
    // The count does not fit: report and stop in order, with nothing built.
    krv_Report(KrvMsg::sig_Arr_Size, {"Error: array size must be >= 0"});
    return;
  }
  make(static_cast<int32_t>(n));
  // Element i is named prefix, then index lower_Index + i, then suffix.
  for (int32_t i = 0; i < count; ++i)
    elements[i].Init(name_Prefix + int_To_Str(static_cast<int32_t>(lower_Index + i)) + name_Suffix);
}

KrvSigArr::KrvSigArr(const std::string& names, const std::string& scope) { Init(split_Str(names, ','), scope); }

KrvSigArr::KrvSigArr(const std::vector<std::string>& names, const std::string& scope) { Init(names, scope); }

KrvSigArr::~KrvSigArr() { delete[] elements; }

void KrvSigArr::Init(const std::vector<std::string>& names, const std::string& scope) {
  name_Scope = scope;
  // A scope gets a trailing dot, so scope top and name a give top.a.
  if (!name_Scope.empty() && name_Scope.back() != '.') name_Scope += '.';
  name_List = names;  // names may be split_Str's shared list
  make(static_cast<int32_t>(name_List.size()));
  for (int32_t i = 0; i < count; ++i) {
    name_List[i] = name_Scope + name_List[i];
    elements[i].Init(name_List[i]);
  }
}

void KrvSigArr::make(int32_t n) {
  // Any elements from an earlier build are freed before the new ones are made.
  delete[] elements;
  elements = nullptr;
  count = n;
  // A count of zero leaves elements null; every index is then reported as out of range.
  if (n > 0) elements = new KrvSig[n];
}

bool KrvSigArr::index_Ok(uint32_t i) const {
  if (i < static_cast<uint32_t>(count)) return true;
  std::vector<std::string> lines = {"\tError ***:Index " + std::to_string(i) +
                                        " is out of range in module KrvSigArr: 0 - " + std::to_string(count - 1),
                                    "signal name for current array are:"};
  // The report lists every element's name to help locate the array.
  for (int32_t k = 0; k < count; ++k) lines.push_back(elements[k].GetName());
  lines.push_back("stop simulation");
  krv_Report(KrvMsg::sig_Arr_Index, lines);
  return false;
}

// After a bad index the caller works on the spare handle instead of any element.
KrvSig& KrvSigArr::operator[](uint32_t i) { return index_Ok(i) ? elements[i] : spare; }

const KrvSig& KrvSigArr::operator[](uint32_t i) const { return index_Ok(i) ? elements[i] : spare; }

const char* KrvSigArr::GetStr(uint32_t i, uint32_t mode) const {
  return index_Ok(i) ? elements[i].GetStr(mode) : "";
}

const char* KrvSigArr::GetStr(uint32_t i, uint32_t lo, uint32_t hi, uint32_t mode) const {
  return index_Ok(i) ? elements[i].GetStr(lo, hi, mode) : "";
}

const char* KrvSigArr::GetLogicStr(uint32_t i) const { return index_Ok(i) ? elements[i].GetLogicStr() : ""; }

const char* KrvSigArr::GetLogicStr(uint32_t i, uint32_t lo, uint32_t hi) const {
  return index_Ok(i) ? elements[i].GetLogicStr(lo, hi) : "";
}
