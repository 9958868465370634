// A stub module that lacks its from_File_Name parameter.
`timescale 1ns/1ps
module krv;
  parameter date = "2026-12-14";
  initial $krv;
endmodule
