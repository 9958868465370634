#!/usr/bin/env bash
# Binds four signals on Icarus in a scope that holds a memory of 2^24 words,
# and in the same design without the memory, once with names that sort before
# the memory's (a to d) and once with names that sort after it (w to z, and a
# name the design lacks): Icarus's own lookup passes through every word of a
# memory it meets on the way, ours must not. With the memory as without it,
# each bind is one name lookup, a lookup compares the memory at most as one
# item of the scope (the design with the memory has three more items: the
# memory, its address and its word), no lookup asks for a memory word, and the binds leave
# vvp's peak resident memory where it was without them (vvp's own words of
# the memory take about 270 MB at load; a lookup that made Icarus build its
# table of word handles would add about 400 MB more).
#   bind_mem_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export KRV_ICARUS_COUNTS=1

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

case=memory_no_binds
run_case "$case" --
expect 'KRV: bind bench: 0 bound, widths'
read -r base_lookups _ _ <<<"$(counts)"
base_peak=$(peak)
[ -n "$base_lookups" ] && [ -n "$base_peak" ] || fail "no count line or no peak"

# side <name> <lookups the plusargs make> <plusargs...>
side() {
  local name=$1 want=$2
  shift 2
  case=${name}_no_memory
  run_case "$case" --define NO_MEM -- "$@"
  expect 'KRV: bind bench: 4 bound, widths 8 8 8 8'
  local plain_lookups plain_items plain_words lookups items words mem_peak
  read -r plain_lookups plain_items plain_words <<<"$(counts)"
  [ -n "$plain_lookups" ] || fail "no count line"

  case=${name}_memory
  run_case "$case" -- "$@"
  expect 'KRV: bind bench: 4 bound, widths 8 8 8 8'
  read -r lookups items words <<<"$(counts)"
  mem_peak=$(peak)
  [ "$lookups" = "$plain_lookups" ] || fail "$lookups name lookups beside the memory, $plain_lookups without it"
  [ "$((lookups - base_lookups))" = "$want" ] ||
    fail "the binds made $((lookups - base_lookups)) name lookups, not $want"
  [ "$((items - plain_items))" -ge 0 ] && [ "$((items - plain_items))" -le "$((3 * want))" ] ||
    fail "$items scope items compared beside the memory, $plain_items without it"
  [ "$words" = 0 ] && [ "$plain_words" = 0 ] || fail "the lookups asked for $words memory word handles"
  [ "$((mem_peak - base_peak))" -lt 65536 ] ||
    fail "peak resident $mem_peak kB after the binds, $base_peak kB without them"
  echo "$name the memory: ok ($want name lookups, $items scope items, $plain_items without the memory;" \
    "peak $mem_peak kB, $base_peak kB without the binds)"
}

side before 4 +bind=top.a +bind=top.b +bind=top.c +bind=top.d
# The missing name is looked up as a whole name, then relative to the stub.
side after 6 +bind=top.w +bind=top.x +bind=top.y +bind=top.z +exists=top.nosuch
expect 'KRV: bind bench: top.nosuch does not exist'
echo "bind beside a memory check: ok"
