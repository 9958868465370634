// A design whose time 0 is long: it prints "time0_tb: loading", loads 2^19
// words with $readmemh from the file that +words=FILE names, then sums them in
// a loop, all at time 0. A clock then runs until a signal ends the run, or
// with +quick until 100 ns.
`timescale 1ns/1ps
module time0_tb;
  localparam words_Count = 1 << 19;
  reg [31:0] mem [0:words_Count-1];
  reg [8*4096-1:0] words;
  reg [31:0] sum;
  reg clk = 0;
  integer i;

  always #5 clk = ~clk;
  initial begin
    if (!$value$plusargs("words=%s", words)) words = "words.hex";
    $display("time0_tb: loading");
    $readmemh(words, mem);
    sum = 0;
    for (i = 0; i < words_Count; i = i + 1) sum = sum + mem[i];
    $display("time0_tb: loaded, sum %h", sum);
    if ($test$plusargs("quick")) #100 $finish;
    #1000000000 $finish;
  end
endmodule
