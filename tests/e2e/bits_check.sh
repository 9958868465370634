#!/usr/bin/env bash
# Runs the bits bench in Icarus: at every rising edge the bench's reads of two
# watched one-bit signals must equal what Verilog shows in the same slot,
# through 0, 1, x, z, glitches within a slot, the bench's own writes, and a
# force and release.
#   bits_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
timeout 60 "$run" "${args[@]}" -- "$hdl/bits_tb.v" "$hdl/krv.v" >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; exit 1; }
[ $status -eq 0 ] || fail "vvp exited with $status"

sed -n 's/^verilog \(valid=. flag=.\)$/\1/p' "$console" >"$work/verilog.txt"
sed -n 's/^KRV: bench \(valid=. flag=.\)$/\1/p' "$console" | tr 'XZ' 'xz' >"$work/bench.txt"
[ "$(wc -l <"$work/verilog.txt")" -ge 39 ] || fail "fewer than 39 rising edges shown"
diff "$work/verilog.txt" "$work/bench.txt" >"$work/diff.txt" || fail "reads differ from Verilog: $(cat "$work/diff.txt")"
for v in 'valid=0' 'valid=1' 'valid=x' 'valid=z' 'flag=0' 'flag=1' 'flag=x' 'flag=z'; do
  grep -q "$v" "$work/verilog.txt" || fail "never seen: $v"
done
grep -qi 'error' "$console" && fail "unexpected error"
echo "bits check: ok"
