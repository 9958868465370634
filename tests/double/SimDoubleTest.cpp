// The simulator double's own behaviour, the part the framework's tests rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "KrvPli.h"
#include "SimDouble.h"

using krv_double::SimDouble;

namespace {

// What the task routines saw: which routine, the reason, tf_getinstance, the time.
struct Delivery {
  // The character stands for the routine that was entered, set by the three wrappers below.
  char routine;  // 'c' checktf, 'k' calltf, 'm' misctf
  // The data value from the routine's veriusertfs entry: 7 for $krv, 8 for $krv_Memory.
  int data;
  int reason;
  void* instance;
  uint64_t time;
  bool operator==(const Delivery& o) const {
    return routine == o.routine && data == o.data && reason == o.reason && instance == o.instance &&
           time == o.time;
  }
};

// Kept at namespace scope so the plain task routines, which get no user pointer, can reach it;
// hook runs after the delivery is recorded, so a nested delivery it triggers is recorded after the
// outer one.
struct Recorder {
  std::vector<Delivery> seen;
  std::function<void(int reason)> hook;  // runs inside each delivery
} rec;

PLI_INT32 note(char routine, PLI_INT32 data, PLI_INT32 reason) {
  // Instance and time are read while the delivery is in progress, which is what the tests compare.
  rec.seen.push_back({routine, data, reason, tf_getinstance(), SimDouble::get().now()});
  if (rec.hook) rec.hook(reason);
  return 0;
}
PLI_INT32 checkRoutine(PLI_INT32 data, PLI_INT32 reason) { return note('c', data, reason); }
PLI_INT32 callRoutine(PLI_INT32 data, PLI_INT32 reason) { return note('k', data, reason); }
PLI_INT32 miscRoutine(PLI_INT32 data, PLI_INT32 reason) { return note('m', data, reason); }

}  // namespace

// The task table the double reads: $krv has checktf, calltf and misctf, while $krv_Memory has only
// checktf; the entry with type 0 ends the table.
s_tfcell veriusertfs[] = {
    // C linkage from KrvPli.h
    {usertask, 7, checkRoutine, nullptr, callRoutine, miscRoutine, "$krv", 0, nullptr, nullptr, {}},
    {usertask, 8, checkRoutine, nullptr, nullptr, nullptr, "$krv_Memory", 0, nullptr, nullptr, {}},
    {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}},
};

namespace {

class SimDoubleTest : public ::testing::Test {
 protected:
  // The double is one shared instance, so it is reset and the recorder emptied before each test so
  // that no objects, time, calls or errors carry over.
  void SetUp() override {
    sim.reset();
    rec = Recorder{};
  }
  // Clearing the recorder drops a hook whose lambda refers to locals of a finished test.
  void TearDown() override { rec = Recorder{}; }

  std::vector<int> reasons() const {
    std::vector<int> out;
    for (const Delivery& d : rec.seen) out.push_back(d.reason);
    return out;
  }

  SimDouble& sim = SimDouble::get();
};

// ---------------------------------------------------------------- value changes

struct Change {
  void* user;
  int logic;
  uint64_t time;
};
std::vector<Change> changes;
std::function<void()> onChange;

// Rebuilds the 64-bit time from the two 32-bit words, high word shifted by 32: high 1 and low 3
// give 4294967299.
PLI_INT32 watch(p_vc_record r) {
  EXPECT_EQ(r->vc_reason, logic_value_change);
  uint64_t t =
      (static_cast<uint64_t>(static_cast<uint32_t>(r->vc_hightime)) << 32) | static_cast<uint32_t>(r->vc_lowtime);
  changes.push_back({r->user_data, r->out_value.logic_value, t});
  if (onChange) onChange();
  return 1;
}

// A separate function, so a registration with watchToo counts as a different callback from one
// with watch.
PLI_INT32 watchToo(p_vc_record r) { return watch(r); }

std::vector<int> logics() {
  std::vector<int> out;
  for (const Change& c : changes) out.push_back(c.logic);
  return out;
}

class SimDoubleValueTest : public SimDoubleTest {
 protected:
  void SetUp() override {
    SimDoubleTest::SetUp();
    changes.clear();
    onChange = nullptr;
  }
  // Clears onChange so that a lambda holding a finished test's locals is not run by a later
  // change.
  void TearDown() override { onChange = nullptr; }
};

}  // namespace

// ---------------------------------------------------------------- reasons

TEST_F(SimDoubleTest, StartRoutesEachReasonToItsRoutineWithTheInstance) {
  // The returned pointer is the instance that tf_getinstance reports during deliveries; an unknown
  // task name gives null and one error.
  void* krv = sim.addTaskCall("$krv", "top");
  void* mem = sim.addTaskCall("$krv_Memory", "top");
  ASSERT_TRUE(krv && mem);
  EXPECT_EQ(sim.addTaskCall("$nope", "top"), nullptr);
  EXPECT_EQ(sim.errors().size(), 1u);

  // start delivers checktf to every instance, then endofcompile to misctf and calltf; restart,
  // interactive and finish each reach misctf, in the order of the expected list below.
  sim.start();
  sim.restart();
  sim.interactive();
  sim.finish();
  // $krv_Memory has no calltf nor misctf: those deliveries are skipped.
  std::vector<Delivery> expected = {
      {'c', 7, reason_checktf, krv, 0}, {'c', 8, reason_checktf, mem, 0}, {'m', 7, reason_endofcompile, krv, 0},
      {'k', 7, reason_calltf, krv, 0},  {'m', 7, reason_restart, krv, 0}, {'m', 7, reason_interactive, krv, 0},
      {'m', 7, reason_finish, krv, 0},
  };
  EXPECT_EQ(rec.seen, expected);
  // Outside any delivery there is no current instance.
  EXPECT_EQ(tf_getinstance(), nullptr);
}

