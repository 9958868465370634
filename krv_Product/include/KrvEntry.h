// Configuration access: reading the entry file and fetching its entries by
// name, or by name and index (the entry "NAME.3" is NAME with index 3).
//
// Each getter has two forms. The value form falls back from the indexed
// entry to the one without index; a miss is reported, requests the stop and
// gives the type's default value. The out form takes the exact key only; a
// miss prints one "***ERROR: Get " line, which counts as an error of the run,
// leaves out unchanged and gives false, and nothing stops. An optional key is
// looked up only once Is_Entry_Exist has found it: its absence prints nothing.
#ifndef KRV_ENTRY_H
#define KRV_ENTRY_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvEvent.h"
#include "krv_Clk.h"

class KrvBitVec;
class KrvCoverCrossAuto;
class KrvGen;
class KrvSig;

enum ext_Entry_Kind : uint32_t {
  ext_Kind_Generator = 0,
  ext_Kind_Coverage = 1,
  ext_Kind_Number = 2,
  ext_Kind_Bool = 3,
  ext_Kind_Bit_Vec = 4,
  ext_Kind_Str = 5,
  ext_Kind_Sig = 6,
  ext_Kind_Event = 7,
  ext_Kind_Double = 8,
  ext_Kind_Str_List = 9,
  ext_Kind_Int_List = 10,
};

// Reads the entry file and the files it includes. Every bad line is
// reported and requests the stop; false when any error was reported.
bool Read_Ext_File(const std::string& file);
// The exact key, without falling back; false for an unknown kind.
bool Is_Entry_Exist(const std::string& name, ext_Entry_Kind kind, uint32_t index = 0xFFFFFFFFu);

// Any generator, whatever keyword declared it.
KrvGen* GetGenerator(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetGenerator(KrvGen*& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

int GetInt(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetInt(int& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

bool GetBool(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetBool(bool& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

double GetDouble(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetDouble(double& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

// One static text, refilled by each call that finds its key; a miss is
// silent and returns the text of the last call that found one.
const std::string& GetStr(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetStr(std::string& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

// Pointers returned by the value forms point into the registry and stay
// valid for the run; the caller does not free them.
KrvBitVec* GetBitVec(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetBitVec(KrvBitVec& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

KrvSig* GetSig(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetSig(KrvSig*& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);
// out is initialised with the stored handle's name.
bool GetSig(KrvSig& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

std::vector<std::string>* GetStrList(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetStrList(std::vector<std::string>& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

std::vector<int>* GetIntList(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetIntList(std::vector<int>& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

// Copies of the clocks that "MAKE_CLK:" lines started; a copy
// shares the running clock's signal and procedure.
krv_Clk GetClk(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetClk(krv_Clk& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);
krv_Jittery_Clk GetJittery_Clk(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetJittery_Clk(krv_Jittery_Clk& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

// Copies of the triggers that "KRV_EVENT:" lines made.
KrvEvent GetEvent(const std::string& name, uint32_t index = 0xFFFFFFFFu);
bool GetEvent(KrvEvent& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

// The covers that "KRV_COVERAGE:" lines started; they belong to the run.
KrvCoverCrossAuto* GetCoverage(const std::string& name, uint32_t index = 0xFFFFFFFFu);
KrvCoverCrossAuto* GetCoverage(const char* name, uint32_t index = 0xFFFFFFFFu);
bool GetCoverage(KrvCoverCrossAuto*& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);
// out becomes a second handle of the stored cover (KrvCoverCrossAuto::
// assign_From): either handle may be destroyed first without stopping the
// other's counts. A started out is refused with an error.
bool GetCoverage(KrvCoverCrossAuto& out, const std::string& name, uint32_t index = 0xFFFFFFFFu);

#endif
