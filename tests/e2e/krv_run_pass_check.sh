#!/usr/bin/env bash
# What a PASS from krv-run needs on Icarus: vvp's status 0, the bench's
# record krv.end saying status 0, and no ERROR: or FATAL: line from the
# design. Runs the fault bench (fault_bench.cpp) on hdl/verdict, one case a row:
#   finish          the design ends by $finish, nothing failed: PASS
#   fatal           $fatal: FAIL quoting its FATAL: line, status 1
#   error, assert   $error, a failed immediate assertion: the run goes on to
#                   its end, then FAIL quoting the ERROR: line, status 1
#   no_krv, top     the bench never ran (krv.v left out; -s naming a top
#                   without $krv): FAIL quoting the module's line, status 1
#   exit, ...       bench code ends the process by exit or quick_exit with
#                   status 0 before the run's end: the bench module's line
#                   naming the call, status 1; by _Exit, which nothing can
#                   catch: no krv.end, status 1
#   not_loaded      a bench module that does not load (the design without
#                   krv.v), in a folder whose krv.end from an earlier run says
#                   status 0: the same
#   old_record      a krv.end that cannot be removed: FAIL before the compile,
#                   status 2
#   krv_run_pass_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }

tb=$root/hdl/verdict/verdict_tb.v stub=$root/hdl/lookup/krv.v
none="the bench did not reach the end of the run (it wrote no krv.end)"
# case | options before the files | files | plusargs | status | the verdict (a pattern)
# (vvp alone exits 0 after a design's $error, as it does without the bench)
cases=(
  "finish||$tb $stub||0|krv-run: PASS"
  "fatal|--define FATAL|$tb $stub||1|krv-run: FAIL, vvp status 1: FATAL: $tb:15: verdict_tb: count is 5"
  "error|--define ERROR|$tb $stub||1|krv-run: FAIL, vvp status [01]: ERROR: $tb:18: verdict_tb: count is 5"
  "assert|-g2012 --define ASSERT|$tb $stub||1|krv-run: FAIL, vvp status [01]: ERROR: $tb:21: verdict_tb: count is 5, not 0"
  "exit||$tb $stub|+fault=exit|1|krv-run: FAIL, vvp status 1: Error \*\*\*: exit(0) called at simulation time 0 ended the run before its end"
  "quick_exit||$tb $stub|+fault=quick_exit|1|krv-run: FAIL, vvp status 1: Error \*\*\*: quick_exit called at simulation time 0 ended the run before its end"
  "_Exit||$tb $stub|+fault=_Exit|1|krv-run: FAIL, vvp status 0: $none"
  "not_loaded||$tb||1|krv-run: FAIL, vvp status 0: $none"
  "old_record||$tb $stub||2|krv-run: FAIL, the old <dir>/krv.end cannot be removed"
  "no_krv||$tb||1|krv-run: FAIL, vvp status 1: ERROR: the design holds no call of \$krv: krv.v is not among the sources, or the top chosen with -s does not hold it; the bench did not run"
  "top|-s verdict_tb|$tb $stub||1|krv-run: FAIL, vvp status 1: ERROR: the design holds no call of \$krv: krv.v is not among the sources, or the top chosen with -s does not hold it; the bench did not run"
)
for c in "${cases[@]}"; do
  IFS='|' read -r case options files plusargs want verdict <<<"$c"
  dir=$work/$case console=$work/$case/console.txt
  rm -rf "$dir" && mkdir -p "$dir"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  module=$bench
  case $case in
    not_loaded)
      module=$dir/junk.vpi
      echo "not a shared object" >"$module"
      echo "Quorbel run ended at simulation time 100000 (ticks) with status 0" >"$dir/krv.end" ;;
    old_record) mkdir -p "$dir/krv.end/kept" ;;
  esac
  verdict=${verdict//<dir>/$dir}
  args=(--bench "$module" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  # shellcheck disable=SC2086
  timeout 60 "$run" "${args[@]}" $options -- $files -- $plusargs >"$console" 2>&1
  status=$?
  [ $status -eq "$want" ] || fail "exited with $status, expected $want"
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [[ $(tail -n 1 "$console") == $verdict ]] || fail "verdict '$(tail -n 1 "$console")', expected '$verdict'"
  case $case in
    error | assert) grep -qx 'Stop simulation at simulation time 100' "$console" || fail "the run did not go on to its end" ;;
    old_record) [ -e "$dir/sim.vvp" ] && fail "compiled anyway" ;;
  esac
done
echo "krv-run pass check: ok"
