#!/usr/bin/env bash
# Runs on Icarus that a signal ends before their first event or early on, at
# moments drawn from a fixed seed. Each must fail and say so: status 128 + N
# and one line "run interrupted by SIGx at simulation time T", in the console
# and in krv.log; never status 0, never "krv-run: PASS":
#   time0_vvp       vvp -n on a design whose time 0 is long ($readmemh of 2^19
#                   words, then a loop over them), signalled at a random moment
#                   of the first second after it loaded the bench module (in
#                   the compile, the bench's start-up, the design's time-0 work
#                   or just after), or of the first 0.5 s of the time-0 work
#   time0_krv_run   the same under krv-run, the signal sent to vvp alone
#   startup_SIG     a bench that copies a 16 MB coverage pool in its start-up,
#                   signalled as its start-up begins: the run ends at time 0 and
#                   its pool is saved and listed
#   startup_random  the same bench signalled at a random moment of the first
#                   0.4 s after the load
#   startup_cut     a run killed while it copies the pool (its file size limit)
# No run leaves anything that makes a later run warn: none says that the
# snapshot list "does not name" a pool, and the run after them all passes.
#   signal_start_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") hdl=$(realpath -m "$3") work=$(realpath -m "$4")
preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
RANDOM=40  # the moments of the signals, the same in every run of the test

