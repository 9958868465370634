// Design driven by the probe tasks of IcarusProbe.cpp. Top time unit 1ns/1ps,
// or 1us/1ns with -DTS_US; the sub module is 1ns/1ps in both, so the global
// precision stays 1ps and the top's unit differs from it by 3 or 6 decades.
`ifdef TS_US
`timescale 1us/1ns
`else
`timescale 1ns/1ps
`endif
module top;
  parameter integer IP = 42;
  parameter SP = "hello";
  parameter real RP = 2.5;
  reg r1;
  reg [31:0] r32;
  reg [32:0] r33;
  reg [69:0] r70;
  reg [0:7] asc;
  reg [7:0] fr;
  reg hit;
  integer count;
  real rv;
  time tv;
  event ev;
  reg [7:0] mem [0:3];
  wire [7:0] w8 = r32[7:0];

  sub u_sub(.pin(2'b01));

  always @(hit) $display("VERILOG hit=%b at %0d", hit, $time);
  // Icarus drops variables the design never uses; these are here to be looked up.
  initial begin asc = 0; count = 0; rv = 0; tv = 0; mem[0] = 0; end

  initial begin
    r70 = {2'bxz, 4'ha, 32'hdead_beef, 32'h0123_4567};
    r32 = 32'h0000_00f0;
    $probe_bare;
    $probe_main(r70, w8);
    #1 $display("VERILOG r32=%b r33=%b", r32, r33);
    $display("VERILOG r70=%b", r70);
    r1 = 1;
    #1 r1 = 0;
    fr = 8'h00;
    -> ev;
    #1 r1 = 1'bx;
    $display("VERILOG fr=%h w8=%h", fr, w8);
    #1 r1 = 1'bz;
    #1 r32 = 32'hffff_fffe;
    #3 $display("VERILOG w8=%h fr=%h", w8, fr);
    #1 r1 = 1;
  end

  // Reached when the probe does not finish the run itself (the 1us variant).
  initial #(64'd5_000_000_000) begin
    $display("VERILOG $finish at %0d", $time);
    $finish;
  end
endmodule

`timescale 1ns/1ps
module sub(input [1:0] pin);
  reg x;
  // Objects of every kind that a name can reach, for the names group.
  reg [7:0] \e.x  = 1;
  reg [7:0] mem [0:3];
  wire [7:0] nets [0:1];
  reg [2:0] m2 [0:1][0:1];
  assign nets[0] = mem[0];
  generate if (1) begin : gb
    reg [1:0] a = 0;
    reg [1:0] gb = 1;  // named like its scope, and not its first item
  end endgenerate
  genvar g;
  generate for (g = 0; g < 2; g = g + 1) begin : gen
    reg [1:0] gr = g;
  end endgenerate
  task tk;
    reg [4:0] treg;
    treg = 0;
  endtask
  initial begin : blk
    reg [3:0] br;
    br = 0; mem[1] = 0; m2[1][1] = 0;
    tk;
  end
  initial #6 $probe_sub(x);
endmodule
