// A four-stage 32-bit register pipeline: dout follows din four edges later.
`timescale 1ns/1ps
module pipe (
  input  wire        clk,
  input  wire [31:0] din,
  output reg  [31:0] dout
);
  reg [31:0] s1, s2, s3;
  always @(posedge clk) begin
    s1 <= din;
    s2 <= s1;
    s3 <= s2;
    dout <= s3;
  end
endmodule
