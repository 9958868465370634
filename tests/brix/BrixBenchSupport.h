// Fixture of the whole-bench tests: the bench entry runs against the
// double's model of the Brix top (the signals of brix_tb), reading
// ../Runtime/GenParameters.txt from a run directory as in a real run. The
// design is a pass-through register pipeline that the test clocks.
#ifndef BRIX_BENCH_SUPPORT_H
#define BRIX_BENCH_SUPPORT_H

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "BrixPacketCol.h"
#include "BrixPacketDriver.h"
#include "BrixPacketTb.h"
#include "KrvImage.h"
#include "KrvPacket.h"
#include "KrvTestSim.h"

class BrixBenchTest : public KrvSimTest {
 protected:
  // One rising clock edge as the design saw it: its inputs at the edge.
  struct Edge {
    uint64_t time;
    uint32_t valid, data, pulse, rst;
  };

  void SetUp() override {
    KrvSimTest::SetUp();
    KrvPacket::set_Store_Values(false);
    std::filesystem::create_directories("Runtime");
    std::filesystem::create_directories("run");
    ASSERT_EQ(chdir("run"), 0);
    for (const char* s : {"clk", "rst_n", "data_in_valid", "frame_pulse_in", "data_out_valid", "frame_pulse_out"})
      sim().addReg(top + s);
    sim().addReg(top + "data_in", 32);
    sim().addReg(top + "data_out", 32);
    for (const char* s :
         {"clk", "data_in", "data_in_valid", "frame_pulse_in", "data_out", "data_out_valid", "frame_pulse_out"})
      sim().setValue(top + s, 0);
    sim().setValue(top + "rst_n", 1);  // high, so the bench's first write is a fall
    // A test that sets up again runs a new design.
    edges.clear();
    pipe.clear();
    out_Count = given_Count = 0;
  }

  void TearDown() override {
    // Its processes stay parked for good: nothing calls into it any more.
    if (tb) {
      delete tb->GetDriver();
      delete tb->GetCollector();
      delete tb;
      tb = nullptr;
    }
    KrvSimTest::TearDown();
    KrvPacket::set_Store_Values(false);
  }

  // The entry lines every bench test shares, one key per line.
  static std::vector<std::string> base_Lines() {
    return {"SIG: S_CLOCK brix_tb. clk",
            "SIG: S_RST brix_tb. rst_n",
            "SIG: S_DATA_IN brix_tb. data_in",
            "SIG: S_DATA_IN_VALID brix_tb. data_in_valid",
            "SIG: S_FRAME_PULSE_IN brix_tb. frame_pulse_in",
            "SIG: S_DATA_OUT brix_tb. data_out",
            "SIG: S_DATA_OUT_VALID brix_tb. data_out_valid",
            "SIG: S_FRAME_PULSE_OUT brix_tb. frame_pulse_out",
            "STR: S_START_MSG bench_up",
            "BOOL: B_PRINT_GOOD_COMPARE true",
            "NUMBER: KRV_DEBUG_LEVEL 1",
            "BOOL: KRV_STOP_ON_ERROR true",
            "GC: G_DATA_EN 8 3",
            "NUMBER: N_BRIX_COLOR_MONOCHROME 1",
            "NUMBER: N_BRIX_COLOR_RGB 2",
            "NUMBER: N_BRIX_COLOR_RGBA 3",
            "NUMBER: N_BRIX_NUM_PALLETES 1",
            "NUMBER: N_BRIX_FRAMES_PROGRESSIVE 0",
            "NUMBER: N_BRIX_FRAMES_INTERLACED 1",
            "NUMBER: N_BRIX_MODE_SIMPLE_HDR 0",
            "NUMBER: N_BRIX_MODE_EXTEND_HDR 1",
            "NUMBER: BRIX_TRANS_TYPE_RESERVE_A 0xAA",
            "NUMBER: BRIX_TRANS_TYPE_RESERVE_B 0x55",
            "NUMBER: BRIX_CONTAINER_TYPE_RESERVE 0x5A",
            "NUMBER: BRIX_PACKET_DEF_ELEM_GEN 3",
            "GC: G_BRIX_CLIP_ID 32 0xC11D",
            "NUMBER: RAND_SEED 2",
            "NUMBER: SEED 77"};
  }

  // Writes the entry file: the shared lines without those naming a key of
  // omit, then more; a later line replaces an earlier one of the same key.
  void entries(const std::string& more, const std::vector<std::string>& omit = {}) {
    std::string text = "START:\n";
    for (const std::string& line : base_Lines()) {
      bool skip = false;
      for (const std::string& key : omit) skip = skip || line.find(" " + key + " ") != std::string::npos;
      if (!skip) text += line + "\n";
    }
    write_File("../Runtime/GenParameters.txt", text + more);
  }

