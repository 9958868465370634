// A design that runs until a signal ends it: a clock and a 4-bit count.
// With +quick it ends at 100 ns (the bench's coverage report).
`timescale 1ns/1ps
module signal_tb;
  reg clk = 0;
  reg [3:0] count = 0;

  always #5 clk = ~clk;
  always @(posedge clk) count <= count + 1;
  initial begin
    if ($test$plusargs("quick")) #100 $finish;
    #1000000000 $finish;
  end
endmodule
