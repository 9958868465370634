// The Brix pass-through with a planted fault: the valid input word number
// FAULT_WORD (counted from 0 since the last reset) leaves the design with
// bit FAULT_BIT inverted; every other word, valid strobe and frame pulse is
// carried as in brix_dut.v. The bench must catch it.
`timescale 1ns/1ps
module brix_dut #(
  parameter WIDTH      = 32,
  parameter LATENCY    = 3,
  parameter FAULT_WORD = 300,
  parameter FAULT_BIT  = 5
) (
  input  wire             clk,
  input  wire             rst_n,
  input  wire [WIDTH-1:0] data_in,
  input  wire             data_in_valid,
  input  wire             frame_pulse_in,
  output wire [WIDTH-1:0] data_out,
  output wire             data_out_valid,
  output wire             frame_pulse_out
);
  reg [31:0] words;  // valid input words since reset
  always @(posedge clk)
    if (!rst_n) words <= 0;
    else if (data_in_valid) words <= words + 1;

  wire [WIDTH-1:0] flip = (data_in_valid && words == FAULT_WORD) ? ({{(WIDTH-1){1'b0}}, 1'b1} << FAULT_BIT) : {WIDTH{1'b0}};

  wire [WIDTH-1:0] d [0:LATENCY];
  wire             v [0:LATENCY];
  wire             f [0:LATENCY];

  assign d[0] = data_in ^ flip;
  assign v[0] = data_in_valid;
  assign f[0] = frame_pulse_in & data_in_valid;

  genvar i;
  generate
    for (i = 0; i < LATENCY; i = i + 1) begin : stage
      reg [WIDTH-1:0] data;
      reg             valid;
      reg             frame;
      always @(posedge clk)
        if (!rst_n) begin
          data  <= {WIDTH{1'b0}};
          valid <= 1'b0;
          frame <= 1'b0;
        end else begin
          data  <= v[i] ? d[i] : {WIDTH{1'b0}};
          valid <= v[i];
          frame <= f[i];
        end
      assign d[i + 1] = data;
      assign v[i + 1] = valid;
      assign f[i + 1] = frame;
    end
  endgenerate

  assign data_out        = d[LATENCY];
  assign data_out_valid  = v[LATENCY];
  assign frame_pulse_out = f[LATENCY];
endmodule
