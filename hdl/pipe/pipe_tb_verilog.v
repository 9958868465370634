// Pure-Verilog self-checking testbench: the same traffic and checks as the
// framework's pipe bench, 100,000 cycles.
`timescale 1ns/1ps
module pipe_tb;
  reg clk = 0;
  reg [31:0] din = 0;
  wire [31:0] dout;
  reg [31:0] x = 32'h1;
  reg [31:0] sent [0:3];
  integer cycle = 0;
  integer errors = 0;

  pipe dut (.clk(clk), .din(din), .dout(dout));

  always #5 clk = ~clk;

  // The same xorshift sequence as the bench.
  function [31:0] next(input [31:0] v);
    reg [31:0] t;
    begin
      t = v ^ (v << 13);
      t = t ^ (t >> 17);
      next = t ^ (t << 5);
    end
  endfunction

  always @(posedge clk) begin
    #1;  // after the edge's updates, as the bench's step runs at the end of the slot
    if (cycle >= 4 && dout !== sent[cycle % 4]) errors = errors + 1;
    x = next(x);
    din = x;
    sent[cycle % 4] = x;
    cycle = cycle + 1;
  end

  initial begin
    #1000000;
    $display("pipe_tb: %0d cycles, %0d errors", cycle, errors);
    $finish;
  end
endmodule
