// What a design writes to the console, for krv-run's pass-through. BYTES
// writes every byte value 0 to 255, then a line end, on the standard output
// and on the standard error, between markers. LONG writes one line of 4 MiB
// (LONG_WRITES times 64 bytes), or lines of LINE_WRITES times 64 bytes;
// LONG_ERROR ends it with $error. OPEN_END leaves the last line of the standard
// error without a line end. The run ends by $finish at 10 ns.
`timescale 1ns/1ps
`ifndef LONG_WRITES
`define LONG_WRITES 65536
`endif
module console_tb;
  integer i;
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
    #10;
`ifdef OPEN_END
    $fwrite(32'h8000_0002, "no line end");
`endif
    $finish;
  end
endmodule