// The inner delivery to b runs the hook too; the reason check and the nested flag keep it from
// nesting again.
TEST_F(SimDoubleTest, NestedDeliveryRestoresTheOuterInstance) {
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  void* seenAfter = nullptr;
  bool nested = false;
  rec.hook = [&](int reason) {
    if (reason != reason_synch || nested) return;
    nested = true;
    sim.deliver(b, reason_paramvc);
    seenAfter = tf_getinstance();
  };
  sim.deliver(a, reason_synch);
  EXPECT_EQ(seenAfter, a);
  // The second recorded delivery is the inner one, made while a's was still running.
  EXPECT_EQ(rec.seen.at(1).instance, b);
}

// Each instance keeps its own work area; outside a delivery the work-area calls use the instance
// delivered to last.
TEST_F(SimDoubleTest, WorkAreaIsPerInstanceAndOutsideDeliveryUsesTheLastOne) {
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  int areaA = 0, areaB = 0;
  rec.hook = [&](int) { tf_setworkarea(tf_getinstance() == a ? &areaA : &areaB); };
  sim.deliver(a, reason_synch);
  sim.deliver(b, reason_synch);
  rec.hook = [&](int) { EXPECT_EQ(tf_getworkarea(), tf_getinstance() == a ? &areaA : &areaB); };
  sim.deliver(a, reason_synch);
  rec.hook = nullptr;
  EXPECT_EQ(tf_getworkarea(), &areaA);  // a was delivered to last
  EXPECT_TRUE(sim.errors().empty());
}

// Arguments are numbered from 1; asking past the last one gives null and an error.
TEST_F(SimDoubleTest, TaskArgumentsAreServedOnlyDuringDelivery) {
  sim.addReg("top.r", 4);
  sim.addNet("top.n");
  void* t = sim.addTaskCall("$krv", "top", {"top.r", "top.n"});
  rec.hook = [&](int) {
    EXPECT_EQ(tf_nump(), 2);
    EXPECT_EQ(acc_handle_tfarg(2), sim.objectHandle("top.n"));
    EXPECT_EQ(acc_handle_tfarg(3), nullptr);
  };
  sim.deliver(t, reason_calltf);
  EXPECT_EQ(sim.errors().size(), 1u);  // argument 3
  EXPECT_EQ(tf_nump(), 0);
  EXPECT_EQ(acc_handle_tfarg(1), nullptr);
  // Outside a delivery tf_nump and acc_handle_tfarg each add one error: 1 from inside plus 2 makes
  // 3.
  EXPECT_EQ(sim.errors().size(), 3u);
}

// ---------------------------------------------------------------- synchs

TEST_F(SimDoubleTest, EndSlotDeliversOneSynchPerRequestInCallOrderAndRepeats) {
  // Synch requests are delivered one per request, duplicates included, in the order made; the
  // request the hook makes during the slot is delivered in that same slot, giving four deliveries,
  // all at time 5.
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  sim.advance(5);
  tf_isynchronize(b);
  tf_isynchronize(a);
  tf_isynchronize(b);
  bool again = true;
  rec.hook = [&](int) {
    if (again) tf_isynchronize(a);  // queued during the slot: delivered in the same slot
    again = false;
  };
  sim.endSlot();
  std::vector<Delivery> expected = {{'m', 7, reason_synch, b, 5},
                                    {'m', 7, reason_synch, a, 5},
                                    {'m', 7, reason_synch, b, 5},
                                    {'m', 7, reason_synch, a, 5}};
  EXPECT_EQ(rec.seen, expected);
  EXPECT_EQ(sim.pendingSynchs(), 0u);
  EXPECT_EQ(sim.calls("tf_isynchronize").size(), 4u);
  EXPECT_EQ(sim.calls("tf_isynchronize")[0].text, "tf_isynchronize");
}

// Each delivery asks for another synch; the double stops at 10000 deliveries, records one error
// and leaves no request pending.
TEST_F(SimDoubleTest, EndlessSynchsAreCutAfterTenThousandRounds) {
  void* a = sim.addTaskCall("$krv", "top");
  rec.hook = [&](int) { tf_isynchronize(a); };
  tf_isynchronize(a);
  sim.endSlot();
  EXPECT_EQ(rec.seen.size(), 10000u);
  EXPECT_EQ(sim.pendingSynchs(), 0u);
  ASSERT_EQ(sim.errors().size(), 1u);
}

// ---------------------------------------------------------------- delays

TEST_F(SimDoubleTest, ArmedDelaysReactivateInDueOrderAtTheirTime) {
  // Delays count from the time of the call: 3 + 10 = 13 for b and 3 + 25 = 28 for a, delivered in
  // that order; after them time still runs on to 3 + 30 = 33, and the call log keeps the delay
  // both as text and as a number.
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  sim.advance(3);
  EXPECT_EQ(tf_isetlongdelay(25, 0, a), 1);
  EXPECT_EQ(tf_isetlongdelay(10, 0, b), 1);
  std::vector<PLI_INT32> lows;
  rec.hook = [&](int) {
    PLI_INT32 high = -1;
    lows.push_back(tf_igetlongtime(&high, a));
    EXPECT_EQ(high, 0);
  };
  sim.advance(30);
  std::vector<Delivery> expected = {{'m', 7, reason_reactivate, b, 13}, {'m', 7, reason_reactivate, a, 28}};
  EXPECT_EQ(rec.seen, expected);
  // tf_igetlongtime for instance a gives the current time even inside b's delivery.
  EXPECT_EQ(lows, (std::vector<PLI_INT32>{13, 28}));
  EXPECT_EQ(sim.now(), 33u);
  EXPECT_EQ(sim.calls("tf_isetlongdelay").at(0).text, "tf_isetlongdelay 25");
  EXPECT_EQ(sim.calls("tf_isetlongdelay").at(0).delay, 25u);
}

