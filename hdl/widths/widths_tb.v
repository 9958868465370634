// Registers of widths 1 to 128 for reads and writes with x and z: at 0 ns
// the r registers take a pattern of x, z, 1 and 0 (bit i from i % 4), the
// bench reads them at 1 ns and writes the a and b registers, shown at 2 ns.
`timescale 1ns/1ps
module widths_tb;
  reg [0:0] r1, a1, b1;
  reg [30:0] r31, a31, b31;
  reg [31:0] r32, a32, b32;
  reg [32:0] r33, a33, b33;
  reg [63:0] r64, a64, b64;
  reg [64:0] r65, a65, b65;
  reg [127:0] r128, a128, b128;
  integer i;

  function pat(input integer bit_index);
    case (bit_index % 4)
      0: pat = 1'bx;
      1: pat = 1'bz;
      2: pat = 1'b1;
      default: pat = 1'b0;
    endcase
  endfunction

  initial begin
    for (i = 0; i < 1; i = i + 1) r1[i] = pat(i);
    for (i = 0; i < 31; i = i + 1) r31[i] = pat(i);
    for (i = 0; i < 32; i = i + 1) r32[i] = pat(i);
    for (i = 0; i < 33; i = i + 1) r33[i] = pat(i);
    for (i = 0; i < 64; i = i + 1) r64[i] = pat(i);
    for (i = 0; i < 65; i = i + 1) r65[i] = pat(i);
    for (i = 0; i < 128; i = i + 1) r128[i] = pat(i);
    #2;
    $display("verilog a1=%b b1=%b", a1, b1);
    $display("verilog a31=%b b31=%b", a31, b31);
    $display("verilog a32=%b b32=%b", a32, b32);
    $display("verilog a33=%b b33=%b", a33, b33);
    $display("verilog a64=%b b64=%b", a64, b64);
    $display("verilog a65=%b b65=%b", a65, b65);
    $display("verilog a128=%b b128=%b", a128, b128);
    #1 $finish;
  end
endmodule
