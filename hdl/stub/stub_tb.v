// A design whose input nets the bench drives through the stub's registers.
`timescale 1ns/1ps
module stub_tb;
  wire [7:0] data_in;
  wire valid;
  reg [7:0] seen = 0;
  always @(data_in or valid) if (valid) seen = data_in;
  initial #100 $finish;
endmodule
