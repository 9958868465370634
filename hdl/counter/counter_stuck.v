// The counter with a planted fault: it sticks at 50. The bench must catch it.
`timescale 1ns/1ps
module counter #(parameter WIDTH = 8) (
  input  wire             clk,
  input  wire             rst,
  input  wire             en,
  output reg  [WIDTH-1:0] count
);
  always @(posedge clk)
    if (rst) count <= 0;
    else if (en && count != 50) count <= count + 1'b1;
endmodule
