#!/usr/bin/env bash
# Compiles the probe design with iverilog, runs it under vvp with the probe module
# and compares the logged events with the expected log of the time-scale variant.
# usage: run_probe.sh <probe.vpi> <ps|us> <design.v> <expected.log> <scratch dir> [valgrind]
# With a valgrind path, vvp runs under memcheck and any memory error fails the test.
set -u
module=$1 variant=$2 design=$3 expected=$4 work=$5 valgrind=${6:-}

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
defines=()
[ "$variant" = us ] && defines=(-DTS_US)
if ! iverilog "${defines[@]}" -o sim.vvp "$design" > compile.log 2>&1; then
  echo "FAIL: iverilog could not compile $design:"; cat compile.log; exit 1
fi
runner=()
[ -n "$valgrind" ] && runner=("$valgrind" -q --error-exitcode=99)
# A sanitized probe needs the sanitizer runtime loaded into vvp before it.
[ -n "${KRV_VVP_PRELOAD:-}" ] && runner=(env LD_PRELOAD="$KRV_VVP_PRELOAD")
timeout 120 "${runner[@]}" vvp -n -M "$(dirname "$module")" -m "$(basename "$module" .vpi)" sim.vvp > run.log 2>&1
rc=$?
# The probe's bad calls are reported through tf_error: errors of the run, so its status is 1.
if [ $rc -ne 1 ]; then
  echo "FAIL: vvp exited with status $rc, expected 1 (124: hung, 134/139: aborted or crashed, 99: memory error); its output:"; cat run.log; exit 1
fi
if grep -q '^FAIL' run.log; then
  echo "FAIL: probe checks failed:"; grep '^FAIL' run.log; exit 1
fi
grep -E '^(EV|VERILOG|ERROR)' run.log > events.log
if ! diff -u "$expected" events.log; then
  echo "FAIL: the event log differs from $expected (- expected, + got); full output in $work/run.log"; exit 1
fi
echo "PASS: $variant, $(wc -l < events.log) events as expected"