// Both of a's delays are cancelled and b's alone fires, at 6.
TEST_F(SimDoubleTest, ClearAllDelaysCancelsOnlyThatInstance) {
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  tf_isetlongdelay(5, 0, a);
  tf_isetlongdelay(7, 0, a);
  tf_isetlongdelay(6, 0, b);
  EXPECT_EQ(tf_iclearalldelays(a), 1);
  sim.advance(20);
  std::vector<Delivery> expected = {{'m', 7, reason_reactivate, b, 6}};
  EXPECT_EQ(rec.seen, expected);
}

// Two delays fall due at 4; the clear made inside the first reactivation stops the second one from
// being delivered.
TEST_F(SimDoubleTest, ClearingInsideAReactivationCancelsTheOtherDueAtTheSameTime) {
  void* a = sim.addTaskCall("$krv", "top");
  tf_isetlongdelay(4, 0, a);
  tf_isetlongdelay(4, 0, a);
  rec.hook = [&](int) { tf_iclearalldelays(a); };
  sim.advance(10);
  EXPECT_EQ(reasons(), std::vector<int>{reason_reactivate});
  EXPECT_TRUE(sim.armedDelays().empty());
}

// A zero delay armed during a synch reactivates within the same slot, and a synch asked for by
// that reactivation is delivered there as well, so time never leaves 5.
TEST_F(SimDoubleTest, DelayZeroReactivatesInTheSameSlotThenItsSynch) {
  void* a = sim.addTaskCall("$krv", "top");
  sim.advance(5);
  tf_isynchronize(a);
  rec.hook = [&](int reason) {
    // Only the first synch arms the delay; without the size check the later synch would arm it
    // again and again.
    if (reason == reason_synch && rec.seen.size() == 1) tf_isetlongdelay(0, 0, a);
    if (reason == reason_reactivate) tf_isynchronize(a);
  };
  sim.endSlot();
  EXPECT_EQ(reasons(), (std::vector<int>{reason_synch, reason_reactivate, reason_synch}));
  for (const Delivery& d : rec.seen) EXPECT_EQ(d.time, 5u);
}

// A high word of 1 and low word of 3 make 2^32 + 3; tf_igetlongtime splits 2^32 + 10 back into low
// 10 and high 1.
TEST_F(SimDoubleTest, HighWordOfDelaysAndTime) {
  void* a = sim.addTaskCall("$krv", "top");
  tf_isetlongdelay(3, 1, a);
  EXPECT_EQ(sim.armedDelays(), std::vector<uint64_t>{(1ull << 32) + 3});
  sim.advanceTo((1ull << 32) + 10);
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].time, (1ull << 32) + 3);
  PLI_INT32 high = 0;
  EXPECT_EQ(tf_igetlongtime(&high, a), 10);
  EXPECT_EQ(high, 1);
  // Moving time backwards is refused with one error and the time kept.
  sim.advanceTo(5);  // backwards: refused
  EXPECT_EQ(sim.now(), (1ull << 32) + 10);
  EXPECT_EQ(sim.errors().size(), 1u);
}

// Unit and precision both start at -9 and reset brings them back.
TEST_F(SimDoubleTest, TimeUnitsDefaultAndSet) {
  EXPECT_EQ(tf_gettimeunit(), -9);
  EXPECT_EQ(tf_gettimeprecision(), -9);
  sim.setTimeUnits(-6, -12);
  EXPECT_EQ(tf_gettimeunit(), -6);
  EXPECT_EQ(tf_gettimeprecision(), -12);
  sim.reset();
  EXPECT_EQ(tf_gettimeunit(), -9);
}

// ---------------------------------------------------------------- stop and finish

TEST_F(SimDoubleTest, DoFinishInsideASlotFinishesOnceAtItsEnd) {
  void* a = sim.addTaskCall("$krv", "top");
  void* b = sim.addTaskCall("$krv", "top");
  tf_isynchronize(a);
  tf_isynchronize(b);
  rec.hook = [&](int reason) {
    if (reason != reason_synch) return;
    tf_dofinish();
    EXPECT_FALSE(sim.finished());
  };
  tf_isetlongdelay(10, 0, a);
  sim.advance(1);
  EXPECT_TRUE(sim.finished());
  EXPECT_EQ(reasons(), (std::vector<int>{reason_synch, reason_synch, reason_finish, reason_finish}));
  // After the finish, further finishes and advances deliver nothing and time stays at 0.
  tf_dofinish();
  sim.finish();
  sim.advance(50);
  EXPECT_EQ(rec.seen.size(), 4u);
  EXPECT_EQ(sim.now(), 0u);  // nothing moves after the finish
}

// Outside a delivery the finish is delivered at once.
TEST_F(SimDoubleTest, DoFinishOutsideDeliveryFinishesAtOnce) {
  sim.addTaskCall("$krv", "top");
  tf_dofinish();
  EXPECT_TRUE(sim.finished());
  EXPECT_EQ(reasons(), std::vector<int>{reason_finish});
}

// tf_dostop delivers nothing; it is only counted and logged, and the delay still fires.
TEST_F(SimDoubleTest, DoStopIsCountedAndTheRunGoesOn) {
  void* a = sim.addTaskCall("$krv", "top");
  tf_dostop();
  tf_isetlongdelay(5, 0, a);
  sim.advance(10);
  EXPECT_EQ(sim.stopCount(), 1);
  EXPECT_EQ(reasons(), std::vector<int>{reason_reactivate});
  EXPECT_EQ(sim.calls("tf_dostop").at(0).text, "tf_dostop");
}

// ---------------------------------------------------------------- value changes

