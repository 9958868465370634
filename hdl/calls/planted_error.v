// An error planted beside a good design: a second top whose $error fires at
// 500 ns, while the design runs on to its end.
`timescale 1ns/1ps
module planted_error;
  initial #500 $error("planted error");
endmodule
