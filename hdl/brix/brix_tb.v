// Top of every Brix run: the free-running clock (10 ns period), the design's
// input registers, and the design (brix_dut.v) between them and its outputs.
//
// Without BRIX_TB_TRAFFIC, the framework's Brix bench drives the inputs (the
// reset included: it pulls rst_n low at the second rising clock edge and
// releases it at the fourth) and checks the outputs; its entry file names
// these signals as brix_tb.<name>.
//
// With the define BRIX_TB_TRAFFIC it is a pure-Verilog testbench that makes
// the bench's traffic itself and checks the design, with no framework:
// - the same reset; inputs written just after rising edges;
// - bursts of 0 to 6 valid words, each burst then one idle clock (data and
//   frame pulse left as they were), the burst lengths drawn by a xorshift
//   generator that also makes the data words;
// - a frame pulse on the first word of each packet, packets of 124 and 46
//   words in turn (the sizes of the bench's two test pictures), a new packet
//   with each release of the reset;
// - inputs recorded at falling edges, as the bench's collector records them,
//   and each output word checked against the oldest word not yet seen: data,
//   frame pulse and a latency of exactly LATENCY edges; a word that is overdue
//   is reported lost; no valid output in reset or with nothing sent, no X or
//   Z on the outputs after the first reset, no frame pulse without a word.
// It does not build packets or pictures: it replays the bench's timing with
// its own data. The first 5 errors after each reset are printed; the last
// line is "brix_tb: C cycles, S words sent, W words compared, F frames, E errors".
//
// Plusargs: +cycles=N  run length in clock periods (default 2000)
// With BRIX_TB_TRAFFIC: +seed=S (default 1, not 0); +mid_reset=C, a second
// reset from the rising edge C to C + 2 (default 0: none); +data_only, which
// checks only what the bench's collector checks: each valid output word's
// data against the oldest recorded input word (the benchmark's comparison).
//   iverilog -g2005 -DBRIX_TB_TRAFFIC -o tb.vvp hdl/brix/brix_dut.v hdl/brix/brix_tb.v
//   vvp -n tb.vvp +cycles=4000 +mid_reset=1500
`timescale 1ns/1ps
module brix_tb;
  parameter LATENCY = 3;

  reg         clk = 1'b0;
  reg         rst_n = 1'b1;  // high before the reset, so its first write is a fall
  reg  [31:0] data_in = 32'h0;
  reg         data_in_valid = 1'b0;
  reg         frame_pulse_in = 1'b0;
  wire [31:0] data_out;
  wire        data_out_valid;
  wire        frame_pulse_out;

  brix_dut #(.WIDTH(32), .LATENCY(LATENCY)) dut (
    .clk(clk), .rst_n(rst_n),
    .data_in(data_in), .data_in_valid(data_in_valid), .frame_pulse_in(frame_pulse_in),
    .data_out(data_out), .data_out_valid(data_out_valid), .frame_pulse_out(frame_pulse_out));

  always #5 clk = ~clk;

  integer cycles;
  initial begin
    if (!$value$plusargs("cycles=%d", cycles)) cycles = 2000;
    if (^cycles === 1'bx || cycles < 1)
      $fatal(1, "brix_tb: +cycles must be a whole number of clock periods, 1 or more");
    #(cycles * 10);
`ifdef BRIX_TB_TRAFFIC
    $display("brix_tb: %0d cycles, %0d words sent, %0d words compared, %0d frames, %0d errors",
             cycle, sent, compared, frames, errors);
