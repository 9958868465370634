#!/usr/bin/env bash
# Runs the lookup bench in Icarus on names that resolve and on names whose
# top scope, middle scope or leaf is not in the design: a bad name gets the
# framework's "not found" error and an orderly stop, never a crash of vvp.
#   lookup_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# run_case <dir name> <signal name>: runs in $work/<dir name>, leaves console.txt there.
run_case() {
  dir="$work/$1" name=$2
  rm -rf "$dir" && mkdir -p "$dir"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  console="$dir/console.txt"
  timeout 60 "$run" "${args[@]}" -- "$hdl/lookup_tb.v" "$hdl/krv.v" -- "+lookup=$name" >"$console" 2>&1
  status=$?
}
fail() { echo "FAIL [$name]: $*"; echo "--- console"; cat "$console"; exit 1; }
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }

# Names that resolve: a full name, and one relative to the stub module that calls $krv.
for good in "full top.inst.net 4" "relative here 2"; do
  read -r case name width <<<"$good"
  run_case "$case" "$name"
  [ $status -eq 0 ] || fail "vvp exited with $status"
  expect "KRV: lookup bench: $name exists"
  expect "KRV: lookup bench: bound $name width $width"
  expect "KRV: lookup bench: after binding $name exists"
  grep -q 'not found' "$console" && fail "unexpected lookup error"
  expect 'Stop simulation at simulation time 100'
done

# Names that do not: each is reported and the run stops at time 0, before the
# design's end. The exit status then tells of the error, so only a signal fails.
for bad in "top_scope nosuchmod.x" "middle_scope top.nosuchinst.x" "leaf top.inst.nosuchnet" \
           "past_leaf top.inst.net.x"; do
  read -r case name <<<"$bad"
  run_case "$case" "$name"
  [ $status -eq 124 ] && fail "run did not end"
  [ $status -ge 128 ] && fail "vvp died of signal $((status - 128))"
  expect "KRV: lookup bench: $name does not exist"
  expect "KRV: Signal $name not found in simulator"
  expect "KRV: lookup bench: after binding $name does not exist"
  expect 'KRV: stop simulation from Quorbel'
  grep -q 'lookup bench: bound' "$console" && fail "a missing signal was bound"
  grep -q 'vpi error' "$console" && fail "the simulator reported a VPI error"
  expect 'Stop simulation at simulation time 0'
done
echo "lookup check: ok"
