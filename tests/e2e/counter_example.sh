#!/usr/bin/env bash
# Runs the counter example bench in Icarus: on the good counter it checks
# every edge to the end; on the counter with a planted fault it stops with
# the mismatch.
#   counter_example.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
# vvp itself is not leak-free at exit; the bench is checked for leaks in the unit tests.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# run_case <name> <counter.v>: leaves console.txt and krv.log in $work/<name>.
run_case() {
  dir="$work/$1"
  rm -rf "$dir" && mkdir -p "$dir"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  "$run" "${args[@]}" -- "$2" "$hdl/counter_tb.v" "$hdl/krv.v" >"$dir/console.txt" 2>&1
  status=$?
  console="$dir/console.txt" log="$dir/krv.log"
}
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; echo "--- krv.log"; cat "$log" 2>/dev/null; exit 1; }

run_case good "$hdl/counter.v"
[ $status -eq 0 ] || fail "vvp exited with $status"
[ -f "$log" ] || fail "no krv.log"
grep -q '^KRV: counter bench started with [0-9]* simulator arguments$' "$console" || fail "bench line without KRV: prefix"
grep -qx 'KRV: counter bench: 98 edges checked, count 74' "$console" || fail "periodic status missing or wrong"
grep -q 'Error' "$console" && fail "an error on the good counter"
grep -qx 'Stop simulation at simulation time 1000' "$console" || fail "end-of-run line missing on the console"
grep -q '^KRV: Stop simulation' "$console" && fail "end-of-run line carries the KRV: prefix"
grep -q '^    starting Quorbel at time ' "$log" || fail "banner missing in krv.log"
grep -qx '              version 4 freeze 15/01/05                  ' "$log" || fail "version line missing in krv.log"
grep -qx 'Stop simulation at simulation time 1000' "$log" || fail "end-of-run line missing in krv.log"
grep -q 'counter bench started' "$log" || fail "bench report missing in krv.log"
grep -q 'KRV: ' "$log" && fail "krv.log holds console prefixes"
# krv-run's own verdict ends the output, after the simulator's last line.
[ "$(tail -n 1 "$console")" = "krv-run: PASS" ] || fail "no pass verdict as the last line"
[ "$(grep -c '^krv-run: ' "$console")" = 1 ] || fail "more than one verdict line"

run_case stuck "$hdl/counter_stuck.v"
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1 for a run with an error"
grep -qx 'KRV: count is 50, expected 51' "$console" || fail "the stuck counter was not caught"
grep -qx 'KRV: stop simulation from Quorbel' "$console" || fail "no stop path"
grep -qx 'KRV:            monitor name       : counter_tb.clk' "$console" || fail "stop report does not name the clock wait"
grep -qx 'Stop simulation at simulation time 685' "$console" || fail "the run did not stop at the failing edge"
[ "$(tail -n 1 "$console")" = "krv-run: FAIL, vvp status 1: count is 50, expected 51" ] ||
  fail "no fail verdict with the status and the first error's message as the last line"

# A design that does not compile: iverilog's status, and the verdict says so.
mkdir -p "$work" && printf 'module broken;\n  wire w = ;\nendmodule\n' >"$work/broken.v"
iverilog -o /dev/null "$work/broken.v" >/dev/null 2>&1
expected=$?
run_case nocompile "$work/broken.v"
[ $expected -ne 0 ] && [ $status -eq $expected ] ||
  fail "krv-run exited with $status for a design that does not compile (iverilog: $expected)"
grep -qx "krv-run: FAIL, iverilog status $status: the design did not compile" "$console" ||
  fail "no verdict for a failed compile"
grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' "$work"/*/console.txt && fail "sanitizer report"
echo "counter example: ok"
