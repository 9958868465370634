#!/usr/bin/env bash
# The Brix design and run-time inputs, before the bench meets them:
# - hdl/brix/brix_dut.v passes the self-check (tests/e2e/brix_dut_selfcheck.v)
#   at several latencies, and the planted fault of brix_dut_fault.v is caught
#   at exactly the word and bit where it is planted;
# - the pure-Verilog benchmark testbench passes on the good design and fails
#   on the faulty one;
# - Runtime/GenParameters.txt holds every key the bench needs, its signals
#   name objects of brix_tb, and its test pictures exist as BMP files.
#   brix_dut_check.sh <source root> <work dir>
set -uo pipefail
root=$1 work=$2
hdl="$root/hdl/brix" runtime="$root/Runtime"
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; [ -f "${out:-}" ] && { echo "--- output"; cat "$out"; }; exit 1; }

# sim <name> <iverilog args...>: compiles and runs with the plusargs in $plus;
# the output, warnings included, is in $out.
plus=""
sim() {
  local name=$1; shift
  out="$work/$name.txt"
  iverilog -g2005 -Wall -o "$work/$name.vvp" "$@" >"$out" 2>&1 || fail "$name does not compile"
  vvp -n "$work/$name.vvp" $plus >>"$out" 2>&1 || fail "$name: vvp exited with $?"
}

for latency in 1 3 5; do
  sim "good_l$latency" -P "brix_dut_selfcheck.LATENCY=$latency" "$hdl/brix_dut.v" "$root/tests/e2e/brix_dut_selfcheck.v"
  grep -qx 'brix_dut_selfcheck: 2377 words, 29 frames, 0 errors' "$out" || fail "latency $latency"
done

# The fault inverts bit 5 of word 300 after each reset: the run has two resets.
sim fault "$hdl/brix_dut_fault.v" "$root/tests/e2e/brix_dut_selfcheck.v"
[ "$(grep -c 'mismatch at output word 300, ' "$out")" = 2 ] || fail "fault not caught at word 300 after each reset"
grep 'expected' "$out" | while read -r _ _ want _; do
  got=$(grep -B1 -m1 "expected $want" "$out" | head -1 | sed 's/.*received \([0-9a-f]*\).*/\1/')
  [ $(( 0x$got ^ 0x$want )) = 32 ] || fail "fault is not bit 5: received $got expected $want"
done || exit 1
grep -q 'latency\|X or Z\|in reset\|nothing sent\|without a valid' "$out" && fail "fault run reports more than the fault"
grep -qx 'brix_dut_selfcheck: 2377 words, 29 frames, 2 errors' "$out" || fail "fault run summary"

plus=+cycles=4000
sim bench_good "$hdl/brix_dut.v" "$root/benchmarks/brix_verilog_tb.v"
grep -qx 'brix_verilog_tb: 4000 cycles, 30[0-9][0-9] words compared, 0 errors' "$out" || fail "benchmark testbench on the good design"
sim bench_fault "$hdl/brix_dut_fault.v" "$root/benchmarks/brix_verilog_tb.v"
grep -qx 'brix_verilog_tb: 4000 cycles, 30[0-9][0-9] words compared, 1 errors' "$out" || fail "benchmark testbench missed the fault"
plus=""

# Run-time inputs. Entry lines: keyword, entry name, fields; "//" lines are comments.
params="$runtime/GenParameters.txt"
out=$params
entries=$(awk '$1 ~ /:$/ && $1 != "START:" && $1 != "STOP:" { print $2 }' "$params")
for key in S_CLOCK S_RST S_DATA_IN S_DATA_IN_VALID S_FRAME_PULSE_IN S_DATA_OUT S_DATA_OUT_VALID \
           S_FRAME_PULSE_OUT B_PRINT_GOOD_COMPARE RAND_SEED SEED S_START_MSG G_DATA_EN \
           TEST_IMAGE_FILE.0 TEST_IMAGE_TYPE.0 N_BRIX_COLOR_MONOCHROME N_BRIX_COLOR_RGB N_BRIX_COLOR_RGBA \
           N_BRIX_NUM_PALLETES N_BRIX_FRAMES_INTERLACED N_BRIX_FRAMES_PROGRESSIVE N_BRIX_MODE_SIMPLE_HDR \
           N_BRIX_MODE_EXTEND_HDR BRIX_TRANS_TYPE_RESERVE_A BRIX_TRANS_TYPE_RESERVE_B \
           BRIX_CONTAINER_TYPE_RESERVE BRIX_PACKET_DEF_ELEM_GEN KRV_DEBUG_LEVEL KRV_STOP_ON_ERROR; do
  grep -qx -- "$key" <<<"$entries" || fail "GenParameters.txt has no entry $key"
done

# Each SIG: line joins its path and name fields, after one step of STR: macros.
names=$(awk '$1 == "STR:" { str[$2] = $3 }
             $1 == "SIG:" { p = ($3 in str) ? str[$3] : $3; n = ($4 in str) ? str[$4] : $4; print p n }' "$params")
[ "$(wc -l <<<"$names")" = 8 ] || fail "expected 8 signals"
{
  echo '`timescale 1ns/1ps'
  echo 'module brix_names;'
  echo '  initial begin'
  # The plain reference makes an unknown name a compile error ($bits alone gives 0).
  while read -r n; do echo "    \$display(\"%0d\", \$bits($n) + 0 * ($n === $n));"; done <<<"$names"
  echo '  end'
  echo 'endmodule'
} >"$work/brix_names.v"
sim names "$hdl/brix_dut.v" "$hdl/brix_tb.v" "$work/brix_names.v"
[ "$(head -n 8 "$out" | tr '\n' ' ')" = "1 1 32 1 1 32 1 1 " ] || fail "signal widths differ from brix_tb"

# Pictures: indices from 0 without gaps, BMP files (format 0), paths from a directory beside Runtime/.
pictures=0
while path=$(awk -v k="TEST_IMAGE_FILE.$pictures" '$1 == "STR:" && $2 == k { print $3 }' "$params") && [ -n "$path" ]; do
  type=$(awk -v k="TEST_IMAGE_TYPE.$pictures" '$1 == "NUMBER:" && $2 == k { print $3 }' "$params")
  [ "$type" = 0 ] || fail "picture $pictures is not given as BMP"
  [ "$(cd "$runtime" && head -c 2 "$path" 2>/dev/null)" = BM ] || fail "picture $path is no BMP file"
  pictures=$((pictures + 1))
done
[ $pictures -ge 1 ] || fail "no test picture"
echo "brix dut check: ok"
