// The signal bench's design (hdl/signal) ended by the design itself at 1 ms:
// about a second of vvp's time, so that a run whose stop request was lost
// ends on its own, and passes, instead of running on.
`timescale 1ns/1ps
module signal_tb;
  reg clk = 0;
  reg [3:0] count = 0;

  always #5 clk = ~clk;
  always @(posedge clk) count <= count + 1;
  initial #1000000 $finish;
endmodule
