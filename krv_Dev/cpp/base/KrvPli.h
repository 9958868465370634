// The IEEE 1364 PLI 1.0 routines the framework calls, and nothing else.
//
// Both simulator layers implement exactly these: sim/icarus over Icarus's VPI,
// sim/double in-process for the tests. Declaring only this subset here makes a
// call to any other PLI routine a compile error in the framework.
// Types, constants and layouts follow IEEE 1364 (veriuser.h, acc_user.h).
#ifndef KRV_PLI_H
#define KRV_PLI_H

#include <cstdint>

extern "C" {

typedef int32_t PLI_INT32;
typedef int16_t PLI_INT16;
typedef char PLI_BYTE8;
typedef unsigned char PLI_UBYTE8;

// ---------------------------------------------------------------- tf_ side
typedef PLI_INT32 (*p_tffn)(PLI_INT32 data, PLI_INT32 reason);

typedef struct t_tfcell {
  short type;  // usertask, userfunction, userrealfunction
  short data;  // passed to every routine as its first argument
  p_tffn checktf;
  p_tffn sizetf;
  p_tffn calltf;
  p_tffn misctf;  // the simulator layers call it with (data, reason)
  const char* tfname;
  PLI_INT32 forwref;
  const char* tfveritool;
  const char* tferrmessage;
  char reserved[20];
} s_tfcell, *p_tfcell;

#define usertask 1
#define userfunction 2
#define userrealfunction 3

#define reason_checktf 1
#define reason_sizetf 2
#define reason_calltf 3
#define reason_save 4
#define reason_restart 5
#define reason_disable 6
#define reason_paramvc 7
#define reason_synch 8
#define reason_finish 9
#define reason_reactivate 10
#define reason_rosynch 11
#define reason_endofcompile 16
#define reason_interactive 18

typedef struct t_tfnodeinfo {
  PLI_INT16 node_type;
  PLI_INT16 padding;
  union {
    PLI_BYTE8* memoryval_p;  // memory image: per word, groups aval bytes then groups bval bytes
    void* other_p;
  } node_value;
  char* node_symbol;
  PLI_INT32 node_ngroups;   // bytes of the aval (and of the bval) part of one word
  PLI_INT32 node_vec_size;  // bits per word
  PLI_INT32 node_sign;
  PLI_INT32 node_ms_index;
  PLI_INT32 node_ls_index;
  PLI_INT32 node_mem_size;  // number of words
  PLI_INT32 node_lhs_element;
  PLI_INT32 node_rhs_element;
  PLI_INT32* node_handle;
} s_tfnodeinfo, *p_tfnodeinfo;

#define tf_null_node 100
#define tf_memory_node 106

// Task instance and its arguments.
void* tf_getinstance(void);
PLI_INT32 tf_nump(void);
// Time, in the time unit of the instance's module.
PLI_INT32 tf_igetlongtime(PLI_INT32* high, void* instance);
// Time in the simulation's own ticks (its finest precision).
PLI_INT32 tf_getlongsimtime(PLI_INT32* high);
PLI_INT32 tf_gettimeunit(void);
PLI_INT32 tf_gettimeprecision(void);
// Synchronisation and delays.
PLI_INT32 tf_isynchronize(void* instance);
PLI_INT32 tf_iclearalldelays(void* instance);
PLI_INT32 tf_isetlongdelay(PLI_INT32 low, PLI_INT32 high, void* instance);
// Stop and finish.
PLI_INT32 tf_dostop(void);
PLI_INT32 tf_dofinish(void);
// Memory node of argument n of the current task call.
p_tfnodeinfo tf_nodeinfo(PLI_INT32 n, p_tfnodeinfo info);
// Keeps word `word` of a tf_nodeinfo memory image in step with the design, for
// a simulator whose image is a copy: krv_mem_fetch before the framework reads
// the word's bytes, krv_mem_store after it wrote them (the design has the word
// before the simulator goes on). Not IEEE 1364: the framework's own addition.
#define krv_mem_fetch 0
#define krv_mem_store 1
void krv_Mem_Word(PLI_BYTE8* image, PLI_INT32 word, PLI_INT32 access);
// Work area per task instance.
PLI_INT32 tf_setworkarea(void* area);
void* tf_getworkarea(void);
// Error report; the caller goes on.
void tf_error(const char* fmt, ...);

// --------------------------------------------------------------- acc_ side
typedef struct t_krv_object* handle;

#define accModule 20
#define accScope 21
#define accNet 25
#define accReg 30
#define accIntegerParam 200
#define accRealParam 202
#define accStringParam 204
#define accParameter 220
#define accNamedEvent 280
#define accIntegerVar 281
#define accRealVar 282
#define accTimeVar 283
#define accUnknown 412

#define accNoDelay 0
#define accForceFlag 4
#define accReleaseFlag 5

#define accScalarVal 5
#define accVectorVal 10

#define acc0 0
#define acc1 1
#define accX 2
#define accZ 3

#define logic_value_change 1
#define vcl_verilog_logic 2

typedef struct t_acc_time {
  PLI_INT32 type;
  PLI_INT32 low, high;
  double real;
} s_acc_time, *p_acc_time;

typedef struct t_setval_delay {
  s_acc_time time;
  PLI_INT32 model;  // accNoDelay, accForceFlag or accReleaseFlag
} s_setval_delay, *p_setval_delay;

// One 32-bit group of a 4-state value: aval/bval 00 = 0, 10 = 1, 01 = z, 11 = x.
typedef struct t_acc_vecval {
  PLI_INT32 aval;
  PLI_INT32 bval;
} s_acc_vecval, *p_acc_vecval;

typedef struct t_setval_value {
  PLI_INT32 format;  // accVectorVal
  union {
    char* str;
    PLI_INT32 scalar;
    PLI_INT32 integer;
    double real;
    p_acc_vecval vector;  // one pair per 32 bits, least significant first
  } value;
} s_setval_value, *p_setval_value, s_acc_value, *p_acc_value;

typedef struct t_strengths {
  PLI_UBYTE8 logic_value;
  PLI_UBYTE8 strength1;
  PLI_UBYTE8 strength2;
} s_strengths, *p_strengths;

typedef struct t_vc_record {
  PLI_INT32 vc_reason;
  PLI_INT32 vc_hightime;
  PLI_INT32 vc_lowtime;
  void* user_data;
  union {
    PLI_UBYTE8 logic_value;  // acc0, acc1, accX, accZ of bit 0
    double real_value;
    handle vector_handle;
    s_strengths strengths_s;
  } out_value;
} s_vc_record, *p_vc_record;

typedef PLI_INT32 (*p_vc_fn)(p_vc_record record);

typedef struct t_location {
  PLI_INT32 line_no;
  const char* filename;
} s_location, *p_location;

// Command line.
PLI_INT32 acc_fetch_argc(void);
char** acc_fetch_argv(void);
// Objects.
handle acc_handle_tfarg(PLI_INT32 n);
handle acc_handle_object(const char* name);
PLI_INT32 acc_fetch_type(handle object);
PLI_INT32 acc_fetch_size(handle object);
PLI_INT32 acc_fetch_range(handle object, PLI_INT32* msb, PLI_INT32* lsb);
char* acc_fetch_fullname(handle object);
// Design listing.
char* acc_fetch_defname(handle object);
PLI_INT32 acc_fetch_location(p_location location, handle object);
handle acc_handle_parent(handle object);
handle acc_next(PLI_INT32* types, handle scope, handle previous);
handle acc_next_child(handle module, handle previous);
// Parameters.
double acc_fetch_paramval(handle parameter);
PLI_INT32 acc_fetch_paramtype(handle parameter);
// Values.
char* acc_fetch_value(handle object, const char* format, p_acc_value value);
PLI_INT32 acc_set_value(handle object, p_setval_value value, p_setval_delay delay);
// Value changes.
void acc_vcl_add(handle object, p_vc_fn routine, void* user_data, PLI_INT32 vcl_flag);
void acc_vcl_delete(handle object, p_vc_fn routine, void* user_data, PLI_INT32 vcl_flag);

}  // extern "C"

