/*
 * Gives each KrvMsg a fixed kind (a severity, two flags, an optional banner and an output channel)
 * and sends a report's lines through that channel. krv_Report finds the kind by using the
 * message's value as an index into the kinds table. It writes the banner when there is one, then
 * each line, then, as the kind's flags say, counts an error in the core globals and asks
 * KrvConfig::do_Stop for a stop. The channels lead to krv_Print (console and log), the simulator's
 * tf_error, standard output, standard error, or an unterminated write to console and log.
 */
#include "KrvErrorBlock.h"

#include <iostream>

#include "KrvConfig.h"
#include "KrvPli.h"

namespace {

using S = KrvSeverity;
using C = KrvChannel;

// In the order of KrvMsg.
const KrvMsgKind kinds[] = {
    // bit vectors
    {S::error, true, true, "Error ***: At KrvBitVec object: ", C::console_And_Log},  // bit_Vec
    {S::error, true, true,
     "Error ***: at KrvBitVec object at assign string as a value: ", C::console_And_Log},  // bit_Vec_String
    {S::error, true, true, "Error ***: at KrvBitVecIter object", C::console_And_Log},      // bit_Vec_Iter
    {S::error, true, true, "Error ***: at KrvBitVecCollect object", C::console_And_Log},   // bit_Vec_Collect
    {S::warning, false, false, "", C::continued},                                          // bit_Vec_Collect_Late
    {S::error, true, true, "Error ***: at KrvBitVecArr object: ", C::console_And_Log},     // bit_Vec_Arr
    {S::warning, false, false, "", C::console_And_Log},                                    // bit_Vec_Size_Locked
    {S::warning, false, false, "", C::console_And_Log},                                    // reverse_Bits_Size
    // signals and memories
    {S::error, true, true, "Error ***: at KrvSig object: ", C::console_And_Log},    // sig
    {S::error, true, true, "", C::console_And_Log},                                 // sig_Not_Init
    {S::error, true, true, "", C::console_And_Log},                                 // sig_Arr_Size
    {S::error, true, true, "", C::console_And_Log},                                 // sig_Arr_Index
    {S::error, true, true, "Error ***: at object KrvHdlMem ", C::console_And_Log},  // hdl_Mem
    {S::error, true, true, "", C::console_And_Log},                                 // stub_Incorrect
    {S::error, true, true, "", C::console_And_Log},                                 // stub_Memory_Decl
    {S::error, true, true, "", C::simulator},                                       // stub_Memory_Name
    {S::error, true, true, "Error ***: error at krv_Wire internal object ", C::console_And_Log},  // wire
    // scheduler
    {S::error, true, true, "", C::console_And_Log},                               // cb
    {S::error, true, true, "Error ***: at KrvProc object ", C::console_And_Log},  // proc
    {S::error, true, true, "", C::console_And_Log},                               // start_Proc_At_Zero
    {S::error, true, true, "", C::console_And_Log},                               // wait_Outside_Process
    {S::error, true, true, "", C::console_And_Log},                               // wait_Foreign_Handle
    {S::error, true, true, "", C::console_And_Log},                               // delay_No_Item
    {S::error, true, true, "Error ***: at krv_Clk object", C::console_And_Log},   // clk
    {S::error, true, true, "", C::console_And_Log},                               // skip_Step
    {S::warning, false, false, "", C::console_And_Log},                           // cb_Scope_Finished
    {S::error, true, true, "", C::std_Error},                                     // edge_Wait_On_Event
    // kernel
    {S::error, true, true, "Error ***: at KrvConfig object ", C::console_And_Log},                // config
    {S::error, true, true, "Error at interface to simulator ", C::console_And_Log},               // interface
    {S::error, true, true, "", C::console_And_Log},                                               // options_File
    {S::error, true, true, "Error ***: at creating verilog code  object: ", C::console_And_Log},  // stub_File
    {S::error, true, true, "Error ***: at $krv ", C::console_And_Log},                    // bench_Exception
    {S::error, true, false, "", C::console_And_Log},                                      // hierarchy_Write
    {S::error, true, false, "", C::console_And_Std_Error},                                // log_Lost
    {S::error, false, false, "Error at configuration param entry ", C::console_And_Log},  // param_Entry
    {S::error, true, false, "", C::console_And_Log},                                      // interrupted
    // utilities
    {S::error, true, true, "Error ***: at KrvTimeAndClock object", C::console_And_Log},  // time_And_Clock
    {S::error, true, true, "Error ***: at KrvFastList object", C::console_And_Log},      // fast_List
    {S::error, true, true, "", C::console_And_Log},                                      // too_Many_Files
    {S::warning, false, false, "", C::console_And_Log},                                  // time_Before_Init
    {S::warning, false, false, "", C::console_And_Log},                                  // format_String_Value
    // stimulus
    {S::error, true, true, "Error ***: at generation object ", C::console_And_Log},  // gen
    {S::error, true, true, "", C::console_And_Log},                                  // gen_Fix_Point
    {S::error, true, true, "", C::console_And_Log},                                  // gen_D
    {S::error, true, true, "", C::console_And_Log},                                  // field_Gen_Nested
    {S::error, true, true, "Error ***: from KrvCheckSequencePacket object", C::console_And_Log},  // check_Sequence
    {S::error, true, true, "Error ***: from KrvPacketGenerator object", C::console_And_Log},  // packet_Generator
    {S::error, true, true, "Error ***: from KrvCrc object", C::console_And_Log},              // crc
    {S::error, true, true, "Error ***: from KrvPacket object", C::console_And_Log},           // packet
    {S::warning, false, false, "", C::console_And_Log},                                       // gen_Fix_Point_Wide
    {S::warning, false, false, "", C::console_And_Log},  // gen_Weighted_Percent
    {S::warning, false, false, "", C::console_And_Log},  // gen_Range_Beyond
    {S::warning, false, false, "", C::console_And_Log},  // field_Gen_Below_Zero
    {S::warning, false, false, "", C::console_And_Log},  // field_Gen_Above_Max
    // coverage
    {S::error, true, true, "", C::console_And_Log},                                // cover
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Warning
    {S::error, true, true, "Error ***: at krv_Cover object", C::console_And_Log},  // cover_Item
    {S::error, true, false, "", C::console_And_Log},                               // cover_Files
    {S::error, true, false, "", C::simulator},                                     // value_Dump_Open
    {S::error, true, false, "", C::console_And_Simulator},                         // value_Dump_Write
    {S::error, false, false, "", C::simulator},                                    // value_Dump_Arg
    {S::error, false, false, "", C::simulator},                                    // value_Dump_No_Args
    {S::error, false, false, "", C::simulator},                                    // value_Dump_Full
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Value_Names
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Field_Overflow
    {S::note, false, false, "", C::console_And_Log},                               // cover_Count_Stopped
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Snapshot_List
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Lock_Held
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Pool_Relisted
    {S::warning, false, false, "", C::console_And_Log},                            // cover_Record_Skipped
    {S::error, true, false, "", C::console_And_Log},                               // cover_Pool_Damaged
    {S::error, true, false, "", C::console_And_Log},                               // cover_Folder
    // entry file
    {S::error, true, true, "", C::console_And_Log},                                     // entry
    {S::error, true, true, "Error ***: at krv_Ext_Entry_Manager", C::console_And_Log},  // entry_Reader
    {S::error, true, true, "Error ***: at krv_Translate_Field", C::console_And_Log},    // translate_Field
    {S::error, true, false, "", C::console_And_Log},                                    // entry_Not_Found
    {S::error, true, false, "", C::console_And_Log},                                    // entry_Time_Unit
    {S::error, true, false, "", C::console_And_Log},                                    // bench_Error_Line
    // image layer
    {S::error, true, false, "", C::console_And_Log},     // image_Error
    {S::warning, false, false, "", C::console_And_Log},  // image_Warning
};

// Only the count is checked. A row put in the wrong place keeps the count right but moves every
// later message onto its neighbour's kind, so each row must sit at the same position as its
// KrvMsg.
static_assert(sizeof(kinds) / sizeof(kinds[0]) == static_cast<size_t>(KrvMsg::count), "one kind per KrvMsg");

// Each channel writes the whole line itself; the switch covers every channel, and each case
// returns.
void write_Line(KrvChannel channel, const std::string& line) {
  switch (channel) {
    case KrvChannel::console_And_Log:
      // krv_Print writes to the console, then to the log, and then checks the log.
      krv_Print(line);
      return;
    case KrvChannel::simulator:
      // The "%s" format keeps any percent sign in the text from being read as a directive by
      // tf_error.
      tf_error("%s", line.c_str());
      return;
    case KrvChannel::console_And_Simulator:
      std::cout << line << std::endl;
      // The console copy comes first; the simulator copy gets a trailing space and newline.
      tf_error("%s \n", line.c_str());
      return;
    case KrvChannel::std_Error:
      // Neither the console nor the log is touched on this channel.
      std::cerr << line << std::endl;
      return;
    // The log_Lost kind uses this channel, so reporting that the log is lost never writes to that
    // log.
    case KrvChannel::console_And_Std_Error:
      std::cout << line << std::endl;
      std::cerr << line << std::endl;
      return;
    case KrvChannel::continued:
      // No newline is added, so the next write continues the same line; this channel is used by
      // bit_Vec_Collect_Late.
      std::cout << line << std::flush;
      // No check_Log here. If the log is lost with no stream open, get_Log_Stream returns the
      // stream without a buffer and the text is dropped.
      KrvConfig::get_Log_Stream() << line << std::flush;
      return;
  }
}

// One body serves both krv_Report overloads; Lines is anything whose elements range-for can bind
// to const std::string&.
template <typename Lines>
void report(KrvMsg id, const Lines& lines) {
  const KrvMsgKind& kind = krv_Msg_Kind(id);
  // A kind with an empty banner writes no banner line; the message lines still go out.
  if (*kind.banner) write_Line(kind.channel, kind.banner);
  for (const std::string& line : lines) write_Line(kind.channel, line);
  // The error is counted before the stop is requested, so the count already includes it when
  // do_Stop prints its line and records the request.
  if (kind.counts) KrvConfig::count_Error();
  // do_Stop only records a stop or finish in the core globals and prints a line; control returns
  // to the caller, which carries on until the simulator acts.
  if (kind.stops) KrvConfig::do_Stop();
}

}  // namespace

// There is no range check: id must be below KrvMsg::count, or the read runs past the table.
const KrvMsgKind& krv_Msg_Kind(KrvMsg id) { return kinds[static_cast<size_t>(id)]; }

// Lets a caller pass a braced list of lines, as KrvConfig does.
void krv_Report(KrvMsg id, std::initializer_list<std::string> lines) { report(id, lines); }

// For lines assembled at run time; the behaviour is the same as the list form.
void krv_Report(KrvMsg id, const std::vector<std::string>& lines) { report(id, lines); }
