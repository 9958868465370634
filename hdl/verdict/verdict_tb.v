// How a design ends a run, for krv-run's verdict. With no define it ends by
// $finish at 100 ns. At 50 ns FATAL stops it by $fatal; ERROR reports
// $error and ASSERT a failed immediate assertion (SystemVerilog: -g2012),
// both going on to the end. LONG runs until a signal ends it.
`timescale 1ns/1ps
module verdict_tb;
  reg clk = 0;
  reg [3:0] count = 0;

  always #5 clk = ~clk;
  always @(posedge clk) count <= count + 1;
  initial begin
    #50;
`ifdef FATAL
    $fatal(1, "verdict_tb: count is %0d", count);
`endif
`ifdef ERROR
    $error("verdict_tb: count is %0d", count);
`endif
`ifdef ASSERT
    assert (count == 0) else $error("verdict_tb: count is %0d, not 0", count);
`endif
`ifdef LONG
    #1000000000;
`endif
    #50 $finish;
  end
endmodule
