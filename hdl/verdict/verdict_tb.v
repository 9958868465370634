// How a design ends a run, for krv-run's verdict. With no define it ends by
// $finish at 100 ns. At 50 ns FATAL stops it by $fatal; ERROR reports
// $error and ASSERT a failed immediate assertion (SystemVerilog: -g2012),
// both going on to the end. LONG runs until a signal ends it. The rest put
// the error where a testbench's $write leaves the line: after text
// (WRITE_ERROR, WRITE_FATAL), a carriage return (CR_ERROR), a tab
// (TAB_ERROR), a line holding a NUL (NUL_ERROR), a bare assertion after a
// point (BARE_ASSERT, -g2012); MENTION prints lines that only mention
// errors, and DISPLAY_ERROR a line of its own that starts "ERROR: ".
`timescale 1ns/1ps
module verdict_tb;
  reg clk = 0;
  reg [3:0] count = 0;

  always #5 clk = ~clk;
  always @(posedge clk) count <= count + 1;
  initial begin
    #50;
`ifdef FATAL
    $fatal(1, "verdict_tb: count is %0d", count);
`endif
`ifdef ERROR
    $error("verdict_tb: count is %0d", count);
`endif
`ifdef ASSERT
    assert (count == 0) else $error("verdict_tb: count is %0d, not 0", count);
`endif
`ifdef WRITE_ERROR
    $write("checking word 5 ... "); $error("mismatch");
`endif
`ifdef WRITE_FATAL
    $write("checking word 5 ... "); $fatal(1, "mismatch");
`endif
`ifdef CR_ERROR
    $write("progress 50\015"); $error("mismatch");
`endif
`ifdef TAB_ERROR
    $write("\t"); $error("mismatch");
`endif
`ifdef NUL_ERROR
    $write("junk%c\n", 8'h00); $error("after a nul");
`endif
`ifdef BARE_ASSERT
    $write("."); assert (0);
`endif
`ifdef MENTION
    $display("errors: 0, warnings: 0");
    $display("no ERROR: here, FATAL: none");
    $display("checked: ERROR:s counted");
`endif
`ifdef DISPLAY_ERROR
    $display("ERROR: word 5 differs");
`endif
// (Tests name the lines above: what follows goes below them.) LINE_END_ERROR
// and LINE_END_FATAL report a message that holds a line end after a $write;
// INCLUDE_ERROR does it in a task of checks.vh, found by `include. BAIT
// prints a line that is Perl code.
`ifdef LINE_END_ERROR
    $write("checking addr 5 ... "); $error("mismatch\n  expected 3, got 4");
`endif
`ifdef LINE_END_FATAL
    $write("checking addr 5 ... "); $fatal(1, "mismatch\n  expected 3, got 4");
`endif
`ifdef INCLUDE_ERROR
    check_addr5;
`endif
`ifdef BAIT
    $display("system(q{touch krv-touched})");
`endif
`ifdef LONG
    #1000000000;
`endif
    #50 $finish;
  end
`ifdef INCLUDE_ERROR
`include "checks.vh"
`endif
endmodule
