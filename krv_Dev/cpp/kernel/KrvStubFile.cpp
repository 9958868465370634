#include "KrvStubFile.h"

#include <cstdio>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvPli.h"
#include "KrvSimTime.h"
#include "KrvUtil.h"
#include "krv_Wire.h"

// The description file is read in pieces of this many characters; a longer
// line arrives as several pieces, each handled as a line.
static const size_t desc_Piece = 1023;

static void stub_Error(const std::string& message) {
  krv_Report(KrvMsg::stub_File, {std::string(32, '-') + "\n", "The error is :", message + "\n",
                                 "time is " + get_Sim_Time_Str(), "stop simulation"});
}

void check_Stub_File() {
  handle parameter = acc_handle_object("krv.from_File_Name");
  // A parameter of another kind holds no text address: taking it would read
  // arbitrary memory.
  if (!parameter || acc_fetch_type(parameter) != accParameter ||
      acc_fetch_paramtype(parameter) != accStringParam) {
    krv_Interface_Error("krv.v is wrong , please re create it");
    return;
  }
  const char* text = krv_Text_From_Double(acc_fetch_paramval(parameter));
  if (text && *text) read_Desc_File(text);
}

// Handles one line (or piece) of the description file; returns whether a
// "verilog code:" block is open after it.
static bool desc_Line(const std::string& piece, bool in_Code) {
  if (in_Code) return piece != "end verilog code:";
  if (is_Blank(piece)) return false;
  if (piece == "verilog code:") return true;
  if (get_First_Word(piece) == "wire") {
    auto* wire = new krv_Wire(piece);  // the registry keeps it for the run
    if (!wire->is_Registered()) delete wire;
  }
  return false;
}

void read_Desc_File(const std::string& file_Name) {
  KrvFileResult opened;
  FILE* in = krv_Open_Regular_File(file_Name, opened);
  if (!in && opened.missing()) {
    stub_Error("file " + file_Name + " isn't exists, create basic stub file");
    return;
  }
  if (!in) {
    stub_Error("Failed to open file " + file_Name + ": " + opened.describe());
    return;
  }
  // Piece by piece from the file: memory stays bounded whatever it holds.
  std::string piece;
  bool ended = true;
  bool in_Code = false;
  while (krv_Read_Line_Piece(in, piece, desc_Piece, ended)) in_Code = desc_Line(piece, in_Code);
  std::fclose(in);
}
