#!/usr/bin/env bash
# Runs the widths bench in Icarus: registers of widths 1, 31, 32, 33, 64, 65
# and 128 read with their x and z bits, and written with 2-state values and
# with x and z, as the Verilog side shows them and as the bench reads them back.
#   widths_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
timeout 60 "$run" "${args[@]}" -- "$hdl/widths_tb.v" "$hdl/krv.v" >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; exit 1; }
[ $status -eq 0 ] || fail "vvp exited with $status"
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }

# bits <width> <function of i and width, setting c>: the width's bits, most significant first.
bits() {
  local w=$1 i s=""
  for ((i = w - 1; i >= 0; i--)); do
    $2 "$i" "$w"
    s+=$c
  done
  echo "$s"
}
pattern() { case $(($1 % 4)) in 0) c=X ;; 1) c=Z ;; 2) c=1 ;; *) c=0 ;; esac; }
value() { c=$(( $1 < 32 ? (0x89ABCDEF >> $1) & 1 : 0 )); }
two_state() { if (( $2 > 1 && $1 == ($2 > 53 ? 53 : $2 - 1) )); then c=1; else value "$1"; fi; }
with_xz() {
  if (( $2 == 1 )); then c=X; return; fi
  case $1 in 0 | 2) c=X ;; 1) c=Z ;; *) value "$1" ;; esac
}
lower() { tr 'XZ' 'xz'; }

for w in 1 31 32 33 64 65 128; do
  expect "KRV: bench r$w=$(bits "$w" pattern)"
  a=$(bits "$w" two_state) b=$(bits "$w" with_xz)
  expect "verilog a$w=$(lower <<<"$a") b$w=$(lower <<<"$b")"
  expect "KRV: bench a$w=$a b$w=$b"
done
grep -qi 'error' "$console" && fail "unexpected error"
echo "widths check: ok"
