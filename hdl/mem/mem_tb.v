// A memory shared with the bench: the bench writes words at 1 ns that this
// side shows at 10 ns; this side writes words at 10 ns that the bench reads
// at 20 ns; the bench's write at 20 ns shows at 30 ns.
`timescale 1ns/1ps
module mem_tb;
  reg [11:0] mem [0:7];
  initial begin
    #10;
    $display("verilog sees mem[0]=%h mem[1]=%h mem[2]=%h mem[3]=%h", mem[0], mem[1], mem[2], mem[3]);
    $display("verilog sees mem[4]=%h mem[5]=%h", mem[4], mem[5]);
    mem[6] = 12'h5c3;
    mem[7] = 12'b1x0z_0000_0001;
    #20;
    $display("verilog sees mem[6]=%h mem[7]=%b", mem[6], mem[7]);
    #10 $finish;
  end
endmodule
