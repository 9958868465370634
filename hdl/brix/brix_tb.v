// Top of the Brix bench run: the free-running clock and the design's input
// registers, which the bench drives (the reset included: the bench pulls
// rst_n low at the second rising clock edge and releases it at the fourth).
// The bench names these signals as brix_tb.<name> in its entry file.
// The run ends after +cycles=N clock periods (default 2000).
`timescale 1ns/1ps
module brix_tb;
  reg         clk = 1'b0;
  reg         rst_n = 1'b1;  // high before the bench's reset, so its first write is a fall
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

  integer cycles;
  initial begin
    if (!$value$plusargs("cycles=%d", cycles)) cycles = 2000;
    #(cycles * 10) $finish;
  end
endmodule
