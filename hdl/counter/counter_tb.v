// Clock and reset for the counter; the run ends at 1000 ns.
`timescale 1ns/1ps
module counter_tb;
  reg clk = 0;
  reg rst = 1;
  reg en = 0;
  wire [7:0] count;

  counter dut (.clk(clk), .rst(rst), .en(en), .count(count));

  always #5 clk = ~clk;
  initial begin
    #20 rst = 0;
    #980 $finish;
  end
endmodule
