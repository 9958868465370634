#!/usr/bin/env bash
# Runs the stub bench in Icarus with a stub that names a description file, and
# with a stub that lacks its parameter.
#   stub_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# run_case <name> <stub.v>: runs in $work/<name>, leaves console.txt and krv.log there.
run_case() {
  local dir="$work/$1"
  rm -rf "$dir" && mkdir -p "$dir" && cp "$hdl/krv_stub.txt" "$dir/"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  "$run" "${args[@]}" -- "$hdl/stub_tb.v" "$2" >"$dir/console.txt" 2>&1
  status=$?
  console="$dir/console.txt" log="$dir/krv.log"
}
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; exit 1; }

run_case wires "$hdl/krv_wires.v"
[ $status -eq 0 ] || fail "vvp exited with $status"
grep -qx 'KRV: wire stub_tb.data_in as krv.krv_stub_tb_data_in width 8' "$console" || fail "data_in not registered"
grep -qx 'KRV: wire stub_tb.valid as krv.krv_stub_tb_valid width 1' "$console" || fail "valid not registered"
grep -q 'not_a_wire' "$console" && fail "a wire inside the verilog code block was registered"
grep -q 'Error' "$console" && fail "unexpected error"
grep -qx 'Stop simulation at simulation time 100' "$console" || fail "run did not reach its end"

run_case no_param "$hdl/krv_no_param.v"
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1 for a run with an error"
expected='KRV: Error at interface to simulator 
KRV: the error is :
KRV: krv.v is wrong , please re create it
KRV: time is 0
KRV: making stop simulation
KRV: stop simulation from Quorbel
KRV: 
KRV:                      call stop from Quorbel
KRV:                      -------------------------------------           
KRV:                      time is 0
KRV: stub bench started'
[ "$(head -n 11 "$console")" = "$expected" ] || fail "stub error block differs"
# The stop takes effect at the end of the first step, at time 0.
grep -q '^KRV: Time is:' "$console" || fail "no stop at the end of the first step"
grep -qx 'Stop simulation at simulation time 0' "$console" || fail "run did not stop at time 0"
grep -q 'krv.v is wrong , please re create it' "$log" || fail "stub error missing in krv.log"
echo "stub check: ok"
