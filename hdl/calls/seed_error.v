// An error planted in one seed's run: a second top that reads the seed from
// Quorbel_Conf.txt in the run's folder and fires $error at 500 ns for seed 5.
`timescale 1ns/1ps
module seed_error;
  integer f, n, seed;
  reg [8*32-1:0] kind;
  initial begin
    seed = 0;
    f = $fopen("Quorbel_Conf.txt", "r");
    if (f != 0) begin
      n = $fscanf(f, "seed_Type = %s seed_Value = %d", kind, seed);
      $fclose(f);
    end
    #500 if (seed == 5) $error("planted error for seed %0d", seed);
  end
endmodule
