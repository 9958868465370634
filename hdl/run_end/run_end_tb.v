// A design that ends at 200 ns, or by its own $fatal or $error as a
// plusarg asks: +fatal_at_0 at time 0; +fatal_1, +fatal_0 ($fatal with that
// finish number) and +error at 100 ns.
`timescale 1ns/1ps
module run_end_tb;
  reg clk = 0;
  reg [3:0] count = 0;

  always #5 clk = ~clk;
  always @(posedge clk) count <= count + 1;
  initial begin
    if ($test$plusargs("fatal_at_0")) $fatal(1, "run_end_tb: fatal at time 0");
    #100;
    if ($test$plusargs("fatal_1")) $fatal(1, "run_end_tb: fatal at 100 ns");
    if ($test$plusargs("fatal_0")) $fatal(0, "run_end_tb: fatal at 100 ns, finish number 0");
    if ($test$plusargs("error")) $error("run_end_tb: error at 100 ns");
    #100 $finish;
  end
endmodule