TEST_F(SimDoubleValueTest, CallbacksFireOnChangeOnlyWithBitZero) {
  sim.addReg("top.r", 4);
  handle r = sim.objectHandle("top.r");
  int user = 0;
  acc_vcl_add(r, watch, &user, vcl_verilog_logic);
  // The same function with the same user data is registered once.
  acc_vcl_add(r, watch, &user, vcl_verilog_logic);  // duplicate, not added
  EXPECT_EQ(sim.vclCount("top.r"), 1);
  sim.advance(7);
  for (const char* bits : {"0001", "0001", "0000", "000x", "000z", "100z", "xxxx"}) sim.setValue("top.r", bits);
  EXPECT_EQ(logics(), (std::vector<int>{acc1, acc0, accX, accZ, accZ, accX}));
  EXPECT_EQ(changes.at(0).user, &user);
  EXPECT_EQ(changes.at(0).time, 7u);
}

// Callbacks run in the order they were added; a deletion made inside a callback takes effect at
// once, so the second callback is skipped for that same change.
TEST_F(SimDoubleValueTest, CallbacksRunInRegistrationOrderAndMayDeleteThemselves) {
  sim.addNet("top.n");
  handle n = sim.objectHandle("top.n");
  int first = 1, second = 2;
  acc_vcl_add(n, watch, &first, vcl_verilog_logic);
  acc_vcl_add(n, watchToo, &second, vcl_verilog_logic);
  sim.setValue("top.n", 1);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].user, &first);
  EXPECT_EQ(changes[1].user, &second);

  changes.clear();
  onChange = [&] {  // the first deletes both; the second must not run
    acc_vcl_delete(n, watch, &first, vcl_verilog_logic);
    acc_vcl_delete(n, watchToo, &second, vcl_verilog_logic);
  };
  sim.toggle("top.n");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(sim.vclCount("top.n"), 0);
  sim.toggle("top.n");
  EXPECT_EQ(changes.size(), 1u);
}

// Triggering a named event reports acc1, and toggling from x or from z gives 1.
TEST_F(SimDoubleValueTest, NamedEventAndToggleFromXOrZ) {
  sim.addNamedEvent("top.ev");
  sim.addReg("top.clk");
  acc_vcl_add(sim.objectHandle("top.ev"), watch, nullptr, vcl_verilog_logic);
  acc_vcl_add(sim.objectHandle("top.clk"), watch, nullptr, vcl_verilog_logic);
  sim.triggerEvent("top.ev");
  sim.toggle("top.clk");  // x -> 1
  sim.setValue("top.clk", "z");
  sim.toggle("top.clk");  // z -> 1
  EXPECT_EQ(logics(), (std::vector<int>{acc1, acc1, accZ, acc1}));
}

// With 5 and 4, clock makes four toggles 5 time units apart, starting 5 after the current time 0.
TEST_F(SimDoubleValueTest, ClockTogglesEveryHalfPeriod) {
  sim.addReg("top.clk");
  sim.setValue("top.clk", 0);
  acc_vcl_add(sim.objectHandle("top.clk"), watch, nullptr, vcl_verilog_logic);
  sim.clock("top.clk", 5, 4);
  EXPECT_EQ(logics(), (std::vector<int>{acc1, acc0, acc1, acc0}));
  std::vector<uint64_t> times;
  for (const Change& c : changes) times.push_back(c.time);
  EXPECT_EQ(times, (std::vector<uint64_t>{5, 10, 15, 20}));
}

// A module, a memory, and a reg asked for with a format other than vcl_verilog_logic are each
// refused with one error.
TEST_F(SimDoubleValueTest, VclOnAnObjectWithoutValueIsRefused) {
  sim.addModule("top");
  sim.addMemory("top.m", 4, 8);
  acc_vcl_add(sim.objectHandle("top"), watch, nullptr, vcl_verilog_logic);
  acc_vcl_add(sim.objectHandle("top.m"), watch, nullptr, vcl_verilog_logic);
  sim.addReg("top.r");
  acc_vcl_add(sim.objectHandle("top.r"), watch, nullptr, 1);
  EXPECT_EQ(sim.vclCount("top"), 0);
  EXPECT_EQ(sim.vclCount("top.m"), 0);
  EXPECT_EQ(sim.vclCount("top.r"), 0);
  EXPECT_EQ(sim.errors().size(), 3u);
}

// ---------------------------------------------------------------- acc values

namespace {
// The vector is taken by value so its storage lasts through the acc_set_value call; model picks no
// delay, force or release.
PLI_INT32 setVector(const char* name, std::vector<s_acc_vecval> pairs, int model) {
  s_setval_value v{};
  v.format = accVectorVal;
  v.value.vector = pairs.data();
  s_setval_delay d{};
  d.model = model;
  return acc_set_value(SimDouble::get().objectHandle(name), &v, &d);
}
}  // namespace

TEST_F(SimDoubleValueTest, SetValueNoDelayAssignsFiresAndIsRecorded) {
  sim.addReg("top.a", 4);
  acc_vcl_add(sim.objectHandle("top.a"), watch, nullptr, vcl_verilog_logic);
  // 4'b10x1: aval 1011, bval 0010.
  EXPECT_EQ(setVector("top.a", {{0xB, 0x2}}, accNoDelay), 0);
  EXPECT_EQ(sim.bits("top.a"), "10x1");
  EXPECT_EQ(logics(), std::vector<int>{acc1});
  auto sets = sim.calls("acc_set_value");
  ASSERT_EQ(sets.size(), 1u);
  // The log renders the value as a sized binary literal built from the aval and bval words.
  EXPECT_EQ(sets[0].text, "acc_set_value top.a 4'b10x1 accNoDelay");
  EXPECT_EQ(sets[0].object, "top.a");
  EXPECT_EQ(sets[0].model, accNoDelay);
  ASSERT_EQ(sets[0].value.size(), 1u);
  EXPECT_EQ(sets[0].value[0].aval, 0xB);
  EXPECT_EQ(sets[0].value[0].bval, 0x2);
}

