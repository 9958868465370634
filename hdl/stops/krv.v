// Stub module of the framework: names the stub description file and starts $krv.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "";  // the bench drives no design nets
  parameter date = "2026-12-14";
  parameter dec_Sum = 0;
  initial $krv;
endmodule
