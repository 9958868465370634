// A top without the bench that never ends by itself.
`timescale 1ns/1ps
module other_top;
  reg clk = 0;
  always #5 clk = ~clk;
endmodule
