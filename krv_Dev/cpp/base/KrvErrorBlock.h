// The framework's one error path: every error, warning and note it prints is
// keyed by a KrvMsg, whose kind gives its severity, whether it stops the run
// and, for most errors, the banner (first line) of its block.
#ifndef KRV_ERROR_BLOCK_H
#define KRV_ERROR_BLOCK_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum class KrvSeverity : uint8_t { error, warning, note };

// Where a kind's lines go. Most go to the console and the log; a few keep the
// channel their tests and readers know: the simulator's error report
// (tf_error), standard error, or a console-and-log note that the next report
// continues on the same line.
enum class KrvChannel : uint8_t {
  console_And_Log,
  simulator,
  console_And_Simulator,
  std_Error,
  // The console and standard error: the log itself is lost.
  console_And_Std_Error,
  continued
};

// One per kind of message; the table in KrvErrorBlock.cpp describes each.
enum class KrvMsg : uint8_t {
  // bit vectors
  bit_Vec,
  bit_Vec_String,
  bit_Vec_Iter,
  bit_Vec_Collect,
  bit_Vec_Collect_Late,
  bit_Vec_Arr,
  bit_Vec_Size_Locked,
  reverse_Bits_Size,
  // signals and memories
  sig,
  sig_Not_Init,
  sig_Arr_Size,
  sig_Arr_Index,
  hdl_Mem,
  stub_Incorrect,
  stub_Memory_Decl,
  stub_Memory_Name,
  wire,
  // scheduler
  cb,
  proc,
  start_Proc_At_Zero,
  wait_Outside_Process,
  wait_Foreign_Handle,
  delay_No_Item,
  clk,
  skip_Step,
  cb_Scope_Finished,
  edge_Wait_On_Event,
  // kernel
  config,
  interface,
  options_File,
  stub_File,
  bench_Exception,
  hierarchy_Write,
  log_Lost,
  param_Entry,
  interrupted,
  // utilities
  time_And_Clock,
  fast_List,
  too_Many_Files,
  time_Before_Init,
  format_String_Value,
  // stimulus
  gen,
  gen_Fix_Point,
  gen_D,
  field_Gen_Nested,
  check_Sequence,
  packet_Generator,
  crc,
  packet,
  gen_Fix_Point_Wide,
  gen_Weighted_Percent,
  gen_Range_Beyond,
  field_Gen_Below_Zero,
  field_Gen_Above_Max,
  // coverage
  cover,
  cover_Warning,
  cover_Item,
  cover_Files,
  value_Dump_Open,
  value_Dump_Write,
  value_Dump_Arg,
  value_Dump_No_Args,
  value_Dump_Full,
  cover_Value_Names,
  cover_Field_Overflow,
  cover_Count_Stopped,
  cover_Snapshot_List,
  cover_Lock_Held,
  cover_Pool_Relisted,
  cover_Record_Skipped,
  cover_Pool_Damaged,
  cover_Folder,
  // entry file
  entry,
  entry_Reader,
  translate_Field,
  entry_Not_Found,
  entry_Time_Unit,
  // a bench's own error line (krv_Error_Msg); the entry file says whether it stops
  bench_Error_Line,
  // image layer
  image_Error,
  image_Warning,
  count
};

struct KrvMsgKind {
  KrvSeverity severity;
  // Counts as an error of the run (its exit status fails). False for an
  // error whose run is counted by the block that follows it, or that the
  // run goes on from as before.
  bool counts;
  // Takes the stop path after the block (stop or finish, by the error action).
  bool stops;
  // The block's first line; empty when each report gives its own.
  const char* banner;
  KrvChannel channel;
};

const KrvMsgKind& krv_Msg_Kind(KrvMsg id);

// Writes the kind's banner and then each line, in order, to the kind's
// channel (the console and the log: krv_Print); a counting kind counts for
// the run's status; a stopping kind then takes the stop path ("stop simulation from Quorbel").
void krv_Report(KrvMsg id, std::initializer_list<std::string> lines);
void krv_Report(KrvMsg id, const std::vector<std::string>& lines);

#endif
