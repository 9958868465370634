// Calls $krv_Cover from the design's own code: every rising clock edge, from a
// task at two times, two instances in the same time slot, and with arguments
// the task cannot dump. The bench writes drv at 12 ns.
`timescale 1ns/1ps
module cover_leaf;
  reg [3:0] q;
endmodule

module cover_tb;
  reg clk;
  reg [7:0] cnt;
  wire [15:0] bus = {cnt, ~cnt};
  reg [39:0] wide;
  reg [3:0] xz;
  reg [7:0] drv;
  reg [3:0] mem [0:1];

  cover_leaf a_rather_long_instance_name_that_passes_the_value_column();

  task dump_slow;
    $krv_Cover(wide, xz, a_rather_long_instance_name_that_passes_the_value_column.q);
  endtask

  initial clk = 0;
  always #5 clk = ~clk;

  always @(posedge clk) begin
    $krv_Cover(cnt, bus, drv);
    cnt <= cnt + 1;
  end

  initial begin
    cnt = 1;
    wide = 40'hFF_0000_0001;
    xz = 4'b1z0x;  // 2-state view: z reads 1, x reads 0
    drv = 0;
    a_rather_long_instance_name_that_passes_the_value_column.q = 9;
    dump_slow;
    #10;
    wide = 40'h80_0000_0000;
    a_rather_long_instance_name_that_passes_the_value_column.q = 4;
    #10;
    $krv_Cover(cnt);
    dump_slow;
    #20 $finish;
  end

  initial begin
    #30;
    $krv_Cover(cnt[0], 3'd5, mem, wide);
    $krv_Cover;
  end
endmodule
