// The width of sv_tb's values.
`define SV_WIDTH 8