fail() {
  echo "FAIL [$case]: $*"
  echo "--- console"; cat "$console"
  echo "--- krv.log"; cat "$dir/krv.log" 2>/dev/null
  exit 1
}
expect() { grep -qE -- "$1" "$2" || fail "missing in $(basename "$2"): $1"; }
# fresh <case> [dir]: the case's console, in its own directory unless one is given.
fresh() {
  case=$1 dir=${2:-$work/$1}
  mkdir -p "$dir"
  console="$work/$1.console.txt"
  rm -f "$dir/krv.log"
}
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"
# vvp -n in $dir on the compiled design $1, with the sanitizer runtime if any.
# The subshell keeps SIGINT, which bash would have a plain background command ignore.
start_vvp() {
  local sim=$1
  shift
  (
    cd "$dir" || exit 1
    [ -z "$preload" ] || export LD_PRELOAD="$preload"
    exec vvp -n -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" "$sim" "$@"
  ) >"$console" 2>&1 &
  pid=$!
}
# Waits until vvp $1 has loaded the bench module and the module has put its
# handlers in place (SIGHUP, SIGINT and SIGTERM caught, in /proc/PID/status):
# from there on a signal is the bench's to report. The module's mapping alone
# comes earlier, while the loader still relocates and initialises it (many
# milliseconds under the sanitizers).
wait_loaded() {
  local key mask
  for _ in $(seq 3000); do
    while read -r key mask; do
      [ "$key" = SigCgt: ] && (((16#$mask & 16#4003) == 16#4003)) && return 0
    done 2>/dev/null <"/proc/$1/status"
    kill -0 "$1" 2>/dev/null || fail "vvp ended before it loaded the bench module"
    sleep 0.01
  done
  fail "the bench module not loaded within 30 s"
}
# Waits until the bench's start-up has ended (its mark in krv.log).
wait_started() {
  for _ in $(seq 3000); do
    grep -q '^signal start bench: started' "$dir/krv.log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "vvp ended before its start-up did"
    sleep 0.01
  done
  fail "the start-up did not end within 30 s"
}
# after: a moment of the first $1 ms, in seconds (not in a subshell, which would not draw from RANDOM).
moment() {
  local ms=$((RANDOM % $1))
  after=$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))
}
# The one interrupt line of SIG$1, in the console and in krv.log; sets at to its time.
expect_interrupted() {
  local line="^KRV: Error \*\*\*: run interrupted by SIG$1 at simulation time [0-9]+$"
  [ "$(grep -c '^KRV: .*run interrupted' "$console")" -eq 1 ] || fail "the interrupt is not reported once"
  expect "$line" "$console"
  at=$(grep -E "$line" "$console" | sed 's/.* //')
  expect "^Error \*\*\*: run interrupted by SIG$1 at simulation time $at$" "$dir/krv.log"
  expect "^Stop simulation at simulation time $at$" "$console"
}
no_lost_pool() { grep -q 'does not name' "$console" && fail "a pool was left that the list does not name"; }
listed() {
  local n
  n=$(grep -c . "$pool_dir/krv_Cover_Work/snapshot" 2>/dev/null)
  echo "${n:-0}"
}
signals=(TERM INT HUP)

rm -rf "$work" && mkdir -p "$work"
iverilog -g2005 -o "$work/time0.vvp" "$hdl/signal_start/time0_tb.v" "$hdl/signal_start/krv.v" || exit 1
iverilog -g2005 -o "$work/signal.vvp" "$hdl/signal/signal_tb.v" "$hdl/signal/krv.v" || exit 1
awk 'BEGIN { for (i = 0; i < 524288; i++) printf "%08x\n", i }' >"$work/words.hex"

# Runs 1 to 6 are signalled in the first second after the load, runs 7 to 9
# in the first 0.5 s after the bench's start-up: in the design's time-0 work.
at_zero=0 in_work=0
for n in $(seq 9); do
  sig=${signals[n % 3]}
  fresh "time0_vvp_$n"
  start_vvp "$work/time0.vvp" "+words=$work/words.hex"
  wait_loaded "$pid"
  if [ "$n" -le 6 ]; then
    moment 1000
  else
    wait_started
    moment 500
  fi
  sleep "$after"
  kill -s "$sig" "$pid"
  ended_within "$pid" 60
  [ $status -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig after $after s: vvp exited with $status"
  expect_interrupted "$sig"
  [ "$at" = 0 ] && at_zero=$((at_zero + 1))
  grep -q '^time0_tb: loading' "$console" && in_work=$((in_work + 1))
done
# Where the signals fell, for the test's output.
echo "time0_vvp: 9 runs, $at_zero ended at time 0, $in_work after the design began its time-0 work"

for n in 1 2 3; do
  sig=${signals[n % 3]}
  moment 1000
  fresh "time0_krv_run_$n"
  args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  (exec setsid "$run" "${args[@]}" -- "$hdl/signal_start/time0_tb.v" "$hdl/signal_start/krv.v" -- \
    "+words=$work/words.hex") >"$console" 2>&1 &
  pid=$!
  vvp_pid=
  for _ in $(seq 600); do
    vvp_pid=$(vvp_in "$dir")
    [ -n "$vvp_pid" ] && break
    sleep 0.1
  done
  [ -n "$vvp_pid" ] || fail "no vvp found"
  wait_loaded "$vvp_pid"
  sleep "$after"
  kill -s "$sig" "$vvp_pid"
  ended_within "$pid" 60
  [ $status -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig after $after s: krv-run exited with $status"
  grep -q '^krv-run: PASS' "$console" && fail "krv-run passed"
  expect_interrupted "$sig"
done

pool_dir=$work/pool
fresh startup_base "$pool_dir"
start_vvp "$work/signal.vvp" +wide_cover +quick
ended_within "$pid" 120
[ $status -eq 0 ] || fail "the run that makes the pool exited with $status"
[ "$(listed)" -eq 1 ] || fail "the pool was not listed"

for sig in "${signals[@]}"; do
  fresh "startup_$sig" "$pool_dir"
  before=$(listed)
  start_vvp "$work/signal.vvp" +wide_cover "+self_signal=$sig"
  ended_within "$pid" 120
  [ $status -eq $((128 + $(kill -l "$sig"))) ] || fail "vvp exited with $status"
  expect_interrupted "$sig"
  [ "$at" = 0 ] || fail "the run went on past time 0"
  expect '^KRV: signal start bench: started$' "$console"
  [ "$(listed)" -eq $((before + 1)) ] || fail "the run's coverage was not saved"
  no_lost_pool
done

for n in 1 2 3; do
  sig=${signals[n % 3]}
  moment 400
  fresh "startup_random_$n" "$pool_dir"
  start_vvp "$work/signal.vvp" +wide_cover
  wait_loaded "$pid"
  sleep "$after"
  kill -s "$sig" "$pid"
  ended_within "$pid" 120
  [ $status -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig after $after s: vvp exited with $status"
  expect_interrupted "$sig"
  no_lost_pool
done

# A file size limit of half the pool: the copy is cut, and SIGXFSZ kills vvp.
fresh startup_cut "$pool_dir"
{ (
  cd "$dir" || exit 1
  ulimit -c 0 -f 8192
  [ -z "$preload" ] || export LD_PRELOAD="$preload"
  exec vvp -n -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" "$work/signal.vvp" +wide_cover
) >"$console" 2>&1; } 2>/dev/null  # the shell's own line on the kill
status=$?
[ $status -eq $((128 + $(kill -l XFSZ))) ] || fail "vvp exited with $status, not killed by its file size limit"

fresh startup_next "$pool_dir"
start_vvp "$work/signal.vvp" +wide_cover +quick
ended_within "$pid" 120
[ $status -eq 0 ] || fail "the run after them exited with $status"
grep -q 'Warning\|Error' "$console" && fail "the run after them warned"

rm -rf "$work"
echo "signal start check: ok"
