// The packet sequence checker on the double: a scripted bench process hands
// sent and collected packets to the checker while simulated time advances.
#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvBasePacketGenerator.h"
#include "KrvCheckSequencePacket.h"
#include "KrvCoreGlobals.h"
#include "KrvEntry.h"
#include "KrvPacket.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class PairPacket : public KrvPacket {
 public:
  // a takes the low 8 bits and b the 16 above it.
  PairPacket() {
    a.set_Field(this, 8);
    b.set_Field(this, 16);
  }
  KrvField a, b;
};

// Hands out bound packets; it owns every packet it made, so the checker must
// give them back rather than delete them.
class PairGen : public KrvBasePacketGenerator {
 public:
  // shape is only a model for the generator's records; it names the fields a and b, the names
  // printed for every packet this generator hands out.
  PairGen() {
    CreateInfos(shape);
    SetFieldName(shape.a, "a");
    SetFieldName(shape.b, "b");
  }
  // Adds five packets, only when the pool is empty; made keeps ownership of each one, so the pool
  // only lends them.
  void refill_Pool() override {
    if (GetPoolSize() > 0) return;
    for (int i = 0; i < 5; ++i) {
      made.push_back(std::make_unique<PairPacket>());
      AddPackets(made.back().get(), 1);
    }
  }
  // Packets handed out and not given back.
  size_t outstanding() const { return made.size() - GetPoolSize(); }

  PairPacket shape;
  std::vector<std::unique_ptr<PairPacket>> made;
};

enum Kind { pooled, bare, none };

// One report to the checker at a simulation time.
struct Report {
  uint64_t at;
  uint32_t source;
  uint32_t a, b;
  uint32_t status = krvGood;
  // Status defaults to good and kind to pooled unless a helper overrides them.
  Kind kind = pooled;  // bare: made with new, without generator; none: a null packet
};

Report sent(uint64_t at, uint32_t a, uint32_t b, uint32_t status = krvGood) {
  return {at, krvSender, a, b, status};
}
Report collected(uint64_t at, uint32_t a, uint32_t b, uint32_t status = krvGood, Kind kind = pooled) {
  return {at, krvCollector, a, b, status, kind};
}

// Walks the script in its own process, each report at its time.
class ScriptBench : public KrvBase {
 public:
  void run() {
    for (const Report& r : script) {
      // Reports with a time at or before now are sent at once, so several reports at one time go
      // one after another in script order.
      uint64_t now = get_Sim_Time();
      if (r.at > now) wait(uint64_t(r.at - now));
      checker->on_Packet(make(r));
    }
  }
  KrvPacket* make(const Report& r) {
    // none gives a null packet; bare is allocated without a generator, so the checker's disposal
    // must handle both kinds.
    if (r.kind == none) return nullptr;
    PairPacket* p = r.kind == bare ? new PairPacket() : static_cast<PairPacket*>(gen.BindPacket());
    p->a = r.a;
    p->b = r.b;
    p->Set(r.status, r.source, "");
    return p;
  }

  std::vector<Report> script;
  PairGen gen;
  std::unique_ptr<KrvCheckSequencePacket> checker;
};

class SeqCheckTest : public KrvSimTest {
 protected:
  void TearDown() override {
    // Its time-out processes belong to this run's scheduler.
    bench.checker.reset();
    KrvSimTest::TearDown();
  }

