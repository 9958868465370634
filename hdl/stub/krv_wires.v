// Stub module naming a description file of two drivable wires.
`timescale 1ns/1ps
module krv;
  parameter from_File_Name = "krv_stub.txt";
  parameter date = "2026-12-14";
  parameter dec_Sum = 0;
  reg [7:0] krv_stub_tb_data_in = 0;
  reg krv_stub_tb_valid = 0;
  assign stub_tb.data_in = krv_stub_tb_data_in;
  assign stub_tb.valid = krv_stub_tb_valid;
  initial $krv;
endmodule
