// The design hierarchy as text: each module with its location, then its nets and registers.
#include <sstream>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvPli.h"
#include "KrvSig.h"

namespace {
// A null name or file name becomes empty text, so no string is ever built from a null pointer.
std::string text_Of(const char* s) { return s ? s : ""; }

// Gives "@file" followed directly by the file name, then "@line " and the number.
std::string location_Of(handle object) {
  s_location loc{};
  acc_fetch_location(&loc, object);
  return "@file" + text_Of(loc.filename) + "@line " + std::to_string(loc.line_no);
}

// Lists the nets and registers of the module; the zero ends the type list. Each gets one line:
// full name, "@wire" or "@reg", a "[msb:lsb]" range only when its size is 2 or more, then a tab
// and its location. An 8-bit reg might give "top.r@reg[7:0]\tfile@...".
void print_Objects(std::ostream& out, handle module) {
  PLI_INT32 types[] = {accNet, accReg, 0};
  for (handle h = acc_next(types, module, nullptr); h; h = acc_next(types, module, h)) {
    std::string line = text_Of(acc_fetch_fullname(h)) + "@" + (acc_fetch_type(h) == accNet ? "wire" : "reg");
    if (acc_fetch_size(h) >= 2) {
      PLI_INT32 msb = 0, lsb = 0;
      acc_fetch_range(h, &msb, &lsb);
      line += "[" + std::to_string(msb) + ":" + std::to_string(lsb) + "]";
    }
    s_location loc{};
    acc_fetch_location(&loc, h);
    out << line << "\tfile@" << text_Of(loc.filename) << "@line " << loc.line_no << "\n";
  }
}

// Prints the module's header, then its objects, then its children depth first. A top module gets a
// "$name:def @<top>" line; any other module gets its instance line with its parent's location, or
// its own when it has no parent.
void print_Module(std::ostream& out, handle module, bool top) {
  std::string full = text_Of(acc_fetch_fullname(module));
  std::string def = text_Of(acc_fetch_defname(module));
  out << "\n";
  out << "$$" << def << ":verilog.module  " << location_Of(module) << "\n";
  if (top) {
    out << "$" << full << ":" << def << " @<top>\n";
  } else {
    handle parent = acc_handle_parent(module);
    out << full << "\t<instance of " << def << "> " << location_Of(parent ? parent : module) << "\n";
  }
  print_Objects(out, module);
  for (handle child = acc_next_child(module, nullptr); child; child = acc_next_child(module, child))
    print_Module(out, child, false);
}
}  // namespace

// A null parent makes acc_next_child walk the top modules. The whole text is built in memory
// before a single write, and a failed write is reported with the file name and the reason.
void print_Hdl_Hierarchy(const std::string& file_Name) {
  std::ostringstream out;
  for (handle top = acc_next_child(nullptr, nullptr); top; top = acc_next_child(nullptr, top))
    print_Module(out, top, true);
  const std::string text = out.str();
  // Whole or not at all: a run killed while it writes leaves the old dump.
  const KrvFileResult written = krv_Write_Whole_Output(file_Name, text);
  if (written.ok()) return;
  krv_Report(KrvMsg::hierarchy_Write,
             {"Error ***: can't write the design hierarchy to " + file_Name + ": " + written.describe()});
}
