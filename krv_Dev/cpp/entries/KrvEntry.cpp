/*
 * Provides the bench's lookups into the keyword objects that the entry-file reader fills. Most
 * kinds come in two forms. One returns the registry's Get result directly. The other writes into
 * an out parameter and returns false, after printing an error line, when the exact name and index
 * are absent. The out forms share find_Exact. Kinds held by pointer (bit vectors, signals, lists,
 * covers) copy or re-initialise the caller's object from the stored one. Read_Ext_File runs the
 * reader and reports whether that read added errors or a stop request.
 */
#include "KrvEntry.h"

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvSig.h"
#include "KrvSimTime.h"
#include "ext_Event_Entries.h"
#include "ext_Gen_Entries.h"
#include "ext_Time_Entries.h"
#include "ext_Value_Entries.h"
#include "krv_Ext_Entry_Manager.h"

namespace {

// The exact key's value into out; a miss prints the getter's miss line. The
// line is an error of the run: a bench looks up an optional key only once
// Is_Entry_Exist has found it, so a miss here is a key the bench needs.
template <class E, class T>
bool find_Exact(E& entry, const char* word, T& value, const std::string& name, uint32_t index) {
  // Get is reached only after Is_Exist has found the name at this index.
  if (entry.Is_Exist(name, index)) {
    value = entry.Get(name, index);
    return true;
  }
  krv_Report(KrvMsg::entry_Not_Found,
             {std::string("***ERROR: Get ") + word + ": Value " + krv_Clip_For_Message(name) +
              " Was not found, on time" + get_Sim_Time_Str()});
  return false;
}

template <class E, class T>
bool get_Out(E& entry, const char* word, T& out, const std::string& name, uint32_t index) {
  // The value goes through a value-initialised local, so a miss leaves out untouched: GetInt(x,
  // ...) on a missing key keeps x's old value.
  T value{};
  if (!find_Exact(entry, word, value, name, index)) return false;
  out = value;
  return true;
}

}  // namespace

bool Read_Ext_File(const std::string& file) {
  // Values report their own failures (a signal not in the design) with a
  // stop request: those count too.
  bool stop_Before = krv_Core().stop_Requested;
  // Both the error count and the stop flag are sampled before the read. Success means the count
  // did not grow and no new stop request appeared. A stop already pending before the call does not
  // fail this read.
  uint64_t errors = krv_Ext_Entry_Manager::get_Error_Count();
  krv_Ext_Entry_Manager::start_Read(file);
  bool new_Stop = krv_Core().stop_Requested && !stop_Before;
  return krv_Ext_Entry_Manager::get_Error_Count() == errors && !new_Stop;
}

bool Is_Entry_Exist(const std::string& name, ext_Entry_Kind kind, uint32_t index) {
  // Any kind without a case below reports false.
  switch (kind) {
    case ext_Kind_Generator:
      return ext_Generator_Entry.Is_Exist(name, index);
    case ext_Kind_Coverage:
      return ext_Coverage_Entry.Is_Exist(name, index);
    case ext_Kind_Number:
      return ext_Number_Entry.Is_Exist(name, index);
    case ext_Kind_Bool:
      return ext_Bool_Entry.Is_Exist(name, index);
    case ext_Kind_Bit_Vec:
      return ext_Bit_Vec_Entry.Is_Exist(name, index);
    case ext_Kind_Str:
      return ext_Str_Entry.Is_Exist(name, index);
    case ext_Kind_Sig:
      return ext_Sig_Entry.Is_Exist(name, index);
    case ext_Kind_Event:
      return ext_Event_Entry.Is_Exist(name, index);
    case ext_Kind_Double:
      return ext_Double_Entry.Is_Exist(name, index);
    case ext_Kind_Str_List:
      return ext_Str_List_Entry.Is_Exist(name, index);
    case ext_Kind_Int_List:
      return ext_Int_List_Entry.Is_Exist(name, index);
    default:
      return false;
  }
}

// The plain getters return whatever the registry's Get gives; this file prints no error line for
// them.
KrvGen* GetGenerator(const std::string& name, uint32_t index) { return ext_Generator_Entry.Get(name, index); }
bool GetGenerator(KrvGen*& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Generator_Entry, "GENERATOR", out, name, index);
}

int GetInt(const std::string& name, uint32_t index) { return ext_Number_Entry.Get(name, index); }
bool GetInt(int& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Number_Entry, "Int", out, name, index);
}

