#!/usr/bin/env bash
# Signals that stopped a run out of order, or not at all, sent to krv-run as
# a user meets them, krv-run called from the top with relative paths:
#   hangup         an interactive bash on a pseudo-terminal runs krv-run on
#                  the signal bench (hdl/signal); once it runs, the terminal
#                  goes away (its master side closed). The run ends in order:
#                  "run interrupted by SIGHUP" in krv.log, krv.end with status
#                  129, the coverage hits saved, and no krv-run, watcher or vvp
#                  left. The hang-up reaches vvp from the shell, which hands it
#                  on to its jobs, and again from the kernel, which sends it to
#                  the terminal's foreground group once the shell has ended,
#                  besides krv-run's copies: one request all the same.
#   hangup_apart   the same with the two copies kept apart: the shell's EXIT
#                  trap sleeps 0.3 s, so the kernel's copy comes well after the
#                  shell's, and a VPI module given to iverilog (the end sleeper)
#                  holds the run's end 2 s, so it comes while vvp ends the run.
#                  Not under ThreadSanitizer, where a copy in that moment of
#                  the end kills vvp (see signal_check.sh, copy_at_end).
#   second_*       two signals 1 s apart to krv-run's pid alone, on a run that
#                  a process keeps from stopping (+spin): krv-run has ended
#                  within 2 s of the second, with status 128 + the first's
#                  number, its one verdict line "krv-run: FAIL, interrupted by
#                  SIG<first>", and no watcher or vvp left
#   start_*        SIGINT to krv-run's pid as vvp starts, on a design that ends
#                  on its own a second later (hdl/stops): 64 runs, eight at a
#                  time, a quarter each signalled 0-12 ms after sim.vvp is
#                  written, 0-12 ms after krv-run entered the work folder (its
#                  compile done), 0-0.4 ms after it forked for a watcher, and
#                  0-0.4 ms after it forked for vvp (before the exec), the
#                  moments spread over those spans. Each run ends
#                  interrupted: status 130, the one verdict line "krv-run:
#                  FAIL, interrupted by SIGINT", no krv.end but one with status
#                  130 (vvp never started, or it ended the run in order), no
#                  vvp left. A run whose signal went out more than 12 ms late
#                  (the machine held this check back), or whose fork went by
#                  between two looks, is made again, up to 10 times: a signal
#                  that comes after vvp's end is no test.
#   krv_run_stops_check.sh <krv-run> <signal bench> <end sleeper module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") sleeper=$(realpath -m "$3") root=$(realpath -m "$4")
work=$(realpath -m "$5") preload=${6:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Ignored on entry, SIGINT or SIGTERM stays ignored in krv-run, which then cannot take it.
[ $((0x$(sed -n 's/^SigIgn:\t//p' /proc/$$/status) & 0x4002)) -eq 0 ] ||
  { echo "FAIL: SIGINT or SIGTERM is ignored here; the check needs them"; exit 1; }
rm -rf "$work" && mkdir -p "$work/home"
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
. "$here/signal_on_time.sh"

# Paths as a user at the top types them.
rel() { printf '%q' "$(realpath -m --relative-to="$root" "$1")"; }
krv_run=$(rel "$run")
with_preload=""
[ -n "$preload" ] && with_preload="--preload $(printf '%q' "$preload")"
# krv-run's command line for a run in folder $1 (the files and plusargs follow).
command_for() { echo "$krv_run --bench $(rel "$bench") --workdir $(rel "$1") $with_preload"; }

# The processes whose folder is $1: krv-run once it has entered it, its
# watchers and vvp (builtins only: a fork per process is slow).
procs_in() {
  local p
  for p in /proc/[0-9]*; do [ "$p/cwd" -ef "$1" ] 2>/dev/null && echo "${p#/proc/}"; done
}
# gone_within <dir> <seconds>: true once no process is left in the folder.
gone_within() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do [ -z "$(procs_in "$1")" ] && return 0; sleep 0.1; done
  return 1
}
kill_in() {
  local p
  for p in $(procs_in "$1"); do kill -KILL "$p" 2>/dev/null; done
}
# The row's word: "ok", or what went wrong and its console, in $work/NAME.result.
bad() {
  {
    echo "FAIL [$name]: $*"
    echo "--- console"; cat "$console" 2>/dev/null
    echo "--- krv.log"; cat "$dir/krv.log" 2>/dev/null
  } >"$work/$name.result"
  kill_in "$dir"
  exit 1
}
wait_running() {
  local i
  for ((i = 0; i < 600; i++)); do
    grep -q 'signal bench: running' "$dir/krv.log" 2>/dev/null && return 0
    sleep 0.1
  done
  bad "not running within 60 s"
}
# The one verdict line, last, and no other line of krv-run's own (a shell error).
one_verdict() {
  [ "$(grep -cE '^krv-run: |^[^ ]*krv-run: line ' "$console")" -eq 1 ] || bad "not one line of krv-run's own"
  [ "$(tail -n 1 "$console")" = "$1" ] || bad "verdict '$(tail -n 1 "$console")', expected '$1'"
}
# The hits the run's coverage database kept, read by a run of their own.
hits_saved() {
  (
    cd "$dir" || exit 1
    [ -z "$preload" ] || export LD_PRELOAD="$preload"
    exec vvp -n -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" sim.vvp +quick +cover_report
  ) >"$dir/report.txt" 2>&1
  grep -qE '^KRV: signal bench: hits [1-9]' "$dir/report.txt" || bad "no hits saved: $(cat "$dir/report.txt")"
}

