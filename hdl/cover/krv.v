// Stub module of the framework: starts $krv.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "";  // the bench drives no design nets
  initial $krv;
endmodule