// An unknown delay model, a module, scalar format and a null value each return 1, add an error and
// leave the reg all x.
TEST_F(SimDoubleValueTest, BadSetValueRequestsReturnOneAndChangeNothing) {
  sim.addReg("top.a", 4);
  sim.addModule("top.sub");
  EXPECT_EQ(setVector("top.a", {{1, 0}}, 3), 1);
  EXPECT_EQ(setVector("top.sub", {{1, 0}}, accNoDelay), 1);
  s_setval_value v{};
  v.format = accScalarVal;
  s_setval_delay d{};
  EXPECT_EQ(acc_set_value(sim.objectHandle("top.a"), &v, &d), 1);
  EXPECT_EQ(acc_set_value(sim.objectHandle("top.a"), nullptr, &d), 1);
  EXPECT_EQ(sim.bits("top.a"), "xxxx");
  EXPECT_EQ(sim.errors().size(), 4u);
}

struct ForceCase {
  const char* name;
  bool net;
  // A released net falls back to its driver value 10, whose bit 0 differs from the forced 11 and
  // so reports acc0; a released reg keeps 11 and reports nothing.
  const char* afterRelease;  // a reg keeps the forced value, a net shows its driver again
  std::vector<int> logicsAfterRelease;
};

void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class SimDoubleForceTest : public SimDoubleValueTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(SimDoubleForceTest, ForceHoldsAgainstAssignmentsUntilRelease) {
  const ForceCase& c = GetParam();
  c.net ? sim.addNet("top.s", 2) : sim.addReg("top.s", 2);
  sim.setValue("top.s", "00");
  acc_vcl_add(sim.objectHandle("top.s"), watch, nullptr, vcl_verilog_logic);
  // Forcing 11 changes bit 0 from 0 to 1, the only callback while forced, because later
  // assignments change just the underlying value.
  EXPECT_EQ(setVector("top.s", {{3, 0}}, accForceFlag), 0);
  EXPECT_TRUE(sim.forced("top.s"));
  sim.setValue("top.s", "10");                             // underlying only
  EXPECT_EQ(setVector("top.s", {{0, 0}}, accNoDelay), 0);  // so is this
  // This last assignment sets the driver value that a net shows again after release.
  sim.setValue("top.s", "10");
  EXPECT_EQ(sim.bits("top.s"), "11");
  EXPECT_EQ(logics(), std::vector<int>{acc1});

  changes.clear();
  EXPECT_EQ(setVector("top.s", {{0, 0}}, accReleaseFlag), 0);
  EXPECT_FALSE(sim.forced("top.s"));
  EXPECT_EQ(sim.bits("top.s"), c.afterRelease);
  EXPECT_EQ(logics(), c.logicsAfterRelease);
  EXPECT_EQ(sim.calls("acc_set_value").back().text, "acc_set_value top.s 2'b00 accReleaseFlag");
}

