// The Brix stream pass-through: a register pipeline of LATENCY stages that
// carries each data word with its valid strobe and frame pulse unchanged.
// Synchronous active-low reset empties the pipeline. A frame pulse only
// means something with a valid word, so it leaves the design gated by valid;
// data outside valid words is driven 0.
`timescale 1ns/1ps
module brix_dut #(
  parameter WIDTH   = 32,
  parameter LATENCY = 3          // clock edges from input to output, at least 1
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
  // Stage i's inputs are d[i], v[i], f[i]; the last stage drives the outputs.
  wire [WIDTH-1:0] d [0:LATENCY];
  wire             v [0:LATENCY];
  wire             f [0:LATENCY];

  assign d[0] = data_in;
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
