#!/usr/bin/env bash
# How a run on vvp ends, and with which status, with the bench module loaded
# (run_end_bench.cpp on hdl/run_end), vvp run directly, one case per row:
#   the design's $finish passes; its $fatal (at time 0, later, finish number
#   0) fails as it does in plain vvp, and krv.end says so; its $error leaves
#   status 0, as in plain vvp; a design without a call of $krv (krv.v left
#   out, a top chosen with -s that does not hold it) fails with one line, at
#   time 0, also when it would run forever; bench code's exit or
#   quick_exit fails with one line naming it, the Stop line, the log and the
#   coverage saved, and no krv.end; the framework's own fatal stop is not
#   reported as a bench's exit; an exit from outside the module fails with
#   its line alone; _Exit cannot be caught and leaves no krv.end; a child
#   that bench code forks (in krv_Main or a process) and that ends by exit,
#   quick_exit or an exit from outside the module ends alone, with its own
#   status, while the run goes on to pass: no line of an exit, one Stop line,
#   no text of the parent's written twice to the console or the log, the
#   child's own lines (console and log) written out once, and the bench's
#   static object destroyed once, in vvp, never in the child.
#   run_end_check.sh <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
bench=$(realpath -m "$1") hdl=$(realpath -m "$2") work=$(realpath -m "$3") preload=${4:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL [$case]: $*"
  echo "--- console"; cat "$console"
  echo "--- krv.log"; cat "$dir/krv.log" 2>/dev/null
  echo "--- krv.end"; cat "$dir/krv.end" 2>/dev/null
  exit 1
}
expect() { grep -qE -- "$1" "$2" || fail "missing in $(basename "$2"): $1"; }
# vvp in $dir with the bench module (and the sanitizer runtime, if any).
vvp_here() {
  cd "$dir" || exit 1
  [ -z "$preload" ] || export LD_PRELOAD="$preload"
  exec timeout 60 vvp -n -M "$(dirname "$bench")" -m "$(basename "$bench" .vpi)" "$@"
}

# The designs: sources, with -s when the top is chosen.
declare -A designs=(
  [tb]="run_end_tb.v krv.v"
  [no_krv]="run_end_tb.v"
  [other]="-s other_top run_end_tb.v krv.v other_top.v"
)

exit_line='^KRV: Error \*\*\*: '
# case | design | plusargs | status | a console line (ERE) | krv.end: its status, or "-" for none
cases=(
  "finish|tb||0|^Stop simulation at simulation time|0"
  "fatal_at_0|tb|+fatal_at_0|1|^FATAL: .*run_end_tb: fatal at time 0|1"
  "fatal_1|tb|+fatal_1|1|^FATAL: .*run_end_tb: fatal at 100 ns$|1"
  "fatal_0|tb|+fatal_0|1|^FATAL: .*run_end_tb: fatal at 100 ns, finish number 0|1"
  "error|tb|+error|0|^ERROR: .*run_end_tb: error at 100 ns|0"
  "no_krv|no_krv||1|^ERROR: the design holds no call of \\\$krv: krv.v is not among the sources, or the top chosen with -s does not hold it; the bench did not run$|1"
  "other_top|other||1|^ERROR: the design holds no call of \\\$krv: krv.v is not among|1"
  "exit_main|tb|+exit=main|1|${exit_line}exit\\(0\\) called at simulation time 0 ended the run before its end$|-"
  "exit_process|tb|+exit=process|1|${exit_line}exit\\(0\\) called at simulation time 50 ended the run before its end$|-"
  "exit_status3|tb|+exit=status3|1|${exit_line}exit\\(3\\) called at simulation time 50 ended|-"
  "quick_exit|tb|+exit=quick|1|${exit_line}quick_exit called at simulation time 50 ended|-"
  "exit_callback|tb|+exit=callback|1|${exit_line}exit\\(0\\) called at simulation time 65 ended|-"
  "exit_end|tb|+exit=end|1|${exit_line}exit\\(0\\) called at simulation time 200 ended|-"
  "fatal_stop|tb|+exit=fatal|1|^run end bench: fatal stop$|-"
  "_Exit|tb|+exit=_Exit|0|^KRV: run end bench: at 50$|-"
  "outside|tb|+exit=outside|1|^Error \\*\\*\\*: exit\\(0\\) called outside the bench module ended the run before its end$|-"
  "fork_main|tb|+exit=fork_main|0|^KRV: run end bench: the child ended with status 7$|0"
  "fork_exit|tb|+exit=fork|0|^KRV: run end bench: the child ended with status 7$|0"
  "fork_quick|tb|+exit=fork_quick|0|^KRV: run end bench: the child ended with status 7$|0"
  "fork_outside|tb|+exit=fork_outside|0|^KRV: run end bench: the child ended with status 7$|0"
)

