// Pure-Verilog self-check of the Brix pass-through design (hdl/brix), with
// traffic shaped like the bench's: the reset low from the 2nd to the 4th
// rising edge, inputs changed just after rising edges, bursts of 0 to 6
// valid words each followed by one idle clock (data and frame pulse left as
// they were), a frame pulse on the first word of each packet (packets of 124
// and 46 words in turn), and a second reset in the middle of the run.
// Every output word is checked against the oldest word not yet seen: data,
// frame pulse and a latency of exactly LATENCY edges; no valid output while
// in reset or with nothing sent, no X or Z on the outputs after the first
// reset, no frame pulse without a valid word.
//   +cycles=N   run length in clock periods (default 3000)
// Last line: "brix_dut_selfcheck: W words, F frames, E errors".
`timescale 1ns/1ps
module brix_dut_selfcheck;
  parameter LATENCY = 3;
  parameter MID_RESET = 1500;  // cycle of the second reset

  reg         clk = 1'b0;
  reg         rst_n = 1'b1;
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

  function [31:0] xorshift(input [31:0] v);
    reg [31:0] t;
    begin
      t = v ^ (v << 13);
      t = t ^ (t >> 17);
      xorshift = t ^ (t << 5);
    end
  endfunction

  // Expected words in flight, oldest at head.
  reg  [31:0] exp_data  [0:63];
  reg         exp_frame [0:63];
  integer     exp_cycle [0:63];
  integer head = 0, count = 0;

  integer cycles, cycle = 0;
  integer words = 0, frames = 0, errors = 0;
  integer out_index = 0;       // valid output words since the last reset
  reg     in_reset = 1'b0;     // rst_n was low at the last edge
  reg     was_reset = 1'b0;    // the first reset has happened
  reg [31:0] rnd = 32'h1234_5678;
  integer burst = 0;           // valid words left in the current burst
  integer left = 0;            // words left in the current packet
  reg     long_packet = 1'b0;

  task fail(input [8*64-1:0] what);
    begin
      if (errors < 5)
        $display("brix_dut_selfcheck: %0s at output word %0d, cycle %0d: received %h frame %b valid %b",
                 what, out_index, cycle, data_out, frame_pulse_out, data_out_valid);
      errors = errors + 1;
    end
  endtask

  task check_outputs;
    begin
      if (was_reset && ((^{data_out, data_out_valid, frame_pulse_out}) === 1'bx))
        fail("X or Z on the outputs");
      else if (data_out_valid) begin
        if (in_reset) fail("valid output in reset");
        else if (count == 0) fail("valid output with nothing sent");
        else begin
          if (data_out !== exp_data[head] || frame_pulse_out !== exp_frame[head]) begin
            fail("mismatch");
            if (errors <= 5) $display("brix_dut_selfcheck: expected %h frame %b", exp_data[head], exp_frame[head]);
          end
          if (cycle - exp_cycle[head] != LATENCY) fail("wrong latency");
          head = (head + 1) % 64;
          count = count - 1;
        end
        out_index = out_index + 1;
      end else if (frame_pulse_out === 1'b1)
        fail("frame pulse without a valid word");
    end
  endtask

  // The next input word, as the bench's driver makes it.
  task drive_word;
    begin
      if (left == 0) begin
        long_packet = !long_packet;
        left = long_packet ? 124 : 46;
        frame_pulse_in = 1'b1;
        frames = frames + 1;
      end else
        frame_pulse_in = 1'b0;
      left = left - 1;
      rnd = xorshift(rnd);
      data_in = rnd;
      data_in_valid = 1'b1;
      exp_data[(head + count) % 64] = rnd;
      exp_frame[(head + count) % 64] = frame_pulse_in;
      exp_cycle[(head + count) % 64] = cycle;
      count = count + 1;
      words = words + 1;
    end
  endtask

  task start_reset;
    begin
      rst_n = 1'b0;
      data_in_valid = 1'b0;
      data_in = 32'h0;
      frame_pulse_in = 1'b0;
      count = 0;  // what is in flight is dropped, as the bench drops it
    end
  endtask

  task end_reset;
    begin
      rst_n = 1'b1;
      out_index = 0;
      left = 0;
      burst = 0;
      drive_word;  // a packet begins with the reset's release
    end
  endtask

  always @(posedge clk) begin
    cycle = cycle + 1;
    in_reset = !rst_n;
    if (in_reset) was_reset = 1'b1;
    #1;  // after the edge, where the bench's writes land
    check_outputs;
    if (cycle == 2 || cycle == MID_RESET) start_reset;
    else if (cycle == 4 || cycle == MID_RESET + 2) end_reset;
    else if (rst_n && was_reset) begin
      if (burst > 0) begin
        burst = burst - 1;
        if (burst == 0) data_in_valid = 1'b0;  // the idle clock after a burst
        else drive_word;
      end else begin
        rnd = xorshift(rnd);
        burst = rnd % 7 + 1;  // 0 to 6 words, then the idle clock
        if (burst > 1) drive_word;
        else begin
          burst = 0;
          data_in_valid = 1'b0;
        end
      end
    end
  end

  initial begin
    if (!$value$plusargs("cycles=%d", cycles)) cycles = 3000;
    #(cycles * 10 + 2);
    if (count != 0 && cycle - exp_cycle[head] > LATENCY) begin
      $display("brix_dut_selfcheck: %0d words never came out", count);
      errors = errors + 1;
    end
    $display("brix_dut_selfcheck: %0d words, %0d frames, %0d errors", words, frames, errors);
    $finish;
  end
endmodule
