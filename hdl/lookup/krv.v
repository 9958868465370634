// Stub module of the framework, with a register for lookups relative to it.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "";  // the bench drives no design nets
  parameter date = "2026-12-14";
  parameter dec_Sum = 0;
  reg [1:0] here = 2'd2;
  initial $krv;
endmodule
