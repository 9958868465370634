// What a design writes to the console, for krv-run's pass-through. BYTES
// writes every byte value 0 to 255, then a line end, on the standard output
// and on the standard error, between markers. LONG writes one line of 4 MiB
// (LONG_WRITES times 64 bytes), or lines of LINE_WRITES times 64 bytes;
// LONG_ERROR ends it with $error. OPEN_END leaves the last line of the standard
// error without a line end. The run ends by $finish at 10 ns (WAIT_FILES: below).
`timescale 1ns/1ps
`ifndef LONG_WRITES
`define LONG_WRITES 65536
`endif
module console_tb;
  integer i, fd;
  initial begin
`ifdef BYTES
    $write("<<");
    for (i = 0; i < 256; i = i + 1) $write("%c", i[7:0]);
    $write(">>\n");
    $fwrite(32'h8000_0002, "<<");
    for (i = 0; i < 256; i = i + 1) $fwrite(32'h8000_0002, "%c", i[7:0]);
    $fwrite(32'h8000_0002, ">>\n");
`endif
`ifdef LONG
    for (i = 0; i < `LONG_WRITES; i = i + 1) begin
      $write("a   a   a   a   a   a   a   a   a   a   a   a   a   a   a   a   ");
`ifdef LINE_WRITES
      if (i % `LINE_WRITES == `LINE_WRITES - 1) $write("\n");
`endif
    end
`ifdef LONG_ERROR
    $error("at the end of a long line");
`else
    $write("\n");
`endif
`endif
// WAIT_FILES has the run wait for a file "step1" in its folder, then
// (WAIT_ERROR) report $error after a $write (WIDE_ERROR: with a message of
// 5000 bytes), then wait for a file "step2": a test acts on krv-run while
// the run waits. Each line is written out at once, for the test waits for it.
`ifdef WAIT_FILES
    $display("waiting for step1"); $fflush;
    wait_for("step1");
`ifdef WAIT_ERROR
`ifdef WIDE_ERROR
    $write("checking word 5 ... "); $error("mismatch %0s", {625{"wide ..."}}); $fflush;
`else
    $write("checking word 5 ... "); $error("mismatch"); $fflush;
`endif
`endif
    $display("waiting for step2"); $fflush;
    wait_for("step2");
`endif
    #10;
`ifdef OPEN_END
    $fwrite(32'h8000_0002, "no line end");
`endif
    $finish;
  end
  // Polled each nanosecond of simulation time, which passes at once.
  task wait_for(input [8*8-1:0] name);
    begin
      fd = 0;
      while (fd == 0) #1 fd = $fopen(name, "r");
      $fclose(fd);
    end
  endtask
endmodule
