// Stub module of the framework; with BIND_MEM it also binds the design's memory.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "";  // the bench drives no design nets
  parameter date = "2026-12-14";
  parameter dec_Sum = 0;
  initial $krv;
`ifdef BIND_MEM
  initial $krv_Memory(top.mem);
`endif
endmodule
