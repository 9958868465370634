// The Brix stream pass-through: a register pipeline of LATENCY stages that
// carries each data word with its valid strobe and frame pulse unchanged.
// Synchronous active-low reset empties the pipeline. A frame pulse only
// means something with a valid word, so it leaves the design gated by valid;
// data outside valid words is driven 0.
//
// The define BRIX_FAULT plants a fault that a bench must catch (words are
// the valid input words, counted from 0 since the last reset):
//   undefined or 0  the good design
//   1               word 300 leaves the design with bit 5 inverted
//   2               the output never becomes valid
//   3               the output stops after word 99 (100 valid words) until
//                   the next reset: no valid word comes out after those
//   iverilog -DBRIX_FAULT=1 ... hdl/brix/brix_dut.v ...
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
`ifdef BRIX_FAULT
  localparam FAULT = `BRIX_FAULT;
`else
  localparam FAULT = 0;
`endif
  localparam FLIP_WORD = 300, FLIP_BIT = 5;  // fault 1
  localparam LAST_WORDS = 100;               // fault 3

  // Stage i's inputs are d[i], v[i], f[i]; the last stage drives the outputs.
  wire [WIDTH-1:0] d [0:LATENCY];
  wire             v [0:LATENCY];
  wire             f [0:LATENCY];

  generate
    if (FAULT == 0) begin : good
      assign d[0] = data_in;
      assign v[0] = data_in_valid;
    end else if (FAULT >= 1 && FAULT <= 3) begin : fault
      reg [31:0] words;  // valid input words since reset
      always @(posedge clk)
        if (!rst_n) words <= 0;
        else if (data_in_valid) words <= words + 1;
      wire flip = FAULT == 1 && data_in_valid && words == FLIP_WORD;
      assign d[0] = data_in ^ (flip ? {{(WIDTH-1){1'b0}}, 1'b1} << FLIP_BIT : {WIDTH{1'b0}});
      // Words the design takes in but never lets out.
      assign v[0] = data_in_valid && !(FAULT == 2 || (FAULT == 3 && words >= LAST_WORDS));
    end else begin : bad_fault
      initial $fatal(1, "brix_dut: BRIX_FAULT=%0d is no fault kind: 0 (none), 1, 2 or 3", FAULT);
    end
  endgenerate
  assign f[0] = frame_pulse_in & v[0];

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
