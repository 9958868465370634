#!/usr/bin/env bash
# Runs the counter example bench in Icarus and checks the console and krv.log.
#   counter_example.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}

fail() { echo "FAIL: $*"; echo "--- console"; cat "$work/console.txt"; echo "--- krv.log"; cat "$work/krv.log" 2>/dev/null; exit 1; }

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work")
# vvp itself is not leak-free at exit; the bench is checked for leaks in the unit tests.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
[ -n "$preload" ] && args+=(--preload "$preload")
"$run" "${args[@]}" -- "$hdl/counter.v" "$hdl/counter_tb.v" "$hdl/krv.v" >"$work/console.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "vvp exited with $status"

console="$work/console.txt" log="$work/krv.log"
[ -f "$log" ] || fail "no krv.log"
grep -q '^KRV: counter bench started with [0-9]* simulator arguments$' "$console" || fail "bench line without KRV: prefix"
grep -qx 'Stop simulation at simulation time 1000' "$console" || fail "end-of-run line missing on the console"
grep -q '^KRV: Stop simulation' "$console" && fail "end-of-run line carries the KRV: prefix"
grep -q '^    starting Quorbel at time ' "$log" || fail "banner missing in krv.log"
grep -qx '              version 4 freeze 15/01/05                  ' "$log" || fail "version line missing in krv.log"
grep -qx 'Stop simulation at simulation time 1000' "$log" || fail "end-of-run line missing in krv.log"
grep -q 'counter bench started' "$log" || fail "bench report missing in krv.log"
grep -q 'KRV: ' "$log" && fail "krv.log holds console prefixes"
grep -qiE 'AddressSanitizer|runtime error' "$console" && fail "sanitizer report"
echo "counter example: ok"
