#!/usr/bin/env bash
# What a PASS from krv-run needs on Icarus: vvp's status 0, the bench's
# record krv.end saying status 0, and no ERROR: or FATAL: line from the
# design. Runs the fault bench (fault_bench.cpp) on hdl/verdict, one case a row:
#   finish          the design ends by $finish, nothing failed: PASS
#   fatal           $fatal: FAIL quoting its FATAL: line, status 1
#   error, assert   $error, a failed immediate assertion: the run goes on to
#                   its end, then FAIL quoting the ERROR: line, status 1
#   write_error, .. the same where the error lands after a $write on its
#                   line (text, a carriage return, a tab, a NUL, a point):
#                   FAIL quoting it from ERROR: or FATAL: on
#   mention         lines that only mention errors: PASS
#   display_error   a line of the design's own that starts "ERROR: ": FAIL
#   tmpdir          TMPDIR a relative folder: PASS, no notes left in it
#   bench_so        --bench naming X.so, which vvp looks for as X.so.vpi:
#                   FAIL naming the module it could not find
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
  "fatal|--define FATAL|$tb $stub||1|krv-run: FAIL, vvp status 1: FATAL: $tb:20: verdict_tb: count is 5"
  "error|--define ERROR|$tb $stub||1|krv-run: FAIL, vvp status [01]: ERROR: $tb:23: verdict_tb: count is 5"
  "assert|-g2012 --define ASSERT|$tb $stub||1|krv-run: FAIL, vvp status [01]: ERROR: $tb:26: verdict_tb: count is 5, not 0"
  "write_error|--define WRITE_ERROR|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: $tb:29: mismatch"
  "write_fatal|--define WRITE_FATAL|$tb $stub||1|krv-run: FAIL, vvp status 1: FATAL: $tb:32: mismatch"
  "cr_error|--define CR_ERROR|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: $tb:35: mismatch"
  "tab_error|--define TAB_ERROR|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: $tb:38: mismatch"
  "nul_error|--define NUL_ERROR|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: $tb:41: after a nul"
  "bare_assert|-g2012 --define BARE_ASSERT|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: $tb:44:"
  "mention|--define MENTION|$tb $stub||0|krv-run: PASS"
  "display_error|--define DISPLAY_ERROR|$tb $stub||1|krv-run: FAIL, vvp status 0: ERROR: word 5 differs"
  "tmpdir||$tb $stub||0|krv-run: PASS"
  "bench_so||$tb $stub||1|krv-run: FAIL, vvp status 1: bench.so: Unable to find a \`bench.so.vpi' module on the search path."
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
  module=$bench start=$PWD tmp=${TMPDIR:-}
  case $case in
    # A relative TMPDIR, as the folder krv-run starts in names it, which is
    # not the work folder.
    tmpdir) start=$dir/from tmp=notes; mkdir -p "$dir/from/notes" ;;
    # vvp loads X.so as X.so.vpi, which is not there.
    bench_so) module=$dir/bench.so; cp "$bench" "$module" ;;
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
  (cd "$start" && TMPDIR=$tmp timeout 60 "$run" "${args[@]}" $options -- $files -- $plusargs) >"$console" 2>&1
  status=$?
  [ $status -eq "$want" ] || fail "exited with $status, expected $want"
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [[ $(tail -n 1 "$console") == $verdict ]] || fail "verdict '$(tail -n 1 "$console")', expected '$verdict'"
  case $case in
    error | assert | write_error | cr_error | tab_error | nul_error | bare_assert) grep -qx 'Stop simulation at simulation time 100' "$console" || fail "the run did not go on to its end" ;;
    old_record) [ -e "$dir/sim.vvp" ] && fail "compiled anyway" ;;
    tmpdir) [ -z "$(ls -A "$dir/from/notes")" ] || fail "notes left in $dir/from/notes" ;;
    # The console as vvp wrote it: the NUL and the line end after it.
    nul_error) grep -qaxF "$(printf 'junk\001')" <(tr '\0' '\1' <"$console") || fail "the line with the NUL changed" ;;
  esac
done
echo "krv-run pass check: ok"
