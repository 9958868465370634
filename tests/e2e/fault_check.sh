#!/usr/bin/env bash
# Runs the fault bench in Icarus on faults that used to print an error and
# pass, abort vvp, or block the run for good; each must end, say what went
# wrong, and fail the run (exit 1):
#   throw, throw_other  krv_Main throws: reported with its text, no abort
#   cr_only, nul_only   an entry file of only carriage returns or NULs: the
#                       key the bench needs is missing, its error line counts
#   log_fifo            a FIFO in place of krv.log (nothing reads it)
#   report_fifo         a FIFO in place of parse_Report.txt, its other end held
#   fault_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
expect() { grep -qF -- "$1" "$console" || fail "missing: $1"; }

# run_case <case> <fault>: runs in $work/<case> (prepared by the caller), sets status.
run_case() {
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  timeout 60 "$run" "${args[@]}" -- "$hdl/lookup_tb.v" "$hdl/krv.v" -- "+fault=$2" >"$console" 2>&1 3>&-
  status=$?
  [ $status -eq 124 ] && fail "run did not end within 60 s"
  [ $status -ge 128 ] && fail "vvp died of signal $((status - 128))"
  grep -q 'terminate called' "$console" && fail "vvp aborted"
  [ $status -eq 1 ] || fail "vvp exited with $status, expected 1"
}
fresh() {
  case=$1 dir="$work/$1" console="$work/$1/console.txt"
  rm -rf "$dir" && mkdir -p "$dir"
}

for c in "throw throw fault bench: no design to test" "throw_other throw_other an exception of no standard type"; do
  read -r name fault what <<<"$c"
  fresh "$name"
  run_case "$name" "$fault"
  expect "KRV: an exception ended the bench code: $what"
  expect 'KRV: stop simulation from Quorbel'
  expect 'Stop simulation at simulation time 0'
done

for name in cr_only nul_only; do
  fresh "$name"
  if [ $name = cr_only ]; then printf 'START:\rNUMBER: NEEDED 1\rSTOP:\r' >"$dir/entries.txt"
  else head -c 4096 /dev/zero >"$dir/entries.txt"; fi
  run_case "$name" entries
  expect 'KRV: ***ERROR: Get Int: Value NEEDED Was not found, on time0'
  expect 'KRV: fault bench: started'
done

fresh log_fifo
mkfifo "$dir/krv.log"
printf 'START:\nSTOP:\n' >"$dir/entries.txt"
run_case log_fifo report
expect "KRV: Error ***: can't write the log "
expect "//krv.log: it is not a regular file; from now on the reports are on the console only"
expect 'KRV: fault bench: started'
[ "$(grep -v '^krv-run: ' "$console" | grep -c "can't write the log")" -eq 2 ] || fail "not reported once (console and standard error)"
[ -p "$dir/krv.log" ] || fail "the FIFO was replaced"

fresh report_fifo
mkfifo "$dir/parse_Report.txt"
printf 'START:\nSTOP:\n' >"$dir/entries.txt"
exec 3<>"$dir/parse_Report.txt"
run_case report_fifo report
exec 3>&-
expect 'KRV: Failed to open file .//parse_Report.txt: it is not a regular file'
expect 'KRV: Finished reading file entries.txt successfully'
expect 'KRV: fault bench: started'
[ "$(grep -v '^krv-run: ' "$console" | grep -c 'Failed to open file')" -eq 1 ] || fail "not reported once"
[ -p "$dir/parse_Report.txt" ] || fail "the FIFO was replaced"

echo "fault check: ok"
