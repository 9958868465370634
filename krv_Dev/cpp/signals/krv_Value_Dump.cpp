#include "krv_Value_Dump.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvPli.h"
#include "KrvSigImpl.h"
#include "KrvUtil.h"

namespace {
void reset_Value_Dump() {
  delete krv_Core().value_Dump;
  krv_Core().value_Dump = nullptr;
}
}  // namespace

krv_Value_Dump& krv_Value_Dump::get() {
  krv_Core_Globals& g = krv_Core();
  if (!g.value_Dump) {
    g.value_Dump = new krv_Value_Dump;
    krv_Register_Reset(KrvLayer::signals, &reset_Value_Dump);
  }
  return *g.value_Dump;
}

krv_Value_Dump::~krv_Value_Dump() {
  if (file >= 0) ::close(file);
  for (KrvSigImpl* record : own_Records) delete record;
}

bool krv_Value_Dump::open_File() {
  if (open_Tried) return file >= 0;
  open_Tried = true;
  KrvFileResult result;
  file = krv_Open_Output(file_Name, KrvOutMode::truncate, result);
  if (file < 0) {
    krv_Report(KrvMsg::value_Dump_Open, {"$krv_Cover: could not open " + file_Name +
                                         " for writing: " + result.describe() + ", no value will be dumped \n"});
    return false;
  }
  fill.assign(name_Column, ' ');
  std::cout << "The arr " << fill << std::endl;
  return write_Text("// " + file_Name + "  is a cover file it generated automaticly  at: " + get_Date_Str() +
                    "\n\n" + "FULL_NAME                    VALUE \n" + "---------                    ----- \n");
}

// Each text goes out whole at once, so the file is whole whenever the run
// ends, however it ends; the part of a text that a full disk or the file-size
// limit cut is taken back.
bool krv_Value_Dump::write_Text(const std::string& text) {
  if (file < 0) return false;
  const off_t before = lseek(file, 0, SEEK_CUR);
  if (krv_Write_All(file, text.data(), text.size())) return true;
  const std::string message = "Error ***: can't write " + file_Name + ": " + std::strerror(errno);
  if (before >= 0) {
    [[maybe_unused]] int cut = ftruncate(file, before);  // a device cannot be cut, and needs not be
  }
  krv_Report(KrvMsg::value_Dump_Write, {message});
  ::close(file);
  file = -1;
  return false;
}

KrvSigArr* krv_Value_Dump::add_Group(const std::vector<std::string>& names) {
  if (last_Group + 1 >= max_Groups) return nullptr;
  KrvSigArr& group = groups[++last_Group];
  group.Init(names, "");
  if (!krv_Core().registry)
    for (int32_t i = 0; i < group.getSize(); ++i) own_Records.push_back(group[static_cast<uint32_t>(i)].GetImpl());
  return &group;
}

bool krv_Value_Dump::owns(const void* group) const {
  for (int32_t i = 0; i <= last_Group; ++i)
    if (group == &groups[i]) return true;
  return false;
}

void krv_Value_Dump::dump(KrvSigArr& group, uint64_t time) {
  if (file < 0 || group.getSize() == 0) return;
  std::ostringstream out;
  if (!time_Written || time != last_Time) {
    out << "\nTIME:   " << time << "\n----\n";
    last_Time = time;
    time_Written = true;
  }
  for (int32_t i = 0; i < group.getSize(); ++i) write_Signal(out, group[static_cast<uint32_t>(i)]);
  write_Text(out.str());
}

// The value is fetched afresh: the task runs in the design's own time, where a
// signal handle's once-per-step read could be from an earlier time, and a read
// through the handle would in turn hand the bench's next step a value older
// than the step itself.
void krv_Value_Dump::write_Signal(std::ostream& out, KrvSig& sig) {
  const std::string name = sig.GetName();
  out << name << "  ";
  if (name.size() < name_Column) out << fill.substr(0, name_Column - name.size());
  KrvSigImpl* record = sig.GetImpl();
  if (!record || !record->is_Bound() || record->get_Width() == 0) {
    out << "0\n";  // the binding already reported the missing signal
    return;
  }
  const uint32_t width = record->get_Width();
  read_Words.assign((width + 31) / 32, s_acc_vecval{0, 0});
  s_acc_value buffer{};
  buffer.format = accVectorVal;
  buffer.value.vector = read_Words.data();
  acc_fetch_value(record->get_Read_Handle(), "%%", &buffer);
  KrvBitVec value(0, width);
  // The 2-state view of a signal: z reads 1, x reads 0.
  for (uint32_t w = 0; w < read_Words.size(); ++w)
    value.SetWord(w, static_cast<uint32_t>(read_Words[w].aval ^ read_Words[w].bval));
  out << value << "\n";
}
