#!/usr/bin/env bash
# Runs on Icarus that a signal or a second bench module ends. Each must fail,
# say why, and end its log and save its coverage as any other end does:
#   vvp_INT/TERM/HUP   vvp -n signalled: status 128 + N, one line "run interrupted
#                      by SIGx at simulation time T" on the console and in krv.log,
#                      the end-of-run line at T, the coverage hits in the database,
#                      krv.end with status 128 + N
#   copy_at_end        vvp signalled, then a copy of the signal from krv-run's
#                      pid while vvp ends the run, after it has put back the
#                      default actions and before the bench's end (widened by
#                      end_sleeper): the run ends in order all the same
#   second_signal      a first signal that cannot take effect (a process never
#                      hands back), then a second: vvp ends at once, killed by it,
#                      with no krv.end
#   krv_run_*          krv-run signalled, alone or with its process group (as a
#                      terminal's Ctrl-C or a CI timeout does): vvp ends in order,
#                      then "krv-run: FAIL, interrupted by SIGx", status 128 + N,
#                      and no vvp outlives krv-run
#   vvp_under_krv_run  vvp signalled under krv-run: its FAIL line quotes the interrupt
#   two_benches        two bench modules in one vvp: an error naming both, status 1,
#                      and the bench does not run
#   same_bench_twice   one bench module given twice: it runs once, status 0
#   signal_check.sh <krv-run> <bench module> <other bench module> <hdl dir> <work dir> <end sleeper module> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") other=$(realpath -m "$3") hdl=$(realpath -m "$4")
work=$(realpath -m "$5") sleeper=$(realpath -m "$6") preload=${7:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL [$case]: $*"
  echo "--- console"; cat "$console"
  echo "--- krv.log"; cat "$dir/krv.log" 2>/dev/null
  exit 1
}
expect() { grep -qE -- "$1" "$2" || fail "missing in $(basename "$2"): $1"; }
fresh() {
  case=$1 dir="$work/$1" console="$work/$1/console.txt"
  rm -rf "$dir" && mkdir -p "$dir"
}
# The run's mark, in its log: its console may reach the file only at the end.
wait_running() {
  for _ in $(seq 600); do grep -q 'signal bench: running' "$dir/krv.log" 2>/dev/null && return 0; sleep 0.1; done
  fail "not running within 60 s"
}
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"
# vvp in $dir with the sanitizer runtime, if any; its arguments follow -n.
vvp_here() {
  cd "$dir" || exit 1
  [ -z "$preload" ] || export LD_PRELOAD="$preload"
  exec vvp -n "$@"
}
# The subshells keep SIGINT, which bash would have a plain background command ignore.
start_vvp() {
  (vvp_here -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" "$work/sim.vvp" "$@") >"$console" 2>&1 &
  pid=$!
}
# krv-run as a shell starts a job: in a process group of its own.
start_krv_run() {
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  (exec setsid "$run" "${args[@]}" -- "$hdl/signal_tb.v" "$hdl/krv.v") >"$console" 2>&1 &
  pid=$!
}
# The run's interrupt line, its end-of-run line at the same time, in both the
# console and the log, and the hits its coverage database kept.
expect_orderly_end() {
  local line="^KRV: Error \*\*\*: run interrupted by SIG$1 at simulation time [1-9][0-9]*$"
  expect "$line" "$console"
  [ "$(grep -c 'run interrupted' "$console")" -eq 1 ] || fail "the interrupt is not reported once"
  expect "^Error \*\*\*: run interrupted by SIG$1 at simulation time" "$dir/krv.log"
  local at
  at=$(grep -E "$line" "$console" | sed 's/.* //')
  expect "^Stop simulation at simulation time $at$" "$console"
  expect "^Stop simulation at simulation time $at$" "$dir/krv.log"
  (vvp_here -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" "$work/sim.vvp" +quick +cover_report) \
    >"$dir/report.txt" 2>&1
  grep -qE '^KRV: signal bench: hits [1-9]' "$dir/report.txt" || fail "no hits saved: $(cat "$dir/report.txt")"
}

rm -rf "$work" && mkdir -p "$work"
iverilog -g2005 -o "$work/sim.vvp" "$hdl/signal_tb.v" "$hdl/krv.v" || exit 1

for sig in INT TERM HUP; do
  fresh "vvp_$sig"
  start_vvp
  wait_running
  kill -s "$sig" "$pid"
  ended_within "$pid" 30
  [ $status -eq $((128 + $(kill -l $sig))) ] || fail "vvp exited with $status"
  # The run went through its end: its record gives the status (before the
  # report's run writes its own).
  expect "^Quorbel run ended at simulation time [0-9]+ \\(ticks\\) with status $status\$" "$dir/krv.end"
  expect_orderly_end "$sig"
done

# krv-run's copy of a signal sent to its whole group can come this late.
# ThreadSanitizer keeps signal masks and actions of its own: the hold on the
# first signal does not reach the kernel there, so the case is not run.
fresh copy_at_end
if [[ $preload == *tsan* ]]; then
  echo "signal check: copy_at_end not run under ThreadSanitizer"
else
  me=$BASHPID
  (export KRV_RUN_PID=$me; vvp_here -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" -M "$(dirname "$sleeper")" \
    -m "$(basename "$sleeper" .vpi)" "$work/sim.vvp") >"$console" 2>&1 &
  pid=$!
  wait_running
  # The first from another sender, as the group's own signal reaches vvp.
  bash -c 'kill -TERM "$1"' - "$pid"
  for _ in $(seq 3000); do [ -e "$dir/in_end" ] && break; sleep 0.01; done
  [ -e "$dir/in_end" ] || fail "the run did not come to its end"
  kill -TERM "$pid"
  ended_within "$pid" 30
  [ $status -eq 143 ] || fail "vvp exited with $status"
  expect "^Quorbel run ended at simulation time [0-9]+ \\(ticks\\) with status 143\$" "$dir/krv.end"
  expect_orderly_end TERM
fi

fresh second_signal
start_vvp +spin
wait_running
kill -TERM "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "ended on the first signal while a process held on"
kill -TERM "$pid"
ended_within "$pid" 10
[ $status -eq 143 ] || fail "vvp exited with $status, expected 143 (killed by SIGTERM)"
[ ! -e "$dir/krv.end" ] || fail "a krv.end after the second signal: $(cat "$dir/krv.end")"

# <case> <signal> <to>: to "pid" (krv-run alone) or "group" (its process group).
for c in "krv_run_TERM TERM pid" "krv_run_HUP HUP pid" "krv_run_INT_group INT group" \
  "krv_run_TERM_group TERM group"; do
  read -r name sig to <<<"$c"
  fresh "$name"
  start_krv_run
  wait_running
  if [ "$to" = group ]; then kill -s "$sig" -- "-$pid"; else kill -s "$sig" "$pid"; fi
  ended_within "$pid" 30
  [ $status -eq $((128 + $(kill -l $sig))) ] || fail "krv-run exited with $status"
  [ "$(tail -n1 "$console")" = "krv-run: FAIL, interrupted by SIG$sig" ] || fail "wrong verdict"
  [ -z "$(vvp_in "$dir")" ] || fail "vvp outlived krv-run"
  expect_orderly_end "$sig"
done

fresh vvp_under_krv_run
start_krv_run
wait_running
vvp_pid=$(vvp_in "$dir")
[ -n "$vvp_pid" ] || fail "no vvp found"
kill -TERM "$vvp_pid"
ended_within "$pid" 30
[ $status -eq 143 ] || fail "krv-run exited with $status"
expect '^krv-run: FAIL, vvp status 143: Error \*\*\*: run interrupted by SIGTERM at simulation time' "$console"

fresh two_benches
(vvp_here -M "$(dirname "$bench")" -M "$(dirname "$other")" -m "$(basename "$bench" .vpi)" \
  -m "$(basename "$other" .vpi)" "$work/sim.vvp" +quick) >"$console" 2>&1
status=$?
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1"
expect "^ERROR: more than one bench module in one simulation: $bench and $other;" "$console"
grep -q 'signal bench: running' "$console" && fail "the bench ran"

fresh same_bench_twice
(vvp_here -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" -m "$(basename "$bench" .vpi)" \
  "$work/sim.vvp" +quick) >"$console" 2>&1
status=$?
[ $status -eq 0 ] || fail "vvp exited with $status, expected 0"
[ "$(grep -c 'signal bench: running' "$console")" -eq 1 ] || fail "the bench did not run once"

echo "signal check: ok"