#include <cstring>
// A string parameter's value comes back from acc_fetch_paramval with the text's
// address stored in the bytes of the double (a pointer does not fit a 32-bit int).
inline double krv_Text_In_Double(const char* text) {
  double d = 0;
  static_assert(sizeof(text) <= sizeof(d), "pointer must fit in a double");
  std::memcpy(&d, &text, sizeof(text));
  return d;
}
inline const char* krv_Text_From_Double(double d) {
  const char* text = nullptr;
  std::memcpy(&text, &d, sizeof(text));
  return text;
}

// The simulator finds the framework's system tasks here; closed by an all-zero entry.
extern "C" s_tfcell veriusertfs[];
// The run's exit status for the simulator layer to hand on once the run has
// ended: 1 when the framework reported an error, else 0.
extern "C" PLI_INT32 krv_Run_Status(void);
// The signal (SIGINT, SIGTERM or SIGHUP) that ended the run in the simulator,
// or 0: the simulator layer catches them, the framework reports it at the end.
extern "C" PLI_INT32 krv_Interrupt_Signal(void);
// Bench code called exit or quick_exit (call names which) before the run's
// end: the framework says so, saves the coverage and ends its log. 0, and
// nothing done, when the exit is the framework's own fatal stop
// (krv_Fatal_Error), which has said why already.
extern "C" PLI_INT32 krv_Bench_Exit(const char* call);
// True once krv_Fatal_Error is ending the process.
extern "C" PLI_INT32 krv_Fatal_Exiting(void);
// Writes out whatever text is waiting in a buffer: the standard C++ streams,
// the log's stream and every C stream. The simulator layer calls it before
// a fork, so that a child starts with no text of the run's to write again,
// and as a child of bench code exits.
extern "C" void krv_Flush_Output(void);

#endif