  // Reads the entries, builds the checker and starts the script at time 0.
  void run(const std::string& entries, std::vector<Report> script) {
    bench.script = std::move(script);
    // The entries are read inside the bench, before the checker is built, because its constructor
    // reads VERBOSE and TIME_OUT; with no entries no file is read.
    krv_Test_Bench = [this, entries](int, char**) {
      if (!entries.empty()) {
        write_File("entries.txt", "START:\n" + entries);
        // A failed ASSERT here returns from this lambda only, not from the test.
        ASSERT_TRUE(Read_Ext_File("entries.txt"));
      }
      bench.checker = std::make_unique<KrvCheckSequencePacket>();
      bench.checker->set_Name("chk");
      bench.StartThread(&bench, &ScriptBench::run, "script");
    };
    sim().start();
  }
  KrvCheckSequencePacket& chk() { return *bench.checker; }
  // Order: good from sender, good from collector, ignored from sender, ignored from collector.
  std::vector<uint32_t> counters() {
    return {chk().get_Good_From_Sender(), chk().get_Good_From_Collector(), chk().get_Ignored_From_Sender(),
            chk().get_Ignored_From_Collector()};
  }
  size_t count_In_Log(const std::string& text) {
    const std::string all = log();
    size_t n = 0;
    // The search restarts one character after each hit, so overlapping hits are counted too.
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  // The full print of a PairPacket with no name; a and b are the hex digits as printed.
  static std::string print_Text(const std::string& a, const std::string& b) {
    return "-----------------------  Start Print Packet  -----------------------\n"
           "\tPacket info \n\tPacket name is: \n\tNumber of Fields: 2\n"
           "\tNo 0: a : 0x" +
           a + "\n\tNo 1: b : 0x" + b +
           "\n"
           "-----------------------  End Print Packet  -----------------------\n";
  }
  // The stop path is not part of this block; tests add it themselves where it appears.
  static std::string checker_Error(const std::string& message) {
    return "Error ***: from KrvCheckSequencePacket object\nobject name is chk\nThe error is " + message +
           "\nstop simulation\n";
  }
  static constexpr const char* verbose_Notice =
      "verbose == false (VERBOSE parameter not exists or file isn't readed yet)\n";
  static constexpr const char* time_Out_Notice =
      "time out not active (TIME_OUT parameter not exists or file isn't readed yet)\n";

  ScriptBench bench;
};

TEST_F(SeqCheckTest, PacketsCollectedInOrderMatchTheSentOnesAndAreAllGivenBack) {
  run("BOOL: VERBOSE true\n",
      {sent(0, 0x12, 0x3456), sent(0, 0x78, 0x9ABC), collected(5, 0x12, 0x3456), collected(5, 0x78, 0x9ABC)});
  // Both pairs are compared at time 5, and every packet goes back to the generator.
  sim().advance(5);
  EXPECT_THAT(log(), HasSubstr(std::string(time_Out_Notice) +
                               "\nchk:  Getting full (Good) packet from Sender. Packet No: 0.\n time is 0\n"
                               "\nchk:  Getting full (Good) packet from Sender. Packet No: 1.\n time is 0\n"
                               "\nchk:  Getting full (Good) packet from collector. Packet No: 0.\n time is 5\n"
                               "(Good) equal packet no 0 collected at time 5\n"
                               "\nchk:  Getting full (Good) packet from collector. Packet No: 1.\n time is 5\n"
                               "(Good) equal packet no 1 collected at time 5\n"));
  EXPECT_THAT(log(), Not(HasSubstr(verbose_Notice)));
  EXPECT_EQ(counters(), (std::vector<uint32_t>{2, 2, 0, 0}));
  EXPECT_EQ(chk().get_Waiting_Count(), 0u);
  EXPECT_EQ(bench.gen.outstanding(), 0u);
  EXPECT_EQ(sim().stopCount(), 0);

  const size_t before = log().size();
  chk().report();
  EXPECT_EQ(log().substr(before),
            "report from KrvCheckSequencePacket object name: chk\n2 good packet from sender\n"
            "2 good packet from collector\n0 ignore packet from sender\n0 ignore packet from collector\n");
}

TEST_F(SeqCheckTest, AMismatchPrintsTheDifferenceAndBothPacketsThenStopsAtTheEndOfItsStep) {
  run("", {sent(0, 0x12, 0x3456), sent(0, 0x55, 0x0001), collected(4, 0x12, 0x3457)});
  EXPECT_THAT(log(), HasSubstr(std::string(verbose_Notice) + time_Out_Notice));
  sim().advance(4);
  // The difference shows the collected value 3457 before the sent 3456; then both packets print,
  // and the stop carries time 4.
  EXPECT_THAT(log(),
              HasSubstr("----------print the difference fields----------\n\n\n"
                        "------diff in field no 1 ------\n3457\n3456\n"
                        "print sent packet fields\n" +
                        print_Text("12", "3456") + "print collected packet fields\n" + print_Text("12", "3457") +
                        checker_Error("packet not equal stop simulation") + stop_Path_Text("4")));
  EXPECT_THAT(log(), Not(HasSubstr("Getting full")));  // not verbose
  EXPECT_EQ(sim().stopCount(), 1);
  // Both sent packets count as good, but only one collected packet arrives.
  EXPECT_EQ(counters(), (std::vector<uint32_t>{2, 1, 0, 0}));
  // The second sent packet waits; the two compared ones were given back.
  EXPECT_EQ(chk().get_Waiting_Count(), 1u);
  EXPECT_EQ(bench.gen.outstanding(), 1u);
}

TEST_F(SeqCheckTest, AnUnmatchedPacketTimesOutAfterTimeOutTicksOnceAndAMatchedOneIsGivenBackSilently) {
  // TIME_OUT is a 64-bit 0x14, 20 ticks: packets sent at 3 are due at 23.
  run("BIT_VEC: TIME_OUT 64 0x14\n",
      {sent(3, 0x01, 0x0002), sent(3, 0x03, 0x0004), collected(10, 0x01, 0x0002), collected(100, 0x03, 0x0004)});
  EXPECT_TRUE(chk().is_Time_Out_Active());
  EXPECT_EQ(chk().get_Time_Out().GetUint64(), 20u);
  sim().advance(22);
  EXPECT_THAT(log(), Not(HasSubstr("time out")));
  EXPECT_EQ(bench.gen.outstanding(), 2u);  // the matched one waits for its time-out
  sim().advance(1);
  // Only the unmatched second packet, still waiting at 23, is reported as timed out.
  EXPECT_THAT(log(), HasSubstr("time out for good packet\npacket info\n" + print_Text("03", "0004") +
                               checker_Error("stop simulation") + "stop simulation from Quorbel\n"));
  EXPECT_THAT(log(), HasSubstr("now time          : 23\n"));
  EXPECT_EQ(sim().stopCount(), 1);
  EXPECT_EQ(bench.gen.outstanding(), 1u);
  // The timed-out packet stays in the waiting list and is still held, so the collected copy at 100
  // matches it.
  EXPECT_EQ(chk().get_Waiting_Count(), 1u);
  // Later periods of either time-out touch nothing; the late packet still matches.
  sim().advance(77);
  EXPECT_EQ(count_In_Log("time out for good packet"), 1u);
  EXPECT_EQ(sim().stopCount(), 1);
  EXPECT_EQ(counters(), (std::vector<uint32_t>{2, 2, 0, 0}));
  EXPECT_EQ(bench.gen.outstanding(), 0u);
}

TEST_F(SeqCheckTest, ACollectedPacketWithNothingSentIsIgnoredAndDisposedOf) {
  for (Kind kind : {pooled, bare}) {
    SCOPED_TRACE(kind == pooled ? "pooled" : "bare");
    TearDown();
    SetUp();
    // The third report arrives after the only sent packet has been matched, so nothing is left for
    // it to pair with.
    run("BOOL: VERBOSE true\n", {sent(0, 1, 1), collected(1, 1, 1), collected(2, 9, 9, krvGood, kind)});
    sim().advance(2);
    EXPECT_THAT(log(), HasSubstr("\nchk:  Getting full (Good) packet from collector. Packet No: 1.\n time is 2\n"
                                 "sent packet list empty. get packet from collector. ignore\n time is 2\n"));
    // The stray packet counts as ignored from the collector, and both pooled and bare kinds are
    // disposed of.
    EXPECT_EQ(counters(), (std::vector<uint32_t>{1, 1, 0, 1}));
    EXPECT_EQ(bench.gen.outstanding(), 0u);
    EXPECT_EQ(sim().stopCount(), 0);
  }
}

TEST_F(SeqCheckTest, BadPacketsAreDisposedOfUncountedAndNeverCompared) {
  // Non-good packets are logged and disposed of without counting; on the collector side krvMaybe
  // and the raw status 7 both log as BAD.
  run("BOOL: VERBOSE true\n", {sent(0, 7, 7, krvBad), sent(0, 1, 2), collected(1, 5, 5, krvMaybe),
                               collected(2, 1, 2, 7), collected(3, 1, 2)});
  sim().advance(3);
  EXPECT_THAT(log(), HasSubstr("Detected packet while status krvBad || krvMaybe from sender at time 0\n"
                               "\nchk:  Getting full (Good) packet from Sender. Packet No: 0.\n"));
  EXPECT_THAT(log(), HasSubstr("chk: Detected received packet while status BAD at time 1\n"
                               "chk: Detected received packet while status BAD at time 2\n"
                               "\nchk:  Getting full (Good) packet from collector. Packet No: 0.\n time is 3\n"
                               "(Good) equal packet no 0 collected at time 3\n"));
  EXPECT_EQ(counters(), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(bench.gen.outstanding(), 0u);
  EXPECT_EQ(sim().stopCount(), 0);
}

TEST_F(SeqCheckTest, ANullPacketIsReportedAndChangesNothing) {
  // The null report stops the run, yet the later collected packet still matches the sent one.
  run("", {sent(0, 1, 2), collected(1, 0, 0, krvGood, none), collected(2, 1, 2)});
  sim().advance(1);
  EXPECT_THAT(log(), HasSubstr(checker_Error("a null packet can not be checked")));
  EXPECT_EQ(sim().stopCount(), 1);
  sim().advance(1);
  EXPECT_EQ(counters(), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(bench.gen.outstanding(), 0u);
}

TEST_F(SeqCheckTest, TheConstructorTakesOnlyEntriesOfTheRightKind) {
  struct Case {
    const char* entries;
    bool verbose, time_Out;
    uint64_t length;
  };
  // Entries of the wrong kind, such as NUMBER for either name, are ignored; a TIME_OUT wider than
  // 64 bits is held at the largest 64-bit value.
  const Case cases[] = {
      {"", false, false, 0},
      {"BOOL: VERBOSE false\nBIT_VEC: TIME_OUT 8 0xFF\n", false, true, 0xFF},
      {"BOOL: VERBOSE true\nNUMBER: TIME_OUT 5\n", true, false, 0},
      {"NUMBER: VERBOSE 1\nBIT_VEC: TIME_OUT 64 0xFFFFFFFFFFFFFFFF\n", false, true, ~uint64_t(0)},
      // Beyond any reachable time: held at the largest, not cut to its low bits.
      {"BIT_VEC: TIME_OUT 72 0x10000000000000000\n", false, true, ~uint64_t(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    TearDown();
    SetUp();
    run(c.entries, {});
    EXPECT_EQ(chk().is_Verbose(), c.verbose);
    EXPECT_EQ(chk().is_Time_Out_Active(), c.time_Out);
    EXPECT_EQ(chk().get_Time_Out().GetSize(), 64u);
    EXPECT_EQ(chk().get_Time_Out().GetUint64(), c.length);
    const bool has_Verbose_Bool = std::string(c.entries).find("BOOL: VERBOSE") != std::string::npos;
    // The verbose notice appears whenever there is no BOOL VERBOSE entry at all, even one set to
    // false, and the time-out notice whenever the time-out is inactive.
    EXPECT_EQ(log().find(verbose_Notice) != std::string::npos, !has_Verbose_Bool);
    EXPECT_EQ(log().find(time_Out_Notice) != std::string::npos, !c.time_Out);
    EXPECT_EQ(chk().get_Name(), "chk");
  }
}

TEST_F(SeqCheckTest, TimeOutsLongerThanOnePeriodWaitTheirFullLength) {
  struct Case {
    const char* entry;
    uint64_t send_At;
    uint64_t due;  // 0: never within the run
  };
  // Each due time is the send time plus the full length, above 32 bits in the first two cases.
  const Case cases[] = {
      {"BIT_VEC: TIME_OUT 64 0x100000005\n", 7, 7 + 0x100000005ull},
      {"BIT_VEC: TIME_OUT 64 0x2FFFFFFFF\n", 1, 1 + 0x2FFFFFFFFull},
      {"BIT_VEC: TIME_OUT 64 0xFFFFFFFFFFFFFFFF\n", 7, 0},
      {"BIT_VEC: TIME_OUT 72 0x10000000000000000\n", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TearDown();
    SetUp();
    run(c.entry, {sent(c.send_At, 1, 2)});
    // Cases that never fire are checked at 2^36, far beyond the send time yet short of their
    // lengths.
    const uint64_t check_At = c.due ? c.due : uint64_t(1) << 36;
    sim().advanceTo(check_At - 1);
    EXPECT_THAT(log(), Not(HasSubstr("time out for good packet")));
    sim().advance(1);
    EXPECT_EQ(log().find("time out for good packet") != std::string::npos, c.due != 0);
    EXPECT_EQ(sim().stopCount(), c.due ? 1 : 0);
    // No time-out start may be refused as prohibited for these lengths.
    EXPECT_THAT(log(), Not(HasSubstr("prohibited")));
  }
}

TEST_F(SeqCheckTest, ATimeOutOfZeroIsRefusedAndTheMatchedPacketIsStillGivenBack) {
  run("BIT_VEC: TIME_OUT 8 0\n", {sent(0, 1, 2), collected(3, 1, 2)});
  // A zero time-out is refused when its process starts, yet matching and giving back still go on.
  EXPECT_THAT(log(), HasSubstr("StartProc at time 0 is prohibited\nStop Simulation\n"));
  sim().advance(10);
  EXPECT_EQ(counters(), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(bench.gen.outstanding(), 0u);
}

TEST_F(SeqCheckTest, AMismatchedPacketIsNotReportedAgainAsTimedOut) {
  run("BIT_VEC: TIME_OUT 64 0x14\n", {sent(0, 1, 2), collected(5, 1, 3)});
  sim().advance(5);
  EXPECT_THAT(log(), HasSubstr(checker_Error("packet not equal stop simulation")));
  // The sent packet is held until its time-out even after the mismatch, but is then given back
  // without a second report.
  EXPECT_EQ(bench.gen.outstanding(), 1u);  // the sent one, until its time-out
  sim().advance(60);
  EXPECT_THAT(log(), Not(HasSubstr("time out for good packet")));
  EXPECT_EQ(sim().stopCount(), 1);
  EXPECT_EQ(bench.gen.outstanding(), 0u);
}

TEST_F(SeqCheckTest, DestroyingTheCheckerEndsItsTimeOutsAndGivesBackWhatItHeld) {
  run("BIT_VEC: TIME_OUT 64 0x14\n", {sent(0, 1, 2), sent(0, 3, 4), collected(1, 1, 2)});
  // At time 2 the checker holds the unmatched packet and the matched sent one, which waits for its
  // time-out.
  sim().advance(2);
  EXPECT_EQ(bench.gen.outstanding(), 2u);
  // Destroying the checker gives both back, and no time-out fires afterwards.
  bench.checker.reset();
  EXPECT_EQ(bench.gen.outstanding(), 0u);
  sim().advance(100);
  EXPECT_THAT(log(), Not(HasSubstr("time out")));
  EXPECT_EQ(sim().stopCount(), 0);
}

}  // namespace
