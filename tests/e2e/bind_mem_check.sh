#!/usr/bin/env bash
# Binds four signals on Icarus in a scope that holds a memory of 2^24 words,
# and in the same design without the memory: each bind is one name lookup,
# the same with the memory as without it; no bind asks for a memory word or
# scans the scope; and the four binds leave vvp's peak resident memory where
# it was without them (vvp's own words of the memory take about 270 MB at
# load; a bind that made Icarus build its table of word handles would add
# about 400 MB more).
#   bind_mem_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export KRV_ICARUS_COUNTS=1
binds=(+bind=top.a +bind=top.b +bind=top.c +bind=top.d)

# run_case <dir name> [--define NO_MEM] -- [plusargs]: leaves console.txt in $work/<dir name>.
run_case() {
  local dir="$work/$1" defines=()
  shift
  while [ "$1" != "--" ]; do defines+=("$1"); shift; done
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  local args=(--bench "$bench" --workdir "$dir" "${defines[@]}")
  [ -n "$preload" ] && args+=(--preload "$preload")
  console="$dir/console.txt"
  timeout 120 "$run" "${args[@]}" -- "$hdl/bind_mem_tb.v" "$hdl/krv.v" -- "$@" >"$console" 2>&1 ||
    fail "vvp exited with $?"
  grep -qxF 'Stop simulation at simulation time 100' "$console" || fail "the run did not reach its end"
}
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }
# counts: "lookups items words" from the layer's count line.
counts() {
  sed -n 's/^krv icarus: \([0-9]*\) name lookups, \([0-9]*\) scope items, \([0-9]*\) memory word handles$/\1 \2 \3/p' \
    "$console"
}
peak() { sed -n 's/^KRV: bind bench: peak resident \([0-9]*\) kB$/\1/p' "$console"; }

case=no_memory
run_case "$case" --define NO_MEM -- "${binds[@]}"
expect 'KRV: bind bench: 4 bound, widths 8 8 8 8'
read -r plain_lookups plain_items plain_words <<<"$(counts)"
plain_peak=$(peak)
[ -n "$plain_lookups" ] && [ -n "$plain_peak" ] || fail "no count line or no peak"

case=memory_no_binds
run_case "$case" --
expect 'KRV: bind bench: 0 bound, widths'
read -r base_lookups _ _ <<<"$(counts)"
base_peak=$(peak)

case=memory
run_case "$case" -- "${binds[@]}"
expect 'KRV: bind bench: 4 bound, widths 8 8 8 8'
read -r lookups items words <<<"$(counts)"
mem_peak=$(peak)
[ "$lookups" = "$plain_lookups" ] || fail "$lookups name lookups beside the memory, $plain_lookups without it"
[ "$((lookups - base_lookups))" = 4 ] || fail "four binds made $((lookups - base_lookups)) name lookups, not 4"
[ "$items" = "$plain_items" ] && [ "$items" = 0 ] || fail "binding scanned $items scope items"
[ "$words" = 0 ] && [ "$plain_words" = 0 ] || fail "binding asked for $words memory word handles"
[ "$((mem_peak - base_peak))" -lt 65536 ] ||
  fail "peak resident $mem_peak kB after four binds, $base_peak kB without them"
echo "bind beside a memory check: ok ($lookups name lookups; peak $mem_peak kB, $base_peak kB without the binds," \
  "$plain_peak kB without the memory)"
