#!/usr/bin/env bash
# Runs the Brix bench in Icarus on the Brix design and its planted faults and
# checks what each run's exit status and reports say:
#   good         (no BRIX_FAULT)  exit 0, no error
#   flipped bit  (BRIX_FAULT=1)   exit 1, the word reported where it came out
#   dead output  (BRIX_FAULT=2)   exit 1, the words that never came out reported at the end
#   stalled      (BRIX_FAULT=3)   exit 1, the same from the 101st word on
#   brix_status_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
# vvp itself is not leak-free at exit, and the bench keeps its objects to the end.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
hdl="$root/hdl/brix"

# run_case <name> [fault]: runs 2000 clocks in $work/<name>/run, leaves console.txt there.
run_case() {
  name=$1
  local dir="$work/$1/run"
  rm -rf "$work/$1" && mkdir -p "$dir"
  # The bench reads ../Runtime/GenParameters.txt and the pictures it names.
  ln -s "$root/Runtime" "$work/$1/Runtime"
  cp "$root/Runtime/Quorbel_Conf.txt" "$dir/"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  [ $# -ge 2 ] && args+=(--define "BRIX_FAULT=$2")
  console="$dir/console.txt"
  timeout 120 "$run" "${args[@]}" -- "$hdl/brix_dut.v" "$hdl/brix_tb.v" "$hdl/krv.v" -- +cycles=2000 \
    >"$console" 2>&1
  status=$?
  good=$(grep -c 'BrixPacketCol::PacketOutThread - Compare OK, Sample #' "$console")
}
fail() { echo "FAIL [$name]: $*"; echo "--- console (last 40 lines)"; tail -n 40 "$console"; exit 1; }
expect_status() { [ $status -eq "$1" ] || fail "vvp exited with $status, expected $1"; }
# The simulator's report lines; krv-run's verdict repeats the first of them.
errors() { grep -c '^KRV: \*\*\* KRV ERROR' "$console"; }
end_reached() { grep -qx 'Stop simulation at simulation time 20000' "$console" || fail "the run did not reach its end"; }
# outstanding <first word>: checks the one end-of-run report and sets missing to its count.
outstanding() {
  [ "$(errors)" -eq 1 ] || fail "$(errors) error lines, expected 1"
  local line
  line=$(grep '^KRV: \*\*\* KRV ERROR' "$console")
  local re='^KRV: \*\*\* KRV ERROR: BrixPacketCol::check_Outstanding - Compare failed because ([0-9]+) expected words never came out, from Data\[([0-9]+)\] Expected=-?[0-9]+ on Time: 20000$'
  [[ $line =~ $re ]] || fail "unexpected report: $line"
  missing=${BASH_REMATCH[1]}
  [ "${BASH_REMATCH[2]}" -eq "$1" ] || fail "missing words counted from Data[${BASH_REMATCH[2]}], expected $1"
  grep -A1 'KRV ERROR' "$console" | grep -qx 'KRV: stop simulation from Quorbel' || fail "no stop path after the report"
}

run_case good
expect_status 0
[ "$(errors)" -eq 0 ] || fail "errors on the good design"
grep -q 'never came out' "$console" && fail "words reported missing on the good design"
end_reached
[ "$good" -ge 1000 ] || fail "only $good words compared"
all=$good  # every word sent but the few still in the design at the end (the traffic is the same in every run)

run_case flipped_bit 1
expect_status 1
[ "$(errors)" -eq 1 ] || fail "$(errors) error lines, expected 1"
grep -q 'KRV ERROR: BrixPacketCol::PacketOutThread - Data\[300\] failed' "$console" || fail "the flipped word was not reported"

# The words missing run from the first one that never came out up to the
# packet still being sent at the end (at most 124 words; a few more words
# than the good run compared were sent).
run_case dead_output 2
expect_status 1
end_reached
[ "$good" -eq 0 ] || fail "$good words came out of a dead output"
outstanding 0
[ "$missing" -le $((all + 8)) ] && [ "$missing" -ge $((all - 124)) ] || fail "$missing words missing, about $all sent"

run_case stalled 3
expect_status 1
end_reached
[ "$good" -eq 100 ] || fail "$good words compared good before the stall, expected 100"
outstanding 100
[ "$missing" -le $((all - 100 + 8)) ] && [ "$missing" -ge $((all - 100 - 124)) ] ||
  fail "$missing words missing after the first 100, about $all sent"

grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' "$work"/*/run/console.txt && fail "sanitizer report"
echo "brix status check: good design 0; flipped bit, dead output and stalled output 1: ok"
