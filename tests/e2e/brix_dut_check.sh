#!/usr/bin/env bash
# The Brix design and run-time inputs, before the bench meets them:
# - hdl/brix/brix_dut.v passes the pure-Verilog testbench (hdl/brix/brix_tb.v
#   with BRIX_TB_TRAFFIC, a second reset in the middle) at several latencies,
#   and each planted fault (BRIX_FAULT 1 to 3) is caught as planted: bit 5 of
#   word 300 after each reset (by the data-only check too), no valid output
#   at all, nothing after 100 words; a fault kind or plusarg out of range
#   stops the run with a message;
# - Runtime/GenParameters.txt holds every key the bench needs, its signals
#   name objects of brix_tb, and its test pictures exist as BMP files.
#   brix_dut_check.sh <source root> <work dir>
set -uo pipefail
root=$1 work=$2
hdl="$root/hdl/brix" runtime="$root/Runtime"
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; [ -f "${out:-}" ] && { echo "--- output (first 40 lines)"; head -n 40 "$out"; }; exit 1; }

# sim <name> <iverilog args...>: compiles and runs with the plusargs in $plus;
# the output, warnings included, is in $out, vvp's exit status in $status.
plus=""
sim() {
  local name=$1; shift
  out="$work/$name.txt"
  iverilog -g2005 -Wall -o "$work/$name.vvp" "$@" >"$out" 2>&1 || fail "$name does not compile"
  # shellcheck disable=SC2086  # the plusargs are words
  vvp -n "$work/$name.vvp" $plus >>"$out" 2>&1
  status=$?
}
# tb <name> <fault> [iverilog args...]: the testbench on the design with that
# fault, 3000 cycles, reset again at 1500, with the plusargs in $extra too.
extra=""
tb() {
  local name=$1 fault=$2; shift 2
  plus="+cycles=3000 +mid_reset=1500 $extra"
  sim "$name" -DBRIX_TB_TRAFFIC "-DBRIX_FAULT=$fault" "$@" "$hdl/brix_dut.v" "$hdl/brix_tb.v"
  plus=""
  [ $status = 0 ] || fail "$name: vvp exited with $status"
}
summary() { grep -qx "brix_tb: 3000 cycles, 2257 words sent, $1 words compared, 27 frames, $2 errors" "$out" || fail "$3"; }

for latency_compared in 1:2257 3:2254 5:2250; do
  latency=${latency_compared%:*} compared=${latency_compared#*:}
  tb "good_l$latency" 0 "-Pbrix_tb.LATENCY=$latency"
  [ "$(grep -c '^brix_tb:' "$out")" = 1 ] || fail "latency $latency: the good design reported errors"
  summary "$compared" 0 "latency $latency"
done

# Fault 1 inverts bit 5 of word 300 after each reset: the run has two resets.
tb fault1 1
[ "$(grep -c '^brix_tb: mismatch at output word 300, ' "$out")" = 2 ] || fail "fault 1 not caught at word 300 after each reset"
while read -r line; do
  [[ $line =~ received\ ([0-9a-f]{8})\ frame\ 0,\ expected\ ([0-9a-f]{8})\ frame\ 0$ ]] || fail "fault 1 report: $line"
  [ $(( 0x${BASH_REMATCH[1]} ^ 0x${BASH_REMATCH[2]} )) = 32 ] || fail "fault 1 is not bit 5: $line"
done < <(grep 'mismatch' "$out")
summary 2254 2 "fault 1: the run reports more than the fault"
# The bench collector's check alone, the benchmark's, catches it as well.
extra=+data_only tb fault1_data_only 1
[ "$(grep -c '^brix_tb: mismatch at output word 300, cycle [0-9]*: received [0-9a-f]*, expected [0-9a-f]*$' "$out")" = 2 ] ||
  fail "+data_only: fault 1 not caught at word 300 after each reset"
summary 2254 2 "+data_only: fault 1 summary"

# Fault 2: no word ever comes out, every one is reported lost.
tb fault2 2
grep -qx 'brix_tb: input word 0, sent at cycle 4, never came out' "$out" || fail "fault 2: the first word is not reported lost"
grep -q 'mismatch\|latency\|X or Z\|valid output\|frame pulse' "$out" && fail "fault 2 reports more than lost words"
summary 0 2252 "fault 2 summary"

# Fault 3: 100 words after each reset come out, then none.
tb fault3 3
[ "$(grep -c '^brix_tb: input word 100, sent at cycle [0-9]*, never came out$' "$out")" = 2 ] ||
  fail "fault 3: word 100 is not the first lost after each reset"
grep -q 'mismatch\|latency\|X or Z\|valid output\|frame pulse' "$out" && fail "fault 3 reports more than lost words"
summary 200 2052 "fault 3 summary"

# Out of range: the run stops at once with the reason and a non-zero status.
stops() {
  [ $status != 0 ] || fail "$1: vvp exited with 0"
  grep -qF "$2" "$out" || fail "$1: no message '$2'"
  grep -q '^brix_tb: [0-9]* cycles' "$out" && fail "$1: the run went on"
}
sim fault_kind -DBRIX_TB_TRAFFIC -DBRIX_FAULT=4 "$hdl/brix_dut.v" "$hdl/brix_tb.v"
stops BRIX_FAULT=4 "brix_dut: BRIX_FAULT=4 is no fault kind: 0 (none), 1, 2 or 3"
for bad in "+cycles=0|+cycles must be" "+cycles=ten|+cycles must be" "+seed=0|+seed must be" \
           "+mid_reset=3|+mid_reset must be"; do
  plus=${bad%|*}
  sim "plusarg_$(echo "$plus" | tr -c 'a-z0-9\n' '_')" -DBRIX_TB_TRAFFIC "$hdl/brix_dut.v" "$hdl/brix_tb.v"
  stops "$plus" "brix_tb: ${bad#*|}"
done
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
