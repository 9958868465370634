// Stub module of the framework: starts $krv, then binds the benchmark's memory.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "";  // the bench writes registers only
  parameter date = "2026-12-14";
  parameter dec_Sum = 0;
  initial $krv;
  initial $krv_Memory(mem_pipe_tb.mem);
endmodule
