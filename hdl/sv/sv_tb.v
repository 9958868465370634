// A top in SystemVerilog, for iverilog -g2012: logic and always_comb. It
// needs the include directory (sv_width.vh), the library directory (the
// module sv_plus) and the define SV_NOTE, a string it prints; the stub
// module comes from a command file. The run ends at 20 ns.
`timescale 1ns/1ps
`include "sv_width.vh"
module sv_tb;
  logic [`SV_WIDTH-1:0] a = 5;
  logic [`SV_WIDTH-1:0] sum, plus;
  always_comb sum = a + 1;
  sv_plus inst (.a(a), .y(plus));
  initial begin
    #10 $display("sv_tb: sum %0d, plus %0d, note %s", sum, plus, `SV_NOTE);
    #10 $finish;
  end
endmodule
