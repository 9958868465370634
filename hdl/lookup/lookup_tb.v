// Two levels of scope for name lookups: top holds inst, inst holds a net.
// The run ends at 100 ns.
`timescale 1ns/1ps
module leaf;
  reg [3:0] r = 4'h5;
  wire [3:0] net = r;
endmodule

module top;
  leaf inst ();
  initial #100 $finish;
endmodule
