// A memory of 2^24 words in the same scope as four registers whose names
// sort before the memory's (a to d) and four whose names sort after it (w to
// z), for binding signals by name next to a large memory; NO_MEM leaves the
// memory out. The memory is read, so the compiler keeps it: vvp allocates
// its words when it loads the design. The run ends at 100 ns.
`timescale 1ns/1ps
module top;
  reg [7:0] a = 8'd1, b = 8'd2, c = 8'd3, d = 8'd4;
`ifndef NO_MEM
  reg [7:0] mem [0:(1 << 24) - 1];
  reg [23:0] address = 24'd0;
  wire [7:0] word = mem[address];
`endif
  reg [7:0] w = 8'd5, x = 8'd6, y = 8'd7, z = 8'd8;
  initial #100 $finish;
endmodule
