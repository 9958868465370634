#!/usr/bin/env bash
# krv-run's work folder on Icarus: taken once as a path and used for the
# compile, the run and its files alike, and used by one krv-run at a time.
# Runs the fault bench (fault_bench.cpp) on hdl/verdict:
#   oldpwd     --workdir - with OLDPWD naming a passing run's folder: the
#              faulty design compiles and runs in ./-, and fails
#   no_oldpwd  --workdir - with OLDPWD unset: the run is in ./-, and passes
#   cdpath     --workdir run with an exported CDPATH naming a folder that
#              holds another passing run: the faulty design runs in ./run
#   busy       a second krv-run on a folder that a run uses: refused at once,
#              status 2, a verdict naming the folder, the first run's
#              sim.vvp untouched and that run still going
#   killed     after that first run is killed (kill -9 of its process group),
#              the next run on the folder passes
#   krv_run_folder_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"

design=("$root/hdl/verdict/verdict_tb.v" "$root/hdl/lookup/krv.v")
args=(--bench "$bench")
[ -n "$preload" ] && args+=(--preload "$preload")
# folder <dir>...: made, with the fault bench's entry file.
folder() { for d; do mkdir -p "$d" && printf 'START:\nSTOP:\n' >"$d/entries.txt"; done; }
# krv_run <console> <krv-run's options>...: in the current directory; sets status.
krv_run() {
  console=$1
  shift
  timeout 60 "$run" "${args[@]}" "$@" -- "${design[@]}" >"$console" 2>&1
  status=$?
}
verdict() {
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [[ $(tail -n 1 "$console") == $1 ]] || fail "verdict '$(tail -n 1 "$console")', expected '$1'"
}
# passed_in <dir>: a passing run there, its sim.vvp kept aside.
passed_in() {
  folder "$1"
  krv_run "$1.txt" --workdir "$1"
  [ $status -eq 0 ] || fail "the run in $1 did not pass ($status)"
  cp "$1/sim.vvp" "$1.vvp"
}
# ran_in <dir> <other dir>: this run's files are in dir, and the other's sim.vvp is as it was.
ran_in() {
  [ -s "$1/sim.vvp" ] && [ -s "$1/krv.log" ] || fail "the run did not compile and run in $1"
  cmp -s "$2/sim.vvp" "$2.vvp" || fail "$2/sim.vvp was changed"
}

rm -rf "$work" && mkdir -p "$work"

case=oldpwd here=$work/oldpwd/here
passed_in "$work/oldpwd/prev"
folder "$here/-"
cd "$here" && OLDPWD=$work/oldpwd/prev krv_run "$work/oldpwd.txt" --workdir - --define FATAL
[ $status -eq 1 ] || fail "exited with $status, expected 1"
verdict "krv-run: FAIL, vvp status [01]: FATAL: *"
ran_in "$here/-" "$work/oldpwd/prev"

case=no_oldpwd here=$work/no_oldpwd
folder "$here/-"
cd "$here" && unset OLDPWD && krv_run "$work/no_oldpwd.txt" --workdir -
[ $status -eq 0 ] || fail "exited with $status, expected 0"
verdict "krv-run: PASS"
[ -s "$here/-/krv.end" ] || fail "no krv.end in $here/-"

case=cdpath here=$work/cdpath/here
passed_in "$work/cdpath/other/run"
folder "$here/run"
cd "$here" && CDPATH=$work/cdpath/other krv_run "$work/cdpath.txt" --workdir run --define FATAL
[ $status -eq 1 ] || fail "exited with $status, expected 1"
verdict "krv-run: FAIL, vvp status [01]: FATAL: *"
ran_in "$here/run" "$work/cdpath/other/run"
cd "$work" || exit 1

case=busy dir=$work/busy console=$work/busy_first.txt
folder "$dir"
# The first run goes on until it is killed, in a process group of its own.
(exec setsid "$run" "${args[@]}" --workdir "$dir" --define LONG -- "${design[@]}") >"$console" 2>&1 &
first=$!
for _ in $(seq 600); do [ -n "$(vvp_in "$dir")" ] && break; sleep 0.1; done
[ -n "$(vvp_in "$dir")" ] || fail "the first run's vvp not running within 60 s"
cp "$dir/sim.vvp" "$dir.vvp"
krv_run "$work/busy.txt" --workdir "$dir" --define FATAL
[ $status -eq 2 ] || fail "exited with $status, expected 2"
verdict "krv-run: FAIL, the work folder $dir is in use by another krv-run"
cmp -s "$dir/sim.vvp" "$dir.vvp" || fail "the first run's sim.vvp was changed"
kill -0 "$first" 2>/dev/null && [ -n "$(vvp_in "$dir")" ] || fail "the first run did not go on"

case=killed console=$work/busy_first.txt
kill -KILL -- "-$first"
wait "$first"
for _ in $(seq 100); do [ -z "$(vvp_in "$dir")" ] && break; sleep 0.1; done
[ -z "$(vvp_in "$dir")" ] || fail "the killed run's vvp still runs"
krv_run "$work/killed.txt" --workdir "$dir"
[ $status -eq 0 ] || fail "exited with $status, expected 0"
verdict "krv-run: PASS"
echo "krv-run folder check: ok"
