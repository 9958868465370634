#!/usr/bin/env bash
# Runs a bench in Icarus with a FIFO in place of the options file
# Quorbel_Conf.txt in the run's directory: the run reports it and ends,
# whether or not something holds the FIFO's other end, and the FIFO is left
# as it was.
#   options_fifo_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
expect() { grep -qxF "$1" "$console" || fail "missing: $1"; }

# alone: nothing has the FIFO open, so a blocking open would wait for a writer.
# held: this script holds its write end open and writes nothing, so a blocking
#       read would wait for data.
for case in alone held; do
  dir="$work/$case" console="$work/$case/console.txt"
  rm -rf "$dir" && mkdir -p "$dir"
  fifo="$dir/Quorbel_Conf.txt"
  mkfifo "$fifo"
  [ $case = held ] && exec 3<>"$fifo"
  args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  timeout 60 "$run" "${args[@]}" -- "$hdl/lookup_tb.v" "$hdl/krv.v" -- +lookup=top.inst.net >"$console" 2>&1 3>&-
  status=$?
  [ $case = held ] && exec 3>&-
  [ $status -eq 124 ] && fail "run did not end within 60 s"
  [ $status -ge 128 ] && fail "vvp died of signal $((status - 128))"
  expect 'KRV: Error at configuration param entry '
  expect 'KRV: configuration file Quorbel_Conf.txt exists but could not be read: it is not a regular file'
  expect 'KRV: stop simulation from Quorbel'
  expect 'Stop simulation at simulation time 0'
  [ -p "$fifo" ] || fail "the FIFO was replaced"
done
echo "options fifo check: ok"