rm -rf "$work" && mkdir -p "$work"
for d in "${!designs[@]}"; do
  # shellcheck disable=SC2086  # the design's words: sources and options
  (cd "$hdl" && iverilog -g2012 -o "$work/$d.vvp" ${designs[$d]}) || exit 1
done

for c in "${cases[@]}"; do
  IFS='|' read -r case design plusargs want line record <<<"$c"
  dir=$work/$case console=$work/$case/console.txt
  mkdir -p "$dir"
  # shellcheck disable=SC2086  # no plusarg, or one
  (vvp_here "$work/$design.vvp" $plusargs) >"$console" 2>&1
  status=$?
  [ $status -eq "$want" ] || fail "vvp exited with $status, expected $want"
  expect "$line" "$console"
  if [ "$record" = - ]; then
    [ ! -e "$dir/krv.end" ] || fail "krv.end written: $(cat "$dir/krv.end")"
  else
    expect "^Quorbel run ended at simulation time [0-9]+ \\(ticks\\) with status $record$" "$dir/krv.end"
  fi
  case $case in
    no_krv | other_top)
      expect " at simulation time 0 " "$dir/krv.end"
      [ "$(grep -c '^ERROR: ' "$console")" -eq 1 ] || fail "not one error line"
      ;;
    exit_*| quick_exit)
      [ "$(grep -c ' called at simulation time ' "$console")" -eq 1 ] || fail "the call is not reported once"
      at=$(grep -E "$line" "$console" | sed 's/.* at simulation time \([0-9]*\) .*/\1/')
      expect "^Error \*\*\*: .* called at simulation time $at ended the run" "$dir/krv.log"
      expect "^Stop simulation at simulation time $at$" "$console"
      expect "^Stop simulation at simulation time $at$" "$dir/krv.log"
      ;;
    fatal_stop) grep -q ' called at simulation time ' "$console" && fail "reported as a bench's exit" ;;
    fork_*)
      for file in "$console" "$dir/krv.log"; do
        grep -qE ' called (at simulation time|outside the bench module) ' "$file" &&
          fail "the child's exit reported in $(basename "$file")"
        [ "$(grep -c '^Stop simulation at simulation time' "$file")" -eq 1 ] ||
          fail "not one Stop line in $(basename "$file")"
        [ "$(grep -c '^Stop simulation at simulation time 200$' "$file")" -eq 1 ] ||
          fail "the run did not go on to its end in $(basename "$file")"
        twice=$(grep -v '^[[:space:]]*$' "$file" | sort | uniq -d)
        [ -z "$twice" ] || fail "lines twice in $(basename "$file"): $twice"
      done
      [ "$(grep -cx "run end bench: the child's own line" "$console")" -eq 1 ] || fail "the child's line not once"
      [ "$(grep -cx 'run end bench: before the fork' "$console")" -eq 1 ] || fail "the parent's line not once"
      [ "$(grep -cx 'run end bench: before the fork, in the log' "$dir/krv.log")" -eq 1 ] ||
        fail "the parent's log line not once"
      [ "$(grep -cx "run end bench: the child's own line, in the log" "$dir/krv.log")" -eq 1 ] ||
        fail "the child's log line not once"
      [ "$(grep -cx 'run end bench: the bench destroyed in vvp' "$console")" -eq 1 ] ||
        fail "the bench not destroyed once in vvp"
      # An exit from outside the module runs the exit handlers made after the
      # module's start-up, the bench's destructor among them, in the child too.
      [ "$case" = fork_outside ] || ! grep -q '^run end bench: the bench destroyed in a child' "$console" ||
        fail "the bench destroyed in the child"
      ;;
  esac
  if [ "$case" = exit_process ]; then
    (vvp_here "$work/tb.vvp" +cover_report) >"$dir/report.txt" 2>&1
    grep -qE '^KRV: run end bench: hits [1-9]' "$dir/report.txt" || fail "no hits saved: $(cat "$dir/report.txt")"
  fi
done

# Plain vvp, no bench module: $fatal fails, $error does not, and no krv.end.
case=plain dir=$work/plain console=$work/plain/console.txt
mkdir -p "$dir"
for plusarg in +fatal_1:1 +error:0; do
  (cd "$dir" && exec timeout 60 vvp -n "$work/no_krv.vvp" "${plusarg%:*}") >"$console" 2>&1
  status=$?
  [ $status -eq "${plusarg#*:}" ] || fail "plain vvp ${plusarg%:*} exited with $status"
done
[ ! -e "$dir/krv.end" ] || fail "plain vvp left a krv.end"

echo "run end check: ok"
