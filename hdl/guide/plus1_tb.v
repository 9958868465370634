// Clock, reset and the design's inputs, which the bench drives; the run ends at 2000 ns.
`timescale 1ns/1ps
module plus1_tb;
  reg        clk = 0;
  reg        rst = 1;
  reg        in_valid = 0;
  reg  [7:0] in_data = 0;
  reg        out_ready = 0;
  reg        spare_clk = 0;  // free for a clock that a bench makes
  wire       in_ready;
  wire       out_valid;
  wire [8:0] out_data;
  wire       valid_0 = in_valid;   // the two valid flags by number, for a signal array
  wire       valid_1 = out_valid;
  wire [3:0] bus = in_valid ? in_data[3:0] : 4'bz;  // a tri-stated bus: z while in_valid is low

  plus1 dut (.clk(clk), .rst(rst), .in_valid(in_valid), .in_ready(in_ready), .in_data(in_data),
             .out_valid(out_valid), .out_ready(out_ready), .out_data(out_data));

  always #5 clk = ~clk;
  initial begin
    #22 rst = 0;
    #1978 $finish;
  end
endmodule
