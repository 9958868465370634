#!/usr/bin/env bash
# Runs the handle bench in Icarus on the counter: a thread waits through its
# own handle on an edge count, a value and a delay; two callbacks run the
# bench's own member functions; the bench reads the time as a number.
#   handle_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
"$run" "${args[@]}" -- "$hdl/counter.v" "$hdl/counter_tb.v" "$hdl/krv.v" >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; exit 1; }

[ $status -eq 0 ] || fail "vvp exited with $status"
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }
# The clock rises at 5, 15, 25, ...; the count runs from the edge at 35.
expect 'KRV: handle bench: third rising edge at 25'
expect 'KRV: handle bench: count 5 at 75'
expect 'KRV: handle bench: 7 later at 82, 8 rising edges'
expect 'KRV: handle bench: count 10 at 125'
grep -qi 'error\|prohibited' "$console" && fail "unexpected error"
echo "handle check: ok"