bool GetBool(const std::string& name, uint32_t index) { return ext_Bool_Entry.Get(name, index); }
bool GetBool(bool& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Bool_Entry, "Bool", out, name, index);
}

double GetDouble(const std::string& name, uint32_t index) { return ext_Double_Entry.Get(name, index); }
bool GetDouble(double& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Double_Entry, "GetDouble", out, name, index);
}

const std::string& GetStr(const std::string& name, uint32_t index) {
  // The text the entry holds, so a later call leaves it as it is; a missing
  // key gives the one empty text.
  static const std::string none;
  return ext_Str_Entry.Is_Exist(name, index) ? ext_Str_Entry.Last() : none;
}
bool GetStr(std::string& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Str_Entry, "Str", out, name, index);
}

KrvBitVec* GetBitVec(const std::string& name, uint32_t index) { return ext_Bit_Vec_Entry.Get(name, index); }
bool GetBitVec(KrvBitVec& out, const std::string& name, uint32_t index) {
  KrvBitVec* stored = nullptr;
  if (!find_Exact(ext_Bit_Vec_Entry, "BitVec", stored, name, index)) return false;
  // The caller's bit vector is filled through Copy from the stored one, not pointed at it.
  out.Copy(*stored);
  return true;
}

KrvSig* GetSig(const std::string& name, uint32_t index) { return ext_Sig_Entry.Get(name, index); }
bool GetSig(KrvSig*& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Sig_Entry, "Sig", out, name, index);
}
bool GetSig(KrvSig& out, const std::string& name, uint32_t index) {
  KrvSig* stored = nullptr;
  if (!find_Exact(ext_Sig_Entry, "Sig", stored, name, index)) return false;
  // The caller's signal is re-initialised with the stored signal's name rather than assigned from
  // the stored object.
  out.Init(stored->GetName());
  return true;
}

std::vector<std::string>* GetStrList(const std::string& name, uint32_t index) {
  return ext_Str_List_Entry.Get(name, index);
}
bool GetStrList(std::vector<std::string>& out, const std::string& name, uint32_t index) {
  std::vector<std::string>* stored = nullptr;
  if (!find_Exact(ext_Str_List_Entry, "GetStrList", stored, name, index)) return false;
  // Vector assignment copies the elements, so later changes to out do not reach the registry's
  // list.
  out = *stored;
  return true;
}

std::vector<int>* GetIntList(const std::string& name, uint32_t index) {
  return ext_Int_List_Entry.Get(name, index);
}
bool GetIntList(std::vector<int>& out, const std::string& name, uint32_t index) {
  std::vector<int>* stored = nullptr;
  if (!find_Exact(ext_Int_List_Entry, "GetIntList", stored, name, index)) return false;
  out = *stored;
  return true;
}

krv_Clk GetClk(const std::string& name, uint32_t index) { return ext_Make_Clk_Entry.Get(name, index); }
bool GetClk(krv_Clk& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Make_Clk_Entry, "Clk", out, name, index);
}

krv_Jittery_Clk GetJittery_Clk(const std::string& name, uint32_t index) {
  return ext_Make_Jittery_Clk_Entry.Get(name, index);
}
bool GetJittery_Clk(krv_Jittery_Clk& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Make_Jittery_Clk_Entry, "Jittery_Clk", out, name, index);
}

KrvEvent GetEvent(const std::string& name, uint32_t index) { return ext_Event_Entry.Get(name, index); }
bool GetEvent(KrvEvent& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Event_Entry, "Event", out, name, index);
}

KrvCoverCrossAuto* GetCoverage(const std::string& name, uint32_t index) {
  return ext_Coverage_Entry.Get(name, index);
}
KrvCoverCrossAuto* GetCoverage(const char* name, uint32_t index) {
  // A null pointer becomes an empty name, because building a std::string from a null pointer is
  // undefined.
  return GetCoverage(std::string(name ? name : ""), index);
}
bool GetCoverage(KrvCoverCrossAuto*& out, const std::string& name, uint32_t index) {
  return get_Out(ext_Coverage_Entry, "Coverage", out, name, index);
}
bool GetCoverage(KrvCoverCrossAuto& out, const std::string& name, uint32_t index) {
  KrvCoverCrossAuto* stored = nullptr;
  if (!find_Exact(ext_Coverage_Entry, "Coverage", stored, name, index)) return false;
  // The result is assign_From's own flag, so a cover that is found but cannot be assigned still
  // returns false.
  return out.assign_From(*stored);
}
