// Pure-Verilog testbench of the Brix bench's traffic on hdl/brix, the
// baseline for timing the framework's Brix bench on Icarus: the reset low
// from the 2nd to the 4th rising edge, bursts of 0 to 6 valid words each
// followed by one idle clock, a frame pulse on the first word of each packet
// (124 and 46 words in turn, the sizes of the bench's two test pictures),
// inputs recorded at falling edges and every valid output word compared with
// the oldest recorded one at rising edges, as the bench's collector does.
//   iverilog -g2005 -o tb.vvp hdl/brix/brix_dut.v benchmarks/brix_verilog_tb.v
//   vvp -n tb.vvp +cycles=100000
// Last line: "brix_verilog_tb: C cycles, W words compared, E errors".
`timescale 1ns/1ps
module brix_tb;
  reg         clk = 1'b0;
  reg         rst_n = 1'b1;
  reg  [31:0] data_in = 32'h0;
  reg         data_in_valid = 1'b0;
  reg         frame_pulse_in = 1'b0;
  wire [31:0] data_out;
  wire        data_out_valid;
  wire        frame_pulse_out;

  brix_dut #(.WIDTH(32), .LATENCY(3)) dut (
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

  reg [31:0] fifo [0:15];
  integer head = 0, count = 0;
  integer cycles, cycle = 0, compared = 0, errors = 0;
  integer burst = 0, left = 0;
  reg long_packet = 1'b0;
  reg running = 1'b0;
  reg [31:0] rnd = 32'h1;

  task drive_word;
    begin
      data_in_valid = 1'b1;
      frame_pulse_in = (left == 0);
      if (left == 0) begin
        long_packet = !long_packet;
        left = long_packet ? 124 : 46;
      end
      left = left - 1;
      rnd = xorshift(rnd);
      data_in = rnd;
    end
  endtask

  // Driver and output check, just after each rising edge.
  always @(posedge clk) begin
    cycle = cycle + 1;
    #1;
    if (running && data_out_valid) begin
      if (count == 0 || data_out !== fifo[head]) errors = errors + 1;
      if (count != 0) begin
        head = (head + 1) % 16;
        count = count - 1;
      end
      compared = compared + 1;
    end
    if (cycle == 2) rst_n = 1'b0;
    else if (cycle == 4) begin
      rst_n = 1'b1;
      running = 1'b1;
      count = 0;
      drive_word;
      burst = 0;  // this first word stands for a burst of one
    end else if (running) begin
      if (burst > 0) begin
        drive_word;
        burst = burst - 1;
      end else if (data_in_valid) data_in_valid = 1'b0;  // the idle clock after a burst
      else begin
        rnd = xorshift(rnd);
        burst = rnd % 7;
        if (burst > 0) begin
          drive_word;
          burst = burst - 1;
        end
      end
    end
  end

  // Input recording, at falling edges.
  always @(negedge clk)
    if (running && data_in_valid) begin
      fifo[(head + count) % 16] = data_in;
      count = count + 1;
    end

  initial begin
    if (!$value$plusargs("cycles=%d", cycles)) cycles = 100000;
    #(cycles * 10);
    $display("brix_verilog_tb: %0d cycles, %0d words compared, %0d errors", cycle, compared, errors);
    $finish;
  end
endmodule
