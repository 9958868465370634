// A second top beside the counter that reads one line of its stimulus from
// standard input, as a design fed by a pipe, a file or a person at a terminal
// does, and prints what it read. Given +expect=TEXT, a line other than TEXT
// (its line end aside) is the design's error.
`timescale 1ns/1ps
module stdin_tb;
  localparam STDIN = 32'h8000_0000;
  reg [8*256-1:0] line, want;
  integer n;
  initial begin
    line = 0;
    n = $fgets(line, STDIN);
    if (n > 0 && line[7:0] == 8'h0a) line = line >> 8;
    $display("stdin: %0d bytes: \"%0s\"", n, line);
    if ($value$plusargs("expect=%s", want) && line != want)
      $error("stdin: read \"%0s\", expected \"%0s\"", line, want);
  end
endmodule
