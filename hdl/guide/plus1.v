// The guide's design: takes a byte when in_valid and in_ready are high at a
// rising edge and offers it plus one on out_data until out_ready takes it.
// Built with -DPLUS1_FAULT it takes a new byte even while its output waits,
// so a word is lost whenever out_ready is low.
`timescale 1ns/1ps
module plus1 (
  input  wire       clk,
  input  wire       rst,
  input  wire       in_valid,
  output wire       in_ready,
  input  wire [7:0] in_data,
  output reg        out_valid,
  input  wire       out_ready,
  output reg  [8:0] out_data
);
`ifdef PLUS1_FAULT
  assign in_ready = 1'b1;
`else
  assign in_ready = !out_valid || out_ready;
`endif
  always @(posedge clk)
    if (rst) out_valid <= 1'b0;
    else if (in_ready) begin
      out_valid <= in_valid;
      out_data  <= in_data + 9'd1;
    end
endmodule