# hangup <name> <apart: 0 or 1>
hangup() {
  name=$1 dir=$work/$1 console=$work/$1.txt
  mkdir -p "$dir"
  local lines=() line
  line=$(command_for "$dir")
  if [ "$2" = 1 ]; then
    lines+=("trap 'sleep 0.3' EXIT")
    line+=" -m $(printf '%q' "${sleeper%.vpi}")"
  fi
  lines+=("$line -- hdl/signal/signal_tb.v hdl/signal/krv.v")
  # A terminal window's shell: bash -i on a new pseudo-terminal, which goes
  # away once the run is going.
  (cd "$root" && HOME=$work/home TERM=dumb python3 "$here/on_terminal.py" "$console" "$dir/krv.log" \
    'signal bench: running' "${lines[@]}")
  case $? in
    0) ;;
    1) bad "not running within 60 s" ;;
    *) bad "the terminal's shell did not end on the hang-up" ;;
  esac
  gone_within "$dir" 30 || bad "still running 30 s after the hang-up: $(procs_in "$dir" | xargs -r ps -o pid=,comm= -p)"
  grep -qE '^Error \*\*\*: run interrupted by SIGHUP at simulation time [0-9]+$' "$dir/krv.log" ||
    bad "no interrupt line in krv.log"
  [ -f "$dir/krv.end" ] || bad "no krv.end: vvp did not end the run"
  grep -qE '^Quorbel run ended at simulation time [0-9]+ \(ticks\) with status 129$' "$dir/krv.end" ||
    bad "krv.end: $(cat "$dir/krv.end")"
  hits_saved
  echo ok >"$work/$name.result"
}

