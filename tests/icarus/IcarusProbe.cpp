// Probe tasks for the PLI layer over Icarus: they log every reason with its time,
// exercise the routines from inside the simulator and print "FAIL ..." on a wrong
// result. run_probe.sh compares the log with the expected one of each time scale.
#include <semaphore.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KrvPli.h"

namespace {

// Prints the formatted text and a newline, then flushes at once, so each line is already in the
// log if the run ends right after it.
void say(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vprintf(fmt, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

// Reports a failed condition as "FAIL file:line condition: message" and carries on, so one run
// shows every failure; the do-while makes it a single statement that fits under an unbraced if.
#define CHECK(cond, ...)                                         \
  do {                                                           \
    if (!(cond)) {                                               \
      std::printf("FAIL %s:%d %s: ", __FILE__, __LINE__, #cond); \
      say(__VA_ARGS__);                                          \
    }                                                            \
  } while (0)

// What the probe remembers between reasons.
struct Probe {
  // Set by probe_Misc at reason_endofcompile; probe_Main_Call compares its own instance with it,
  // and the worker thread reads time and sets a delay through it.
  void* main = nullptr;  // $probe_main instance, saved at end of compile
  void* sub = nullptr;
  // Counted by probe_Misc on each reactivation of $probe_main; the count picks the step the switch
  // there takes.
  int reactivations = 0;
  // Only the first synch of $probe_main writes r1 and asks for another synch, so the second synch
  // does nothing more.
  int synchs = 0;
  // probe_Check hands these addresses to tf_setworkarea; the call routines read them back and
  // expect 1 for main and 2 for sub, which tells the two instances' work areas apart.
  int main_area = 1;
  int sub_area = 2;
};
Probe probe;

// Gives the instance's time in its own unit as "high:low", e.g. "0:7"; high starts at -1, so a
// routine that never writes it shows as -1.
std::string time_Of(void* instance) {
  PLI_INT32 high = -1;
  const PLI_INT32 low = tf_igetlongtime(&high, instance);
  return std::to_string(high) + ":" + std::to_string(low);
}

// A null text counts as a mismatch instead of reaching strcmp.
bool same_Text(const char* got, const char* want) { return got && std::strcmp(got, want) == 0; }

// The data value is the one each task's veriusertfs entry gives: 1 for $probe_main, 2 for
// $probe_sub, anything else is the bare task.
const char* task_Name(PLI_INT32 data) { return data == 1 ? "main" : data == 2 ? "sub" : "bare"; }

using Vec = std::vector<s_acc_vecval>;

// Every group starts as -1/-1, so any group the routine leaves unwritten shows as
// ffffffff/ffffffff in a failure message; a failed fetch is reported but its groups are still
// returned.
Vec fetch(handle object, size_t groups) {
  Vec got(groups, s_acc_vecval{-1, -1});  // garbage the routine must overwrite
  s_acc_value value{};
  value.format = accVectorVal;
  value.value.vector = got.data();
  CHECK(acc_fetch_value(object, "%%", &value) != nullptr, "fetch of %s", acc_fetch_fullname(object));
  return got;
}

bool same(const Vec& a, const Vec& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].aval != b[i].aval || a[i].bval != b[i].bval) return false;
  return true;
}

// Groups are printed from the last to the first, most significant first: {{1,0},{2,3}} gives "
// 00000002/00000003 00000001/00000000".
std::string text_Of(const Vec& v) {
  std::string s;
  char group[32];
  for (size_t i = v.size(); i-- > 0;) {
    std::snprintf(group, sizeof group, " %08x/%08x", static_cast<unsigned>(v[i].aval),
                  static_cast<unsigned>(v[i].bval));
    s += group;
  }
  return s;
}

// The width fetched is taken from want, in 32-bit groups: a 70-bit register needs three, 32 + 32 +
// 6 bits.
void expect_Value(const char* name, const Vec& want) {
  const Vec got = fetch(acc_handle_object(name), want.size());
  CHECK(same(got, want), "%s is%s, expected%s", name, text_Of(got).c_str(), text_Of(want).c_str());
}

// The vector is held by value for the length of the call, so the record's pointer stays valid; 0
// is the result the checks take as success.
PLI_INT32 put(const char* name, Vec value, PLI_INT32 model) {
  s_setval_value record{};
  record.format = accVectorVal;
  record.value.vector = value.data();
  s_setval_delay delay{};
  delay.model = model;
  return acc_set_value(acc_handle_object(name), &record, &delay);
}

// ------------------------------------------------------------ value changes
PLI_INT32 vc_Log(p_vc_record record) {
  // Logic values 0 to 3 print as 0, 1, x and z in that order; anything else prints as "?".
  static const char* const logic[] = {"0", "1", "x", "z"};
  // The name string given as user data to acc_vcl_add, which tells the watches apart.
  const char* name = static_cast<const char*>(record->user_data);
  say("EV vc %s reason %d value %s at %d:%d instance %s", name, record->vc_reason,
      record->out_value.logic_value < 4 ? logic[record->out_value.logic_value] : "?", record->vc_hightime,
      record->vc_lowtime, tf_getinstance() == probe.main ? "main" : "other");
  // r1's watch removes itself from inside its own callback on z.
  if (std::strcmp(name, "r1") == 0 && record->out_value.logic_value == accZ)
    acc_vcl_delete(acc_handle_object("top.r1"), vc_Log, record->user_data, vcl_verilog_logic);
  return 1;
}

// -------------------------------------------------------------- groups run at the call of $probe_main
void objects_Group() {
  handle r32 = acc_handle_object("top.r32");
  CHECK(r32 != nullptr, "top.r32 not found");
  // A relative name is looked up from the calling task's scope, top, and must yield the very same
  // handle.
  CHECK(acc_handle_object("r32") == r32, "relative r32 differs");
  CHECK(acc_handle_object("top.nope") == nullptr, "missing name found");
  CHECK(acc_handle_object("") == nullptr, "empty name found");
  struct Kind {
    const char* name;
    PLI_INT32 type, size, msb, lsb;
  };
  // A size of -1 skips the size check and an msb of -1 skips the range check, though
  // acc_fetch_range must still return 1; asc is declared ascending, so msb 0 and lsb 7.
  const Kind kinds[] = {
      {"top.r1", accReg, 1, 0, 0},         {"top.r70", accReg, 70, 69, 0},
      {"top.asc", accReg, 8, 0, 7},        {"top.w8", accNet, 8, 7, 0},
      {"top.ev", accNamedEvent, -1, 0, 0}, {"top.count", accIntegerVar, 32, 31, 0},
      {"top.rv", accRealVar, 1, 0, 0},     {"top.tv", accReg, 64, 63, 0},  // Icarus: a time is a vpiReg
      {"top", accModule, -1, 0, 0},        {"top.IP", accParameter, -1, 0, 0},
      {"top.SP", accParameter, -1, 0, 0},  {"top.mem", accUnknown, 4, -1, -1},
  };
  for (const Kind& k : kinds) {
    handle h = acc_handle_object(k.name);
    CHECK(h != nullptr, "%s not found", k.name);
    CHECK(acc_fetch_type(h) == k.type, "%s type %d", k.name, acc_fetch_type(h));
    if (k.size >= 0) CHECK(acc_fetch_size(h) == k.size, "%s size %d", k.name, acc_fetch_size(h));
    // Both start at -9 so a range the routine does not write shows as -9:-9.
    PLI_INT32 msb = -9, lsb = -9;
    CHECK(acc_fetch_range(h, &msb, &lsb) == 1, "%s range failed", k.name);
    if (k.msb >= 0) CHECK(msb == k.msb && lsb == k.lsb, "%s range %d:%d", k.name, msb, lsb);
    CHECK(same_Text(acc_fetch_fullname(h), k.name), "%s fullname", k.name);
  }
  // The name stays valid after VPI has produced other names.
  const char* kept = acc_fetch_fullname(r32);
  // Only the side effect matters: VPI builds another name, which must not overwrite the text kept
  // above.
  acc_fetch_fullname(acc_handle_object("top.r70"));
  CHECK(same_Text(kept, "top.r32"), "kept name changed");

  handle sub = acc_handle_object("top.u_sub");
  CHECK(same_Text(acc_fetch_defname(sub), "sub"), "defname of u_sub");
  for (const char* name : {"top.u_sub", "top.r70"}) {
    s_location loc{};
    CHECK(acc_fetch_location(&loc, acc_handle_object(name)) == 1, "location of %s", name);
    const char* file = loc.filename ? loc.filename : "(null)";
    // A path that contains probe_top.v prints as the bare file name, so the expected log does not
    // depend on where the run happens.
    say("EV location of %s: %s line %d", name, std::strstr(file, "probe_top.v") ? "probe_top.v" : file,
        loc.line_no);
  }
  CHECK(acc_handle_parent(acc_handle_object("top.u_sub.x")) == sub, "parent of x");
  CHECK(acc_handle_parent(sub) == acc_handle_object("top"), "parent of u_sub");
  CHECK(acc_handle_parent(acc_handle_object("top")) == nullptr, "parent of top");

  PLI_INT32 types[] = {accNet, accReg, 0};
  std::set<std::string> listed;
  // Steps caps the walk at 100 handles so a walk that never ends cannot hang the run; the set
  // sorts the names and merges repeats, while steps shows how many handles came back.
  int steps = 0;
  for (handle h = acc_next(types, acc_handle_object("top"), nullptr); h && steps < 100;
       h = acc_next(types, acc_handle_object("top"), h), ++steps)
    listed.insert(acc_fetch_fullname(h));
  std::string names;
  for (const std::string& n : listed) names += " " + n;
  // The event's size is only logged, not checked: the kinds table gives it -1.
  say("EV size of event %d", acc_fetch_size(acc_handle_object("top.ev")));
  say("EV nets and regs of top (%d):%s", steps, names.c_str());
  PLI_INT32 only_nets[] = {accNet, 0};
  CHECK(acc_next(only_nets, acc_handle_object("top"), nullptr) == acc_handle_object("top.w8"), "only nets");
  // A null scope walks the top modules; the null after top shows top is the only one.
  handle top = acc_next_child(nullptr, nullptr);
  CHECK(top == acc_handle_object("top") && acc_next_child(nullptr, top) == nullptr, "top modules");
  CHECK(acc_next_child(top, nullptr) == sub && acc_next_child(top, sub) == nullptr, "children of top");
  CHECK(acc_next_child(sub, nullptr) == nullptr, "children of sub");
}

// Names of every kind the lookup reaches, and names it must not.
void names_Group() {
  struct Name {
    const char* name;
    // A null full name means the lookup must fail.
    const char* full;  // null: not found
    PLI_INT32 type;
  };
  const Name names[] = {
      {"top.u_sub.\\e.x ", "top.u_sub.e.x", accReg},
      {"top.u_sub.\\e.x", "top.u_sub.e.x", accReg},
      {"top.\\u_sub .x", "top.u_sub.x", accReg},
      {"top.u_sub.pin", "top.u_sub.pin", accNet},  // the port's net
      {"top.u_sub.mem", "top.u_sub.mem", accUnknown},
      {"top.u_sub.mem[3]", "top.u_sub.mem[3]", accUnknown},
      {"top.u_sub.\\mem[3] ", "top.u_sub.mem[3]", accUnknown},
      {"top.u_sub.nets[1]", "top.u_sub.nets[1]", accNet},
      {"top.u_sub.m2[3]", "top.u_sub.m2[3]", accUnknown},  // words by their flat index
      {"top.u_sub.gb", "top.u_sub.gb", accUnknown},
      {"top.u_sub.gb.a", "top.u_sub.gb.a", accReg},
      {"top.u_sub.gb.gb", "top.u_sub.gb.gb", accReg},
      {"top.u_sub.gen[1]", "top.u_sub.gen[1]", accUnknown},
      {"top.u_sub.gen[1].gr", "top.u_sub.gen[1].gr", accReg},
      {"top.u_sub.blk.br", "top.u_sub.blk.br", accReg},
      {"top.u_sub.tk.treg", "top.u_sub.tk.treg", accReg},
      {"top.u_sub.u_sub", "top.u_sub", accModule},         // a scope's own name repeated
      {"u_sub.gen[0].gr", "top.u_sub.gen[0].gr", accReg},  // relative to top
      {"u_sub", "top.u_sub", accModule},
      {"top.u_sub.e.x", nullptr, 0},
      {"top.u_sub.mem[03]", nullptr, 0},
      {"top.u_sub.mem[+3]", nullptr, 0},
      {"top.u_sub.mem[4]", nullptr, 0},
      {"top.u_sub.mem[-1]", nullptr, 0},
      {"top.u_sub.mem[99999999999]", nullptr, 0},
      {"top.u_sub.m2[1][1]", nullptr, 0},
      {"top.u_sub.x[0]", nullptr, 0},
      {"top.u_sub.mem[3].x", nullptr, 0},
      {"top.u_sub.gen", nullptr, 0},
      {"top.u_sub.x.y", nullptr, 0},
      {"top.u_sub.", nullptr, 0},
      {"top..u_sub", nullptr, 0},
      {"top.u_sub.\\ x", nullptr, 0},
      {"top.u_sub.\\e.x  ", nullptr, 0},
      {"top.u_sub.x ", nullptr, 0},
      {"x", nullptr, 0},  // relative to top, which has none
      {"sub.x", nullptr, 0},
  };
  for (const Name& n : names) {
    handle h = acc_handle_object(n.name);
    if (!n.full) {
      // The message's arguments are evaluated only on failure, when h is not null.
      CHECK(h == nullptr, "[%s] found as %s", n.name, acc_fetch_fullname(h));
      continue;
    }
    CHECK(h != nullptr, "[%s] not found", n.name);
    // Going on with a null handle would add ERROR lines for the fetches below and change the log.
    if (!h) continue;
    CHECK(same_Text(acc_fetch_fullname(h), n.full), "[%s] found as %s", n.name, acc_fetch_fullname(h));
    CHECK(acc_fetch_type(h) == n.type, "[%s] type %d", n.name, acc_fetch_type(h));
  }
}

void params_Group() {
  handle ip = acc_handle_object("top.IP");
  handle sp = acc_handle_object("top.SP");
  handle rp = acc_handle_object("top.RP");
  CHECK(acc_fetch_paramtype(ip) == accIntegerParam, "IP type %d", acc_fetch_paramtype(ip));
  CHECK(acc_fetch_paramtype(sp) == accStringParam, "SP type %d", acc_fetch_paramtype(sp));
  CHECK(acc_fetch_paramtype(rp) == accRealParam, "RP type %d", acc_fetch_paramtype(rp));
  CHECK(acc_fetch_paramval(ip) == 42.0, "IP value %g", acc_fetch_paramval(ip));
  CHECK(acc_fetch_paramval(rp) == 2.5, "RP value %g", acc_fetch_paramval(rp));
  // A string parameter's value comes back as a double that krv_Text_From_Double turns back into
  // its text.
  const char* text = krv_Text_From_Double(acc_fetch_paramval(sp));
  CHECK(same_Text(text, "hello"), "SP text %s", text ? text : "(null)");
}

void values_Group() {
  // Groups run from least significant; the top group has bval bits set, so some of r70's upper
  // bits are x or z.
  expect_Value("top.r70", {{0x01234567, 0}, {int32_t(0xdeadbeef), 0}, {0x2a, 0x30}});
  // Written with garbage above the width: what comes back is masked to it.
  struct Case {
    const char* name;
    Vec written, read;
  };
  // r1 written {-2,-1} keeps bit 0 of each word, giving {0,1}; r33's second group keeps only bit
  // 32, so {-1,1} reads back as {1,1}.
  const Case cases[] = {
      {"top.r1", {{-2, -1}}, {{0, 1}}},
      {"top.r32", {{int32_t(0x80000001), 3}}, {{int32_t(0x80000001), 3}}},
      {"top.r33", {{int32_t(0xcafef00d), 0}, {-1, 1}}, {{int32_t(0xcafef00d), 0}, {1, 1}}},
      {"top.r70",
       {{0x11111111, 0}, {0x22222222, 0xf}, {0x3f, 0x20}},
       {{0x11111111, 0}, {0x22222222, 0xf}, {0x3f, 0x20}}},
  };
  for (const Case& c : cases) {
    CHECK(put(c.name, c.written, accNoDelay) == 0, "write %s", c.name);
    expect_Value(c.name, c.read);
  }
  // Force a driven wire and a register; the design's own writes do not get through.
  CHECK(put("top.w8", {{0xa5, 0}}, accForceFlag) == 0, "force w8");
  // A write to r32, which drives w8, must not get past the force, as the next check shows.
  CHECK(put("top.r32", {{0x11, 0}}, accNoDelay) == 0, "write r32");
  expect_Value("top.w8", {{0xa5, 0}});
  CHECK(put("top.fr", {{0x5a, 0}}, accForceFlag) == 0, "force fr");
}

void watches_Group() {
  // Static, so the user data outlives this group: the callbacks run later and read the names
  // through these pointers.
  static char r1[] = "r1", ev[] = "ev", r32[] = "r32", w8[] = "w8", never[] = "never";
  handle h1 = acc_handle_object("top.r1");
  acc_vcl_add(h1, vc_Log, r1, vcl_verilog_logic);
  acc_vcl_add(h1, vc_Log, r1, vcl_verilog_logic);  // the same triple twice: one callback
  acc_vcl_add(acc_handle_object("top.ev"), vc_Log, ev, vcl_verilog_logic);
  acc_vcl_add(acc_handle_object("top.r32"), vc_Log, r32, vcl_verilog_logic);
  // Forced now; its release by the worker thread calls back on that thread.
  acc_vcl_add(acc_handle_object("top.w8"), vc_Log, w8, vcl_verilog_logic);
  acc_vcl_delete(h1, vc_Log, never, vcl_verilog_logic);  // never added: nothing happens
}

// Each bad call prints one ERROR line (compared with the expected log) and gives the default.
void bad_Calls_Group() {
  // high starts at 5 so the null-instance case proves that tf_igetlongtime set it to 0.
  handle r32 = acc_handle_object("top.r32");
  int dummy = 0;
  PLI_INT32 high = 5;
  s_acc_vecval group{};
  s_acc_value vector_value{};
  vector_value.format = accVectorVal;
  vector_value.value.vector = &group;
  s_acc_value scalar_value{};
  scalar_value.format = accScalarVal;
  s_setval_delay bad_model{};
  bad_model.model = 99;
  s_tfnodeinfo info{};
  PLI_INT32 types[] = {accReg, 0};
  // Each entry pairs a label with a call that returns whether the default result came back.
  const std::pair<const char*, std::function<bool()>> calls[] = {
      {"acc_fetch_type null", [] { return acc_fetch_type(nullptr) == 0; }},
      {"acc_fetch_size null", [] { return acc_fetch_size(nullptr) == 0; }},
      {"acc_fetch_fullname null", [] { return acc_fetch_fullname(nullptr) == nullptr; }},
      {"acc_fetch_defname reg", [&] { return acc_fetch_defname(r32) == nullptr; }},
      {"acc_handle_parent null", [] { return acc_handle_parent(nullptr) == nullptr; }},
      {"acc_next null scope", [&] { return acc_next(types, nullptr, nullptr) == nullptr; }},
      {"acc_next_child of a reg", [&] { return acc_next_child(r32, nullptr) == nullptr; }},
      {"acc_fetch_value null", [&] { return acc_fetch_value(nullptr, "%%", &vector_value) == nullptr; }},
      {"acc_fetch_value %b", [&] { return acc_fetch_value(r32, "%b", &vector_value) == nullptr; }},
      {"acc_fetch_value scalar record", [&] { return acc_fetch_value(r32, "%%", &scalar_value) == nullptr; }},
      {"acc_fetch_value module",
       [&] { return acc_fetch_value(acc_handle_object("top"), "%%", &vector_value) == nullptr; }},
      {"acc_set_value null", [&] { return acc_set_value(nullptr, &vector_value, nullptr) == 1; }},
      {"acc_set_value bad model", [&] { return acc_set_value(r32, &vector_value, &bad_model) == 1; }},
      {"acc_set_value parameter",
       [&] { return acc_set_value(acc_handle_object("top.IP"), &vector_value, nullptr) == 1; }},
      {"acc_fetch_paramval reg", [&] { return acc_fetch_paramval(r32) == 0; }},
      {"acc_fetch_paramtype null", [] { return acc_fetch_paramtype(nullptr) == 0; }},
      {"acc_vcl_add module",
       [] {
         // The call returns nothing; only its ERROR line in the compared log checks it.
         acc_vcl_add(acc_handle_object("top"), vc_Log, nullptr, vcl_verilog_logic);
         return true;
       }},
      {"acc_handle_object null", [] { return acc_handle_object(nullptr) == nullptr; }},
      {"acc_handle_tfarg 99", [] { return acc_handle_tfarg(99) == nullptr; }},
      {"tf_igetlongtime null", [&] { return tf_igetlongtime(&high, nullptr) == 0 && high == 0; }},
      {"tf_igetlongtime not an instance", [&] { return tf_igetlongtime(&high, &dummy) == 0; }},
      {"tf_isetlongdelay null", [] { return tf_isetlongdelay(1, 0, nullptr) == 0; }},
      {"tf_nodeinfo", [&] { return tf_nodeinfo(1, &info) == nullptr; }},
  };
  for (const auto& call : calls) {
    // Logged before each call so every ERROR line in the log follows its own label.
    say("EV bad %s", call.first);
    CHECK(call.second(), "%s gave a wrong result", call.first);
  }
}

// ------------------------------------------------------------- worker thread
// Runs at a reactivation while the simulator's thread waits on a semaphore.
void worker_Round() {
  // The semaphore starts at 0, so the simulator's thread stays parked in sem_wait until the worker
  // has made all its calls from its own thread.
  sem_t done;
  sem_init(&done, 0, 0);
  std::string time;
  std::thread worker([&] {
    expect_Value("top.r70", {{0x11111111, 0}, {0x22222222, 0xf}, {0x3f, 0x20}});
    // Written by reference in the worker and read only after join.
    time = time_Of(probe.main);
    CHECK(put("top.w8", {}, accReleaseFlag) == 0, "release w8");
    CHECK(put("top.fr", {}, accReleaseFlag) == 0, "release fr");
    // A delay set from the worker makes the second reactivation, 3 units after the first.
    CHECK(tf_isetlongdelay(3, 0, probe.main) == 1, "delay from the worker");
    sem_post(&done);
  });
  sem_wait(&done);
  worker.join();
  sem_destroy(&done);
  say("EV worker read time %s", time.c_str());
  // Once released, w8 again follows its driver, whose low byte is fe.
  expect_Value("top.w8", {{0xfe, 0}});  // the driver r32 holds ...fe
}

// Writes 1 to top.hit; the result is not checked.
void set_Hit() { put("top.hit", {{1, 0}}, accNoDelay); }

// ------------------------------------------------------------- task routines
PLI_INT32 probe_Check(PLI_INT32 data, PLI_INT32 reason) {
  // Work areas are set for main and sub only; the bare task gets none.
  say("EV %s reason %d nump %d", task_Name(data), reason, tf_nump());
  if (data == 1) {
    tf_setworkarea(&probe.main_area);
  } else if (data == 2) {
    tf_setworkarea(&probe.sub_area);
  }
  return 0;
}

PLI_INT32 probe_Misc(PLI_INT32 data, PLI_INT32 reason) {
  void* self = tf_getinstance();
  CHECK(self != nullptr, "no instance at reason %d", reason);
  say("EV %s reason %d at %s", task_Name(data), reason, time_Of(self).c_str());
  // Keeps each instance for the later routines that compare or use it.
  if (reason == reason_endofcompile) (data == 1 ? probe.main : probe.sub) = self;
  // Only $probe_main goes on past the logging.
  if (data != 1) return 0;
  if (reason == reason_synch && ++probe.synchs == 1) {
    // A write and a new request from inside a synch: the request still lands in this slot.
    put("top.r1", {{0, 0}}, accNoDelay);
    tf_isynchronize(self);
  }
  // Example: at a unit of -6 a reactivation at 7 units should read 7000000 ticks; at any other
  // unit the check takes 1000 ticks a unit.
  if (reason == reason_reactivate) {
    // The simulation's ticks are the global precision, 1ps: 10^(unit + 12) a unit.
    PLI_INT32 high = 0, tick_High = -1;
    // Both times join their high and low 32-bit words into one 64-bit count.
    const uint64_t units = static_cast<uint32_t>(tf_igetlongtime(&high, self)) |
                           (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
    const uint64_t ticks = static_cast<uint32_t>(tf_getlongsimtime(&tick_High)) |
                           (static_cast<uint64_t>(static_cast<uint32_t>(tick_High)) << 32);
    CHECK(ticks == units * (tf_gettimeunit() == -6 ? 1000000 : 1000), "ticks %llu for %llu units",
          static_cast<unsigned long long>(ticks), static_cast<unsigned long long>(units));
    // The first reactivation follows the main call's delay of 7, the second the worker's delay of
    // 3, the third the delay set in case 2.
    switch (++probe.reactivations) {
      case 1:
        set_Hit();
        worker_Round();
        break;
      case 2:
        // A high word of 1 makes the delay 2^32 + 5 units, so only a routine that uses the high
        // word reaches the third step.
        tf_isetlongdelay(5, 1, self);  // 2^32 + 5 units later: the high word counts
        break;
      case 3:
        // ps ends here through tf_dofinish; us runs on to the design's own $finish.
        if (tf_gettimeunit() != -6) tf_dofinish();
        break;
    }
  }
  return 0;
}

PLI_INT32 probe_Main_Call(PLI_INT32 data, PLI_INT32 reason) {
  void* self = tf_getinstance();
  // The instance seen at the call must be the one saved at end of compile.
  CHECK(self == probe.main, "call instance differs from the end-of-compile one");
  // A signal has one handle, however it was found.
  CHECK(acc_handle_tfarg(1) == acc_handle_object("top.r70"), "argument r70 differs from its name's handle");
  CHECK(*static_cast<int*>(tf_getworkarea()) == 1, "work area of main");
  say("EV %s reason %d at %s unit %d precision %d nump %d arg1 %s arg2 %s", task_Name(data), reason,
      time_Of(self).c_str(), tf_gettimeunit(), tf_gettimeprecision(), tf_nump(),
      acc_fetch_fullname(acc_handle_tfarg(1)), acc_fetch_fullname(acc_handle_tfarg(2)));
  // watches_Group runs after values_Group, so the writes made there reach no watch.
  objects_Group();
  names_Group();
  params_Group();
  values_Group();
  watches_Group();
  bad_Calls_Group();
  // The synch request gives reason_synch at the end of this time slot; the delay of 3 is cleared
  // before it can fire, so the reactivation comes from the delay of 7 alone.
  tf_isynchronize(self);
  tf_isetlongdelay(3, 0, self);
  tf_iclearalldelays(self);  // the delay of 3 never fires
  tf_isetlongdelay(7, 0, self);
  say("EV main call done");
  return 0;
}

PLI_INT32 probe_Sub_Call(PLI_INT32 data, PLI_INT32 reason) {
  void* self = tf_getinstance();
  CHECK(self == probe.sub, "sub instance");
  CHECK(*static_cast<int*>(tf_getworkarea()) == 2, "work area of sub");
  say("EV %s reason %d at %s (main at %s) unit %d precision %d", task_Name(data), reason, time_Of(self).c_str(),
      time_Of(probe.main).c_str(), tf_gettimeunit(), tf_gettimeprecision());
  // The sub task is reactivated 2 units later, but probe_Misc only logs that for sub.
  tf_isetlongdelay(2, 0, self);
  return 0;
}

// The bare task has no call or misc routine, so only its check runs.
PLI_INT32 probe_Bare_Check(PLI_INT32 data, PLI_INT32 reason) {
  say("EV %s reason %d", task_Name(data), reason);
  return 0;
}

}  // namespace

// The framework's side of the run status: the probe reports no error of its
// own, so its status comes from the layer's tf_error reports alone.
PLI_INT32 krv_Run_Status(void) { return 0; }
// Nor any exit of its own: the layer's line and status 1 are all there is.
PLI_INT32 krv_Bench_Exit(const char*) { return 1; }
// Nor a log: the C streams are all it holds.
void krv_Flush_Output(void) { std::fflush(nullptr); }

// The data values 1, 2 and 3 given here reach each routine as its data argument, which task_Name
// and the data == 1 tests read; the all-zero entry ends the table.
s_tfcell veriusertfs[] = {
    {usertask, 1, probe_Check, nullptr, probe_Main_Call, probe_Misc, "$probe_main", 0, nullptr, nullptr, {}},
    {usertask, 2, probe_Check, nullptr, probe_Sub_Call, probe_Misc, "$probe_sub", 0, nullptr, nullptr, {}},
    {usertask, 3, probe_Bare_Check, nullptr, nullptr, nullptr, "$probe_bare", 0, nullptr, nullptr, {}},
    {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}},
};