`endif
    $finish;
  end

`ifdef BRIX_TB_TRAFFIC
  // Icarus runs each task or function call as a thread of its own: the code
  // run every clock is written out in the two always blocks below, so that
  // the testbench costs what its work costs.
  localparam DEPTH = 64;  // words in flight the check can hold, a power of 2

  integer cycle = 0, mid_reset;
  reg [31:0] rnd;
  integer sent = 0, compared = 0, frames = 0, errors = 0;
  integer shown = 0;         // errors printed since the last reset
  reg     running = 1'b0;    // the first reset has been released
  reg     was_reset = 1'b0;  // the first reset has begun
  reg     in_reset = 1'b0;   // rst_n was low at the last rising edge

  reg full;  // every check, not only the bench collector's
  initial begin
    full = !$test$plusargs("data_only");
    if (!$value$plusargs("seed=%d", rnd)) rnd = 1;
    if (!$value$plusargs("mid_reset=%d", mid_reset)) mid_reset = 0;
    if (rnd === 0 || ^rnd === 1'bx) $fatal(1, "brix_tb: +seed must be a number other than 0");
    if (^mid_reset === 1'bx || (mid_reset != 0 && mid_reset < 5))
      $fatal(1, "brix_tb: +mid_reset must be 0 (none) or a rising edge after the first reset (5 or more)");
  end

  // Traffic, as the bench's driver makes it.
  integer words_left = 0;  // valid words left in the current burst
  reg     draw = 1'b1;     // this clock draws a burst length
  integer left = 0;        // words left in the current packet
  reg     long_packet = 1'b0;

  // Check: the recorded words in flight, oldest at head.
  reg  [31:0] exp_data  [0:DEPTH-1];
  reg         exp_frame [0:DEPTH-1];
  integer     exp_cycle [0:DEPTH-1];
  integer     exp_index [0:DEPTH-1];
  integer head = 0, count = 0, slot;
  integer in_index = 0;   // valid input words since the last reset
  integer out_index = 0;  // valid output words since the last reset

  always @(posedge clk) begin
    cycle = cycle + 1;
    in_reset = !rst_n;
    if (in_reset) was_reset = 1'b1;
    #1;  // after the edge, where the bench's writes land

    // The outputs. With +data_only just the collector's check: each valid
    // word's data against the oldest recorded word. Icarus evaluates both
    // sides of &&: the two checks are kept apart so the short one stays short.
    if (!full) begin
      if (data_out_valid) begin
        if (count == 0) begin
          if (shown < 5) $display("brix_tb: valid output with nothing sent at cycle %0d: received %h", cycle, data_out);
          errors = errors + 1; shown = shown + 1;
        end else begin
          if (data_out !== exp_data[head]) begin
            if (shown < 5)
              $display("brix_tb: mismatch at output word %0d, cycle %0d: received %h, expected %h",
                       out_index, cycle, data_out, exp_data[head]);
            errors = errors + 1; shown = shown + 1;
          end
          compared = compared + 1;
          head = (head + 1) & (DEPTH - 1);
          count = count - 1;
        end
        out_index = out_index + 1;
      end
    end else if (was_reset && ((^{data_out, data_out_valid, frame_pulse_out}) === 1'bx)) begin
      if (shown < 5) $display("brix_tb: X or Z on the outputs at cycle %0d", cycle);
      errors = errors + 1; shown = shown + 1;
    end else begin
      if (data_out_valid) begin
        if (in_reset || count == 0) begin
          if (shown < 5)
            $display("brix_tb: valid output %0s at cycle %0d: received %h",
                     count == 0 ? "with nothing sent" : "in reset", cycle, data_out);
          errors = errors + 1; shown = shown + 1;
        end else begin
          if (data_out !== exp_data[head] || frame_pulse_out !== exp_frame[head]) begin
            if (shown < 5)
              $display("brix_tb: mismatch at output word %0d, cycle %0d: received %h frame %b, expected %h frame %b",
                       out_index, cycle, data_out, frame_pulse_out, exp_data[head], exp_frame[head]);
            errors = errors + 1; shown = shown + 1;
          end
          if (cycle - exp_cycle[head] != LATENCY) begin
            if (shown < 5)
              $display("brix_tb: wrong latency at output word %0d, cycle %0d: %0d edges",
                       out_index, cycle, cycle - exp_cycle[head]);
            errors = errors + 1; shown = shown + 1;
          end
          compared = compared + 1;
          head = (head + 1) & (DEPTH - 1);
          count = count - 1;
        end
        out_index = out_index + 1;
      end else if (frame_pulse_out === 1'b1) begin
        if (shown < 5) $display("brix_tb: frame pulse without a valid word at cycle %0d", cycle);
        errors = errors + 1; shown = shown + 1;
      end
      // A word past its latency will not come out any more.
      while (count > 0 && cycle - exp_cycle[head] > LATENCY) begin
        if (shown < 5)
          $display("brix_tb: input word %0d, sent at cycle %0d, never came out", exp_index[head], exp_cycle[head]);
        errors = errors + 1; shown = shown + 1;
        head = (head + 1) & (DEPTH - 1);
        count = count - 1;
      end
    end

    // The reset, then the inputs.
    if (cycle == 2 || cycle == mid_reset) begin
      rst_n = 1'b0;
      data_in_valid = 1'b0;
      data_in = 32'h0;
      frame_pulse_in = 1'b0;
      count = 0;  // what is in flight is dropped, as the bench drops it
    end else begin
      if (cycle == 4 || (mid_reset != 0 && cycle == mid_reset + 2)) begin
        // A packet and a burst begin with the release.
        rst_n = 1'b1;
        running = 1'b1;
        out_index = 0;
        in_index = 0;
        shown = 0;
        left = 0;
        draw = 1'b1;
      end
      if (running && rst_n) begin
        if (draw) begin
          rnd = rnd ^ (rnd << 13);  // xorshift32
          rnd = rnd ^ (rnd >> 17);
          rnd = rnd ^ (rnd << 5);
          words_left = rnd % 7;
          draw = 1'b0;
        end
        if (words_left > 0) begin
          if (left == 0) begin
            long_packet = !long_packet;
            left = long_packet ? 124 : 46;
            frame_pulse_in = 1'b1;
            frames = frames + 1;
          end else
            frame_pulse_in = 1'b0;
          left = left - 1;
          rnd = rnd ^ (rnd << 13);
          rnd = rnd ^ (rnd >> 17);
          rnd = rnd ^ (rnd << 5);
          data_in = rnd;
          data_in_valid = 1'b1;
          sent = sent + 1;
          words_left = words_left - 1;
        end else begin
          data_in_valid = 1'b0;  // the idle clock after a burst, or a burst of 0
          draw = 1'b1;
        end
      end
    end
  end

  // Inputs are recorded at falling edges, where the bench's collector records them.
  always @(negedge clk)
    if (running && rst_n && data_in_valid) begin
      if (count == DEPTH) begin
        if (shown < 5) $display("brix_tb: more than %0d words in flight at cycle %0d", DEPTH, cycle);
        errors = errors + 1; shown = shown + 1;
      end else begin
        slot = (head + count) & (DEPTH - 1);
        exp_data[slot] = data_in;
        if (full) begin
          exp_frame[slot] = frame_pulse_in;
          exp_cycle[slot] = cycle;
          exp_index[slot] = in_index;
        end
        count = count + 1;
      end
      in_index = in_index + 1;
    end
`endif
endmodule