  // A gray picture of 8 bits per pixel in Runtime/, as its entries.
  std::string gray_Picture(uint32_t index, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
    KrvImage img;
    EXPECT_TRUE(img.Create(w, h, KrvImageInfo::format_Bmp, 8, 8, KrvImageInfo::color_Gray, 0));
    for (uint32_t i = 0; i < pixels.size(); ++i) img.SetPix(i % w, i / w, pixels[i]);
    const std::string name = img.SaveImage("../Runtime/picture" + std::to_string(index) + "_.bmp");
    EXPECT_FALSE(name.empty());
    const std::string n = std::to_string(index);
    return "STR: TEST_IMAGE_FILE." + n + " " + name + "\nNUMBER: TEST_IMAGE_TYPE." + n + " 0\n";
  }

  // The bench entry at the end of compile, as the simulator calls it.
  void start() {
    krv_Test_Bench = [this](int argc, char** argv) { tb = BrixPacketTb::Main(argc, argv); };
    sim().start();
  }

  // n rising edges of a 10-unit clock (first rise at 5), the design
  // registering its inputs at each; the inputs at each rise go to edges.
  // Ends after the next falling edge, or right after the last rise.
  void rises(int n, bool end_On_Rise = false) {
    for (int i = 0; i < n;) {
      sim().advance(5);
      if (sim().value(top + "clk") == 0) {
        design_Edge();
        ++i;
      }
      sim().toggle(top + "clk");
      sim().endSlot();
    }
    if (end_On_Rise) return;
    sim().advance(5);  // to the falling edge
    sim().toggle(top + "clk");
    sim().endSlot();
  }

  // The valid words the design received, in order.
  std::vector<Edge> valid_Words() const {
    std::vector<Edge> out;
    for (const Edge& e : edges)
      if (e.valid) out.push_back(e);
    return out;
  }

  uint32_t in(const std::string& s) const { return static_cast<uint32_t>(sim().value(top + s)); }

  // Values written by the bench to one signal: (time, value).
  std::vector<std::pair<uint64_t, uint32_t>> writes(const std::string& s) const {
    std::vector<std::pair<uint64_t, uint32_t>> out;
    for (const auto& c : sim().calls("acc_set_value"))
      if (c.object == top + s && !c.value.empty())
        out.emplace_back(c.time, static_cast<uint32_t>(c.value[0].aval));
    return out;
  }

  // The design: `latency` register stages; the valid output word numbered
  // corrupt_Word (from 0 after each reset) leaves with corrupt_Mask xored in.
  // Its output is set before the edge's step, so a word sampled at one edge
  // shows `latency` edges later.
  uint32_t latency = 1;
  int corrupt_Word = -1;
  uint32_t corrupt_Mask = 0;
  // An output valid strobe at the edge of this time, whatever the input.
  uint64_t stray_Valid_At = ~0ull;
  // Valid output words the design gives before its output stops for good;
  // -1: it never stops, 0: its output is dead.
  int stall_After = -1;
  std::vector<Edge> edges;
  BrixPacketTb* tb = nullptr;
  const std::string top = "brix_tb.";

 private:
  void design_Edge() {
    const Edge e{sim().now(), in("data_in_valid"), in("data_in"), in("frame_pulse_in"), in("rst_n")};
    edges.push_back(e);
    Edge stage = e;
    if (!e.rst) {
      pipe.clear();
      out_Count = 0;
      stage = Edge{};
    } else {
      if (!e.valid) stage.data = stage.pulse = 0;
      if (e.valid && static_cast<int>(out_Count++) == corrupt_Word) stage.data ^= corrupt_Mask;
    }
    pipe.push_back(stage);
    Edge out{};
    if (pipe.size() > latency) {
      out = pipe.front();
      pipe.pop_front();
    }
    if (out.valid && stall_After >= 0 && given_Count++ >= static_cast<uint32_t>(stall_After)) out = Edge{};
    if (e.time == stray_Valid_At) out.valid = 1;
    sim().setValue(top + "data_out", out.data);
    sim().setValue(top + "data_out_valid", out.valid);
    sim().setValue(top + "frame_pulse_out", out.pulse);
  }

  std::deque<Edge> pipe;
  uint32_t out_Count = 0;
  uint32_t given_Count = 0;  // valid output words, resets included
};

#endif
