#!/usr/bin/env bash
# Runs the memory benchmark's bench and design as a check, with a memory of
# 4,096 words for 3,000 cycles: every cycle the bench writes a word that the
# design compares at the next edge, and reads back the word the design wrote
# at the edge before, so a word the design would see late or the bench would
# read stale counts as an error on one side.
#   mem_pipe_check.sh <krv-run> <bench module> <root dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
args=(--bench "$bench" --workdir "$work" --define MEM_WORDS=4096)
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
"$run" "${args[@]}" -- "$root/hdl/pipe/pipe.v" "$root/hdl/mem_pipe/mem_pipe_tb.v" "$root/hdl/mem_pipe/krv.v" \
  -- +cycles=3000 >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; tail -n 40 "$console"; exit 1; }

[ $status -eq 0 ] || fail "vvp exited with $status"
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }
expect 'mem_pipe_tb: 4096 words, 3000 cycles, 0 memory errors'
expect 'KRV: mem pipe bench: 2996 cycles checked, errors 0, memory errors 0'
grep -v 'memory errors' "$console" | grep -qi 'error' && fail "unexpected error"
echo "memory pipe check: ok"
