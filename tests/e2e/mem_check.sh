#!/usr/bin/env bash
# Runs the memory bench in Icarus: words the bench writes reach the Verilog
# side, words the Verilog side writes reach the bench.
#   mem_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
"$run" "${args[@]}" -- "$hdl/mem_tb.v" "$hdl/krv.v" >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; exit 1; }

[ $status -eq 0 ] || fail "vvp exited with $status"
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }
expect 'verilog sees mem[0]=a00 mem[1]=a01 mem[2]=a02 mem[3]=a03'
expect 'verilog sees mem[4]=800 mem[5]=00z'
expect 'KRV: bench reads mem[6]=5c3 mem[7]=801 x=400 z=100'
expect 'KRV: bench copy arr[3]=a03 arr[6]=5c4'
# The bench's write of word 6 leaves word 7, which only the Verilog side wrote, as it was.
expect 'verilog sees mem[6]=5c4 mem[7]=1x0z00000001'
grep -qi 'error' "$console" && fail "unexpected error"
expect 'Stop simulation at simulation time 40'

# An array shorter than the memory: the memory error, and no word of it reaches the design.
"$run" "${args[@]}" -- "$hdl/mem_tb.v" "$hdl/krv.v" -- +short >"$console" 2>&1
status=$?
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1 for the memory error"
expect 'KRV: KrvBitVecArr size 4 is smaller then verilog memory size: 8'
expect 'KRV: bench after short copy mem[0]=0'
echo "memory check: ok"
