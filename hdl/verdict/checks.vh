// A check in a file of its own, found by `include: its errors name this file.
task check_addr5;
  begin
    $write("checking addr 5 ... ");
    $error("mismatch\n  expected 3, got 4");
  end
endtask
