// Clock for the framework's pipe bench, 100,000 cycles.
`timescale 1ns/1ps
module pipe_tb;
  reg clk = 0;
  reg [31:0] din = 0;
  wire [31:0] dout;

  pipe dut (.clk(clk), .din(din), .dout(dout));

  always #5 clk = ~clk;
  initial #1000000 $finish;
endmodule