INSTANTIATE_TEST_SUITE_P(RegAndNet, SimDoubleForceTest,
                         ::testing::Values(ForceCase{"reg", false, "11", {}},
                                           ForceCase{"net", true, "10", {acc0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bit 0 is the last character; 0 is (a0,b0), 1 (a1,b0), z (a0,b1) and x (a1,b1), so bits 1..0 = x1
// give aval 3 and bval 2, and bits 39..38 = 1z give 0x80 and 0x40 in the second pair, whose bits
// above 7, preset to all ones, must be cleared.
TEST_F(SimDoubleTest, FetchValueFillsEveryPairAndClearsBitsAboveTheWidth) {
  sim.addReg("top.w", 40);
  sim.setValue("top.w", "1z" + std::string(36, '0') + "x1");
  std::vector<s_acc_vecval> pairs(2, {-1, -1});
  s_acc_value v{};
  v.format = accVectorVal;
  v.value.vector = pairs.data();
  EXPECT_NE(acc_fetch_value(sim.objectHandle("top.w"), "%%", &v), nullptr);
  EXPECT_EQ(pairs[0].aval, 3);
  EXPECT_EQ(pairs[0].bval, 2);
  EXPECT_EQ(pairs[1].aval, 0x80);
  EXPECT_EQ(pairs[1].bval, 0x40);

  v.format = accScalarVal;
  // Only vector format with "%%" is served; each of the two refusals adds one error.
  EXPECT_EQ(acc_fetch_value(sim.objectHandle("top.w"), "%%", &v), nullptr);
  v.format = accVectorVal;
  EXPECT_EQ(acc_fetch_value(sim.objectHandle("top.w"), "%b", &v), nullptr);
  EXPECT_EQ(sim.errors().size(), 2u);
}

// A string longer than the width, a bad character and an unknown object are refused with an error
// each; a shorter string is zero-extended and a number is cut to the width, 0xFF to 7 for 3 bits.
TEST_F(SimDoubleTest, TestSideValuesAreChecked) {
  sim.addReg("top.r", 3);
  EXPECT_FALSE(sim.setValue("top.r", "1010"));  // longer than the width
  EXPECT_FALSE(sim.setValue("top.r", "1q"));
  EXPECT_FALSE(sim.setValue("top.none", 1));
  EXPECT_TRUE(sim.setValue("top.r", "1"));  // zero-extended
  EXPECT_EQ(sim.bits("top.r"), "001");
  EXPECT_TRUE(sim.setValue("top.r", 0xFFu));  // cut to the width
  EXPECT_EQ(sim.value("top.r"), 7u);
  EXPECT_EQ(sim.errors().size(), 3u);
}

// ---------------------------------------------------------------- memories

namespace {
struct MemoryCase {
  int width;
  std::string bits;                  // word 1
  std::vector<unsigned> aval, bval;  // its image bytes
};

// Bytes are read through unsigned char so that 0x80 and above compare as positive values.
std::vector<unsigned> bytesAt(const PLI_BYTE8* p, int n) {
  std::vector<unsigned> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(p[i]));
  return out;
}

std::string repeat(int n, char c) { return std::string(n, c); }
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << "width " << c.width << " word " << c.bits; }
}  // namespace

class SimDoubleMemoryTest : public SimDoubleTest, public ::testing::WithParamInterface<MemoryCase> {};

// Each word in the image takes 2 * groups bytes, aval bytes then bval bytes; the cases show each
// 32-bit chunk stored most significant byte first, with chunks going from the least significant
// upward.
TEST_P(SimDoubleMemoryTest, ImageLayoutRoundTrip) {
  const MemoryCase& c = GetParam();
  // One group per 8 bits, rounded up: width 33 gives 5.
  int groups = (c.width + 7) / 8;
  ASSERT_EQ(c.aval.size(), static_cast<size_t>(groups));
  sim.addMemory("top.m", 3, c.width);
  void* t = sim.addTaskCall("$krv_Memory", "top", {"top.m"});
  s_tfnodeinfo info{};
  p_tfnodeinfo got = nullptr;
  rec.hook = [&](int) { got = tf_nodeinfo(1, &info); };
  sim.deliver(t, reason_checktf);
  ASSERT_EQ(got, &info);
  EXPECT_EQ(info.node_type, tf_memory_node);
  EXPECT_EQ(info.node_mem_size, 3);
  EXPECT_EQ(info.node_vec_size, c.width);
  EXPECT_EQ(info.node_ngroups, groups);
  EXPECT_STREQ(info.node_symbol, "top.m");
  EXPECT_EQ(reinterpret_cast<handle>(info.node_handle), sim.objectHandle("top.m"));

  ASSERT_TRUE(sim.setWord("top.m", 1, c.bits));
  const PLI_BYTE8* word1 = info.node_value.memoryval_p + 2 * groups;
  EXPECT_EQ(bytesAt(word1, groups), c.aval);
  EXPECT_EQ(bytesAt(word1 + groups, groups), c.bval);
  // Writing word 1 leaves its neighbours all x, so a word does not spill into the next.
  EXPECT_EQ(sim.word("top.m", 0), repeat(c.width, 'x'));
  EXPECT_EQ(sim.word("top.m", 2), repeat(c.width, 'x'));

  // The other way: bytes written into the image read back as the same word.
  PLI_BYTE8* word2 = info.node_value.memoryval_p + 4 * groups;
  for (int i = 0; i < groups; ++i) {
    word2[i] = static_cast<PLI_BYTE8>(c.aval[i]);
    word2[groups + i] = static_cast<PLI_BYTE8>(c.bval[i]);
  }
  EXPECT_EQ(sim.word("top.m", 2), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Widths, SimDoubleMemoryTest,
                         ::testing::Values(MemoryCase{1, "x", {0x01}, {0x01}},
                                           MemoryCase{8, "1010z101", {0xA5}, {0x08}},
                                           // 0x1_12345678 with bit 32 z: the last chunk is one byte.
                                           MemoryCase{33,
                                                      "z00010010001101000101011001111000",
                                                      {0x12, 0x34, 0x56, 0x78, 0x00},
                                                      {0, 0, 0, 0, 0x01}},
                                           // 0x2A_89ABCDEF_01234567: chunks of 4, 4 and 1 bytes.
                                           MemoryCase{70,
                                                      "101010"
                                                      "10001001101010111100110111101111"
                                                      "00000001001000110100010101100111",
                                                      {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x2A},
                                                      {0, 0, 0, 0, 0, 0, 0, 0, 0}}),
                         [](const auto& info) { return "width" + std::to_string(info.param.width); });

// tf_nodeinfo refuses a reg argument, marking node_type null, as well as arguments 0 and 3 and a
// null info pointer; with the call outside a delivery that makes 5 errors.
TEST_F(SimDoubleTest, NodeInfoRefusesWhatIsNotAMemoryArgument) {
  sim.addMemory("top.m", 2, 8);
  sim.addReg("top.r", 8);
  void* t = sim.addTaskCall("$krv_Memory", "top", {"top.r", "top.m"});
  s_tfnodeinfo info{};
  rec.hook = [&](int) {
    EXPECT_EQ(tf_nodeinfo(1, &info), nullptr);
    EXPECT_EQ(info.node_type, tf_null_node);
    EXPECT_EQ(tf_nodeinfo(3, &info), nullptr);
    EXPECT_EQ(tf_nodeinfo(0, &info), nullptr);
    EXPECT_EQ(tf_nodeinfo(2, nullptr), nullptr);
    EXPECT_NE(tf_nodeinfo(2, &info), nullptr);
  };
  sim.deliver(t, reason_checktf);
  EXPECT_EQ(tf_nodeinfo(2, &info), nullptr);  // outside any delivery
  EXPECT_EQ(sim.errors().size(), 5u);
}

// ---------------------------------------------------------------- parameters

TEST_F(SimDoubleTest, ParametersOfThreeKinds) {
  // The string parameter's text comes back through the double from acc_fetch_paramval and is read
  // with krv_Text_From_Double; asking a reg for its parameter value or type gives 0 and one error
  // each.
  sim.addIntParam("top.WIDTH", 42);
  sim.addRealParam("top.RATIO", 2.5);
  sim.addStringParam("top.NAME", "hello");
  sim.addReg("top.r");
  handle w = sim.objectHandle("top.WIDTH"), r = sim.objectHandle("top.RATIO"), n = sim.objectHandle("top.NAME");
  EXPECT_EQ(acc_fetch_paramtype(w), accIntegerParam);
  EXPECT_EQ(acc_fetch_paramtype(r), accRealParam);
  EXPECT_EQ(acc_fetch_paramtype(n), accStringParam);
  EXPECT_EQ(acc_fetch_paramval(w), 42.0);
  EXPECT_EQ(acc_fetch_paramval(r), 2.5);
  EXPECT_STREQ(krv_Text_From_Double(acc_fetch_paramval(n)), "hello");
  EXPECT_EQ(acc_fetch_type(n), accParameter);
  EXPECT_EQ(acc_fetch_paramval(sim.objectHandle("top.r")), 0.0);
  EXPECT_EQ(acc_fetch_paramtype(sim.objectHandle("top.r")), 0);
  EXPECT_EQ(sim.errors().size(), 2u);
}

// ---------------------------------------------------------------- hierarchy

class SimDoubleDesignTest : public SimDoubleTest {
 protected:
  void SetUp() override {
    SimDoubleTest::SetUp();
    sim.addModule("top", "tb", "tb.v", 3);
    sim.addReg("top.dut.a", 8);  // top.dut made on demand
    sim.addNet("top.dut.b", 7, 4);
    sim.addNamedEvent("top.dut.ev");
    sim.addIntegerVar("top.dut.i");
    sim.addModule("top.dut.sub", "leaf");
    sim.addMemory("top.dut.mem", 16, 8);
    sim.addIntParam("top.dut.P", 1);
    sim.addModule("other");
  }
  handle h(const char* name) { return sim.objectHandle(name); }
  // Starts from null and feeds each result back as the previous object until null ends the walk.
  std::vector<std::string> walk(std::function<handle(handle)> next) {
    std::vector<std::string> names;
    for (handle o = next(nullptr); o; o = next(o)) names.push_back(acc_fetch_fullname(o));
    return names;
  }
};

TEST_F(SimDoubleDesignTest, TypesSizesAndRanges) {
  struct Row {
    const char* name;
    int type, size, msb, lsb;
  };
  // A memory reports accUnknown, its word count as size and its word's bit range; an integer
  // variable is 32 bits from 31 to 0.
  for (const Row& r : {Row{"top.dut.a", accReg, 8, 7, 0}, Row{"top.dut.b", accNet, 4, 7, 4},
                       Row{"top.dut.i", accIntegerVar, 32, 31, 0}, Row{"top.dut.mem", accUnknown, 16, 7, 0}}) {
    SCOPED_TRACE(r.name);
    PLI_INT32 msb = -1, lsb = -1;
    EXPECT_EQ(acc_fetch_type(h(r.name)), r.type);
    EXPECT_EQ(acc_fetch_size(h(r.name)), r.size);
    EXPECT_EQ(acc_fetch_range(h(r.name), &msb, &lsb), 0);
    EXPECT_EQ(msb, r.msb);
    EXPECT_EQ(lsb, r.lsb);
  }
  EXPECT_EQ(acc_fetch_type(h("top.dut.ev")), accNamedEvent);
  EXPECT_EQ(acc_fetch_size(h("top.dut.ev")), 1);
  EXPECT_EQ(acc_fetch_type(h("top.dut")), accModule);
  EXPECT_EQ(acc_fetch_size(h("top.dut")), 0);
  EXPECT_TRUE(sim.errors().empty());
}

TEST_F(SimDoubleDesignTest, WalksParentsNamesAndLocations) {
  // The type list ends with 0; objects come in the order they were added, and a null parent walks
  // the top-level modules.
  PLI_INT32 types[] = {accNet, accReg, 0};
  EXPECT_EQ(walk([&](handle p) { return acc_next(types, h("top.dut"), p); }),
            (std::vector<std::string>{"top.dut.a", "top.dut.b"}));
  PLI_INT32 params[] = {accIntegerParam, 0};
  EXPECT_EQ(walk([&](handle p) { return acc_next(params, h("top.dut"), p); }),
            std::vector<std::string>{"top.dut.P"});
  EXPECT_EQ(walk([&](handle p) { return acc_next_child(nullptr, p); }),
            (std::vector<std::string>{"top", "other"}));
  EXPECT_EQ(walk([&](handle p) { return acc_next_child(h("top.dut"), p); }),
            std::vector<std::string>{"top.dut.sub"});
  EXPECT_EQ(acc_handle_parent(h("top.dut.a")), h("top.dut"));
  EXPECT_EQ(acc_handle_parent(h("top.dut")), h("top"));
  EXPECT_EQ(acc_handle_parent(h("top")), nullptr);
  EXPECT_STREQ(acc_fetch_defname(h("top")), "tb");
  EXPECT_STREQ(acc_fetch_defname(h("top.dut")), "dut");
  EXPECT_STREQ(acc_fetch_defname(h("top.dut.sub")), "leaf");
  s_location loc{};
  EXPECT_EQ(acc_fetch_location(&loc, h("top")), 1);
  EXPECT_EQ(loc.line_no, 3);
  EXPECT_STREQ(loc.filename, "tb.v");
  EXPECT_TRUE(sim.errors().empty());
  // A previous object outside the scope ends the walk with an error.
  EXPECT_EQ(acc_next(types, h("top.dut"), h("other")), nullptr);
  EXPECT_EQ(sim.errors().size(), 1u);
}

// A name is first tried as a full name, then inside the scope of the instance being delivered;
// outside a delivery a relative name simply gives null without an error.
TEST_F(SimDoubleDesignTest, NamesResolveFullThenInTheDeliveredScope) {
  void* t = sim.addTaskCall("$krv", "top.dut");
  handle inScope = nullptr, full = nullptr;
  rec.hook = [&](int) {
    inScope = acc_handle_object("a");
    full = acc_handle_object("other");
  };
  sim.deliver(t, reason_calltf);
  EXPECT_EQ(inScope, h("top.dut.a"));
  EXPECT_EQ(full, h("other"));
  EXPECT_EQ(acc_handle_object("a"), nullptr);  // no scope outside a delivery
  EXPECT_EQ(acc_handle_object(""), nullptr);
  EXPECT_EQ(acc_handle_object("top.nothing"), nullptr);
  EXPECT_TRUE(sim.errors().empty());
  // addReg refuses a name already taken and a name with no module above it.
  EXPECT_FALSE(sim.addReg("top.dut.a"));  // taken
  EXPECT_FALSE(sim.addReg("loose"));      // outside any module
}

// ---------------------------------------------------------------- bad handles

TEST_F(SimDoubleDesignTest, NullAndForeignHandlesAreRefused) {
  int foreign = 0;
  PLI_INT32 types[] = {accNet, 0};
  s_location loc{};
  PLI_INT32 msb, lsb;
  std::vector<s_acc_vecval> pairs(1);
  s_acc_value v{};
  v.format = accVectorVal;
  v.value.vector = pairs.data();
  s_setval_delay d{};
  // Each of the 14 acc calls adds one error for a null handle and one for a foreign one, and
  // acc_next_child with a foreign parent adds one more: 2 * 14 + 1 = 29.
  for (handle bad : {static_cast<handle>(nullptr), reinterpret_cast<handle>(&foreign)}) {
    size_t before = sim.errors().size();
    EXPECT_EQ(acc_fetch_type(bad), 0);
    EXPECT_EQ(acc_fetch_size(bad), 0);
    EXPECT_EQ(acc_fetch_range(bad, &msb, &lsb), 1);
    EXPECT_EQ(acc_fetch_fullname(bad), nullptr);
    EXPECT_EQ(acc_fetch_defname(bad), nullptr);
    EXPECT_EQ(acc_fetch_location(&loc, bad), 0);
    EXPECT_EQ(acc_handle_parent(bad), nullptr);
    EXPECT_EQ(acc_next(types, bad, nullptr), nullptr);
    EXPECT_EQ(acc_fetch_paramval(bad), 0.0);
    EXPECT_EQ(acc_fetch_paramtype(bad), 0);
    EXPECT_EQ(acc_fetch_value(bad, "%%", &v), nullptr);
    EXPECT_EQ(acc_set_value(bad, &v, &d), 1);
    acc_vcl_add(bad, watch, nullptr, vcl_verilog_logic);
    acc_vcl_delete(bad, watch, nullptr, vcl_verilog_logic);
    EXPECT_EQ(sim.errors().size() - before, 14u);
  }
  EXPECT_EQ(acc_next_child(reinterpret_cast<handle>(&foreign), nullptr), nullptr);
  size_t before = sim.errors().size();
  EXPECT_EQ(before, 29u);
  void* badInstance = &foreign;
  PLI_INT32 high;
  // The four tf calls and the delivery each add one error per bad instance, 2 * 5 = 10, and leave
  // no delay or synch behind; the return values differ by routine as checked.
  for (void* inst : {static_cast<void*>(nullptr), badInstance}) {
    EXPECT_EQ(tf_isynchronize(inst), 1);
    EXPECT_EQ(tf_isetlongdelay(1, 0, inst), 0);
    EXPECT_EQ(tf_iclearalldelays(inst), 0);
    EXPECT_EQ(tf_igetlongtime(&high, inst), 0);
    sim.deliver(inst, reason_synch);
  }
  EXPECT_EQ(sim.errors().size() - before, 10u);
  EXPECT_TRUE(sim.armedDelays().empty());
  EXPECT_EQ(sim.pendingSynchs(), 0u);
  // Wrong kinds.
  EXPECT_EQ(acc_fetch_defname(h("top.dut.a")), nullptr);
  EXPECT_EQ(acc_next(types, h("top.dut.a"), nullptr), nullptr);
  EXPECT_EQ(acc_fetch_range(h("top.dut"), &msb, &lsb), 1);
  EXPECT_EQ(acc_fetch_value(h("top.dut.mem"), "%%", &v), nullptr);
  EXPECT_EQ(sim.errors().size() - before, 14u);
}

// ---------------------------------------------------------------- command line, errors, log

TEST_F(SimDoubleTest, ArgumentsErrorsAndTheCallLog) {
  // Before setArgs the count is 0 and argv is still an array, ending with null at once; after it
  // argv ends with null after the last argument.
  EXPECT_EQ(acc_fetch_argc(), 0);
  ASSERT_NE(acc_fetch_argv(), nullptr);
  EXPECT_EQ(acc_fetch_argv()[0], nullptr);
  sim.setArgs({"sim.vvp", "+seed=3"});
  EXPECT_EQ(acc_fetch_argc(), 2);
  char** argv = acc_fetch_argv();
  EXPECT_STREQ(argv[1], "+seed=3");
  EXPECT_EQ(argv[2], nullptr);

  sim.advance(4);
  // tf_error formats its text like printf into the error list, and the log entry keeps the time 4.
  tf_error("bad %s %d", "thing", 7);
  EXPECT_EQ(sim.errors(), std::vector<std::string>{"bad thing 7"});
  ASSERT_EQ(sim.calls("tf_error").size(), 1u);
  EXPECT_EQ(sim.calls("tf_error")[0].time, 4u);
  EXPECT_EQ(sim.calls().size(), 6u);  // argc, argv twice, argc, argv, tf_error
  sim.clearCalls();
  EXPECT_TRUE(sim.calls().empty());
}