# second <name> <first signal> <second signal>
second() {
  name=$1 dir=$work/$1 console=$work/$1.txt
  mkdir -p "$dir"
  # As a shell starts a job: krv-run in a process group of its own.
  (cd "$root" && eval "exec setsid $(command_for "$dir") -- hdl/signal/signal_tb.v hdl/signal/krv.v -- +spin") \
    >"$console" 2>&1 &
  local pid=$! i status
  wait_running
  kill -s "$2" "$pid"
  sleep 1
  kill -s "$3" "$pid"
  for ((i = 0; i < 20; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL -- "-$pid"
    wait "$pid" 2>/dev/null
    bad "still running 2 s after the second signal"
  fi
  wait "$pid"
  status=$?
  [ $status -eq $((128 + $(kill -l "$2"))) ] || bad "exited with $status"
  one_verdict "krv-run: FAIL, interrupted by SIG$2"
  gone_within "$dir" 2 || bad "left running: $(procs_in "$dir" | xargs -r ps -o pid=,comm= -p)"
  echo ok >"$work/$name.result"
}

# start <n> <sim|folder|fork|vvp> <delay in µs>: SIGINT to krv-run the delay
# after the mark (see signal_on_time.sh).
start() {
  name=start_$1 console=$work/start_$1.txt
  local try pid status i
  for ((try = 1; ; try++)); do
    dir=$work/start_$1.$try
    mkdir -p "$dir"
    (cd "$root" && eval "exec setsid $(command_for "$dir") -- hdl/stops/signal_tb.v hdl/stops/krv.v") >"$console" 2>&1 &
    pid=$!
    send_on_time "$pid" INT "$2" "$dir" "$3" 12000
    case $?:$2 in
      0:*) break ;;
      # A fork lasts a fraction of a millisecond: the looks can miss it.
      2:sim | 2:folder) bad "no mark '$2' seen: krv-run ended first, or took 60 s" ;;
    esac
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kill_in "$dir"
    ((try < 10)) || bad "in 10 runs the signal went out late or the mark went by unseen: the machine is too loaded to tell"
  done
  for ((i = 0; i < 600; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL -- "-$pid"
    wait "$pid" 2>/dev/null
    bad "still running 60 s after the signal"
  fi
  wait "$pid"
  status=$?
  [ "$(tail -n 1 "$console")" = "krv-run: PASS" ] && bad "passed: the signal was lost"
  [ -f "$dir/krv.end" ] && ! grep -qE ' with status 130$' "$dir/krv.end" &&
    bad "the run went to its end (the signal was lost): $(cat "$dir/krv.end")"
  [ $status -eq 130 ] || bad "exited with $status"
  one_verdict "krv-run: FAIL, interrupted by SIGINT"
  gone_within "$dir" 2 || bad "left running: $(procs_in "$dir" | xargs -r ps -o pid=,comm= -p)"
  echo "ok $((try - 1))" >"$work/$name.result"
}

# Rows in subshells of their own: each sets name, dir and console.
rows=4
(hangup hangup 0) &
if [[ $preload == *tsan* ]]; then
  echo "krv-run stops check: hangup_apart not run under ThreadSanitizer"
else
  (hangup hangup_apart 1) &
  rows=5
fi
for c in "TERM TERM" "INT INT" "HUP TERM"; do
  read -r first next <<<"$c"
  (second "second_${first}_$next" "$first" "$next") &
done
wait

# The start rows after them, alone: eight lanes of eight runs, sixteen after
# each mark, the moments 0 to 11.25 ms after sim.vvp or the folder in steps of
# 0.75 ms, and 0 to 0.375 ms after a fork in steps of 25 µs. A run loses the
# signal only now and then, so many runs, as they come, and the moments spread.
marks=(sim folder fork vvp)
for lane in 0 1 2 3 4 5 6 7; do
  (
    for k in 0 1 2 3 4 5 6 7; do
      n=$((k * 8 + lane))
      mark=${marks[n % 4]} step=750
      [[ $mark == sim || $mark == folder ]] || step=25
      (start "$n" "$mark" $((n / 4 * step)))
    done
  ) &
done
wait
rows=$((rows + 64))

failed=0 again=0
for r in "$work"/*.result; do
  case $(cat "$r") in
    ok) continue ;;
    "ok "*) again=$((again + $(cut -d' ' -f2 "$r"))); continue ;;
  esac
  cat "$r"
  failed=$((failed + 1))
done
lost=$(grep -l 'the signal was lost' "$work"/start_*.result 2>/dev/null | wc -l)
[ "$lost" -eq 0 ] || echo "krv-run stops check: $lost of 64 start runs lost their signal"
[ "$again" -eq 0 ] || echo "krv-run stops check: $again start runs made again (signal late, or fork unseen)"
[ "$(ls "$work"/*.result | wc -l)" -eq $rows ] || { echo "FAIL: rows without a result"; failed=$((failed + 1)); }
[ $failed -eq 0 ] || exit 1
echo "krv-run stops check: ok"
