// Clock for the memory benchmark: the register pipeline of hdl/pipe beside a
// 32-bit memory of MEM_WORDS words (default 16) that the stub binds. Only
// words 0 to 15 are used, whatever the size: the bench writes word c mod 8
// after edge c, and this side checks it against din at the next edge; this
// side writes its edge count into word 8 + n mod 8 at edge n, and the bench
// reads it back one edge later. Runs +cycles=N clock cycles (default 100,000).
`timescale 1ns/1ps
`ifndef MEM_WORDS
`define MEM_WORDS 16
`endif
module mem_pipe_tb;
  reg clk = 0;
  reg [31:0] din = 0;
  wire [31:0] dout;
  reg [31:0] mem [0:`MEM_WORDS-1];
  integer n = 0;
  integer errors = 0;
  integer cycles;

  pipe dut (.clk(clk), .din(din), .dout(dout));

  always #5 clk = ~clk;

  always @(posedge clk) begin
    if (n >= 1 && mem[(n - 1) % 8] !== din) errors = errors + 1;
    mem[8 + n % 8] <= n;
    n <= n + 1;
  end

  initial begin
    if (!$value$plusargs("cycles=%d", cycles)) cycles = 100000;
    #(cycles * 10);
    $display("mem_pipe_tb: %0d words, %0d cycles, %0d memory errors", `MEM_WORDS, n, errors);
    $finish;
  end
endmodule
