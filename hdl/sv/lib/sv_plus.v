// Found through the library directory (iverilog -y): y is a plus one.
module sv_plus (input logic [7:0] a, output logic [7:0] y);
  always_comb y = a + 8'd1;
endmodule
