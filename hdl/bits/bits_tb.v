// One-bit signals the bench watches and reads: valid takes 0, 1, x and z and
// glitches within a slot; flag is written by the bench, forced to z by
// Verilog for a while and released. Verilog shows both at each rising edge,
// before the bench reads them in the same slot.
`timescale 1ns/1ps
module bits_tb;
  reg clk = 0;
  reg valid;
  reg flag;
  integer n = 0;

  always #5 clk = ~clk;

  always @(negedge clk) begin
    n = n + 1;
    case (n % 6)
      0: valid <= 0;
      1: valid <= 1;
      2: valid <= 1'bx;
      3: valid <= 1'bz;
      4: begin valid = 0; valid = 1; end
      5: valid <= 1;
    endcase
  end

  always @(posedge clk) $display("verilog valid=%b flag=%b", valid, flag);

  initial begin
    #52 force flag = 1'bz;
    #30 release flag;
    #200 force flag = 1'bx;
    #10 release flag;
  end

  initial #400 $finish;
endmodule
