#!/usr/bin/env bash
# krv-run passes a run only on its console watchers' own word, whatever the
# user's settings, the length of a line or the path of the design's files. On
# Icarus with the fault bench (which does nothing without +fault), one case a row:
#   unicode_*, perlio_*  PERL_UNICODE=SDA (or empty), PERLIO=:utf8 (also with
#                SIGPIPE ignored): a good run passes with its whole console, a
#                design's $error fails it
#   taint_error  PERL5OPT=-T: the $error fails the run
#   debugger     PERL5OPT=-d, PERL5DB: a design's line of Perl code is not run,
#                and its $error fails the run
#   lib          PERL5LIB and PERLLIB name a strict.pm that dies: PASS
#   path_*       the design in a folder whose name holds a blank, a tab and a
#                colon; an `include found with -I "inc dir"; paths given
#                absolute and relative; the message holding a line end after a
#                $write: FAIL quoting it from ERROR: or FATAL: on; a mention
#                of errors and a plain $finish there: PASS
#   long_line    a line of 150 MiB under ulimit -v 400000, then $error: the
#                line passes whole, FAIL quoting the error
#   no_notes     TMPDIR names no folder: FAIL saying so, status 2
#   link         krv-run called by a link in another folder: PASS
#   stopped_*    the standard output's (or error's) watcher stopped, vvp run
#                to its end, then the watcher killed: FAIL naming SIGKILL
#   notes_*      once the design's error is passed on, files of the notes'
#                names and a record of no error put in the notes' folder, or
#                the folder removed and made again: FAIL quoting the error all
#                the same; the folder removed: FAIL, the watcher ended with
#                status 2 (it could write neither its record nor why)
#   full_record  TMPDIR's file system full from before the design's error to
#                the end but for two pages: room for the watchers' reasons and
#                the standard error's record, not for the standard output's,
#                which quotes a message of 5000 bytes twice: FAIL naming the
#                final record it could not write (a small tmpfs, in a mount
#                namespace of the test's own)
#   full_disk    ... with no room left: FAIL, the watcher ended with status 2
#   full_signal  TMPDIR's file system full from just after the compile, then
#                SIGTERM to krv-run: it reaches vvp, which ends the run in order
#   impostor_*   the system's perl a program that copies its input, or one
#                that exits 0 (SIGPIPE ignored), or krv-run-watch an empty
#                file: a design's $error never gives PASS
#   krv_run_watchers_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
if [ "${1:-}" = --full-disk ]; then full_disk_only=1; shift; else full_disk_only=""; fi
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console (end)"; tail -c 2000 "$console"; exit 1; }

verdict_tb=$root/hdl/verdict/verdict_tb.v console_tb=$root/hdl/console/console_tb.v stub=$root/hdl/lookup/krv.v
args=(--bench "$bench")
[ -n "$preload" ] && args+=(--preload "$preload")
line_of() { grep -n -- "$2" "$1" | head -n1 | cut -d: -f1; }
# The folder for the path cases: a blank, a tab and a colon in its name.
odd=$(printf 'My Projects/t\tb:1')

ended() { ! kill -0 "$1" 2>/dev/null; }
# Polls for up to 30 s: until <command...> succeeds.
until_true() {
  local i
  for ((i = 0; i < 3000; i++)); do "$@" && return 0; sleep 0.01; done
  return 1
}

# The rows that need a mount namespace of their own: a small tmpfs, a perl bound over.
namespace_rows() {
  # Under ThreadSanitizer vvp holds a file in TMPDIR (tsan.rodata.PID) whose
  # room comes free as it ends, before the watchers write: no disk stays full.
  if [[ $preload == *tsan* ]]; then
    echo "krv-run watchers check: full_record, full_disk not run under ThreadSanitizer"
  else
    full_disk record
    full_disk disk
  fi
  full_signal
  impostors
}

# Case $1's folder dir, and mnt a small tmpfs for its TMPDIR.
on_tmpfs() {
  case=$1 dir=$work/$1 mnt=$work/$1.tmp console=$work/$1/out.txt
  rm -rf "$dir" "$mnt" && mkdir -p "$dir" "$mnt"
  mount -t tmpfs -o size=256k tmpfs "$mnt" || fail "no tmpfs"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
}

# The run whose TMPDIR is a tmpfs full from the design's wait to its end: for
# row record, but for two pages, which the standard output's record, over 8
# KiB, does not fit in (tmpfs counts whole pages).
full_disk() {
  local row=$1 dir mnt pid status verdict want
  on_tmpfs "full_$row"
  (cd "$dir" && TMPDIR=$mnt timeout 120 "$run" "${args[@]}" --workdir . --define WAIT_FILES --define WAIT_ERROR \
    --define WIDE_ERROR -- "$console_tb" "$stub") >"$console" 2>"$dir/err.txt" &
  pid=$!
  until_true grep -q 'waiting for step1' "$console" || fail "the run did not start"
  dd if=/dev/zero of="$mnt/fill" bs=4k 2>/dev/null
  [ "$row" = record ] && truncate -s -8K "$mnt/fill"
  touch "$dir/step1" "$dir/step2"
  wait "$pid"
  status=$?
  verdict=$(tail -n1 "$console")
  umount "$mnt"
  [ $status -eq 1 ] || fail "exited with $status, expected 1"
  want="krv-run: FAIL, vvp status 0: the standard output's console watcher ended with status 2"
  [ "$row" = record ] && want="krv-run: FAIL, vvp status 0: the standard output's console watcher failed: could not write its final record $mnt/krv-run.*/out.final: No space left on device"
  # shellcheck disable=SC2053
  [[ $verdict == $want ]] || fail "verdict '$verdict'"
  echo "krv-run watchers check: full_$row ok"
}

# TMPDIR's file system full from just after the compile on: a signal to
# krv-run still reaches vvp at once, and the run ends in order.
full_signal() {
  local dir mnt pid status verdict
  on_tmpfs full_signal
  # krv-run alone is signalled: timeout would signal its whole group.
  (cd "$dir" && TMPDIR=$mnt exec "$run" "${args[@]}" --workdir . --define WAIT_FILES \
    -- "$console_tb" "$stub") >"$console" 2>"$dir/err.txt" &
  pid=$!
  # iverilog needs TMPDIR: full once it is writing the simulation, as soon
  # as can be (a busy wait), so that krv-run can write nothing after it.
  local deadline=$((SECONDS + 30))
  until [ -s "$dir/sim.vvp" ]; do [ $SECONDS -lt $deadline ] || fail "no simulation compiled"; done
  dd if=/dev/zero of="$mnt/fill" bs=4k 2>/dev/null
  until_true grep -q 'waiting for step1' "$console" || fail "the run did not start"
  local sent=$SECONDS
  kill -TERM "$pid"
  # Else the run is let go to its end, and the time check below fails.
  until_true ended "$pid" || touch "$dir/step1" "$dir/step2"
  wait "$pid"
  status=$?
  verdict=$(tail -n1 "$console")
  umount "$mnt"
  [ $status -eq 143 ] || fail "exited with $status, expected 143"
  [ $((SECONDS - sent)) -le 5 ] || fail "the run took $((SECONDS - sent)) s to end"
  [ "$verdict" = "krv-run: FAIL, interrupted by SIGTERM" ] || fail "verdict '$verdict'"
  grep -q 'with status 143$' "$dir/krv.end" || fail "vvp did not end in order: $(cat "$dir/krv.end" 2>&1)"
  echo "krv-run watchers check: full_signal ok"
}

# A program in the watcher's place is never taken for it.
impostors() {
  local row want bin=$work/impostor
  mkdir -p "$bin"
  printf '#!/bin/sh\nexec cat\n' >"$bin/cat" && printf '#!/bin/sh\nexit 0\n' >"$bin/exit0"
  chmod +x "$bin/cat" "$bin/exit0"
  cp "$run" "$bin/krv-run" && : >"$bin/krv-run-watch"
  for row in cat exit0 empty; do
    case=impostor_$row
    local dir=$work/$case
    console=$dir/console.txt
    rm -rf "$dir" && mkdir -p "$dir"
    printf 'START:\nSTOP:\n' >"$dir/entries.txt"
    (
      cd "$dir" || exit 99
      krv_run=$run
      case $row in
        cat) mount --bind "$bin/cat" /usr/bin/perl || exit 98 ;;
        exit0) mount --bind "$bin/exit0" /usr/bin/perl || exit 98; trap '' PIPE ;;
        empty) krv_run=$bin/krv-run; trap '' PIPE ;;
      esac
      timeout 120 "$krv_run" "${args[@]}" --workdir . --define ERROR -- "$verdict_tb" "$stub"
    ) >"$console" 2>&1
    status=$?
    [ $status -ne 98 ] || fail "perl could not be replaced"
    [ $status -ne 0 ] || fail "PASS with a program in the watcher's place"
    [ $status -eq 1 ] || fail "exited with $status, expected 1"
    want="krv-run: FAIL, vvp status 0: the standard output's console watcher left no final record"
    [ "$(tail -n1 "$console")" = "$want" ] || fail "verdict '$(tail -n1 "$console")'"
  done
  echo "krv-run watchers check: impostors ok"
}
if [ -n "$full_disk_only" ]; then namespace_rows; exit 0; fi

# case | environment | options | status | the verdict (a pattern; <tb>: the design's file as given)
cases=(
  "unicode_pass|PERL_UNICODE=SDA||0|krv-run: PASS"
  "unicode_error|PERL_UNICODE=SDA|--define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "unicode_empty_error|PERL_UNICODE=|--define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "unicode_sigpipe_error|PERL_UNICODE=SDA|--define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "perlio_pass|PERLIO=:utf8||0|krv-run: PASS"
  "perlio_error|PERLIO=:utf8|--define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "taint_error|PERL5OPT=-T|--define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "debugger|PERL5OPT=-d PERL5DB=|--define BAIT --define ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:23: verdict_tb: count is 5"
  "lib|PERL5LIB=lib PERLLIB=lib||0|krv-run: PASS"
  "path_error||--define LINE_END_ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:<LINE_END_ERROR>: mismatch"
  "path_fatal||--define LINE_END_FATAL|1|krv-run: FAIL, vvp status 1: FATAL: <tb>:<LINE_END_FATAL>: mismatch"
  "path_include||--define INCLUDE_ERROR|1|krv-run: FAIL, vvp status 0: ERROR: inc dir/checks.vh:5: mismatch"
  "path_mention||--define MENTION|0|krv-run: PASS"
  "path_finish|||0|krv-run: PASS"
  "long_line||--define LONG --define LONG_WRITES=2457600 --define LONG_ERROR|1|krv-run: FAIL, vvp status 0: ERROR: <tb>:<LONG_ERROR>: at the end of a long line"
  "no_notes|TMPDIR=none||2|krv-run: FAIL, no folder for its notes can be made in <dir>/none"
  "link|||0|krv-run: PASS"
)
for c in "${cases[@]}"; do
  IFS='|' read -r case environment options want verdict <<<"$c"
  dir=$work/$case console=$work/$case/console.txt
  rm -rf "$dir" && mkdir -p "$dir"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  tb=$verdict_tb krv_run=$run extra=() files=()
  case $case in
    path_*)
      # Relative names for the include case: as iverilog and vvp print them.
      mkdir -p "$dir/$odd" "$dir/inc dir"
      cp "$verdict_tb" "$dir/$odd/" && cp "$root/hdl/verdict/checks.vh" "$dir/inc dir/"
      tb=$dir/$odd/verdict_tb.v
      [ "$case" = path_include ] && { tb="$odd/verdict_tb.v"; extra=(-I "inc dir"); } ;;
    long_line) tb=$console_tb ;;
    lib) mkdir -p "$dir/lib" && echo 'die "a strict.pm of the user'"'"'s\n";' >"$dir/lib/strict.pm" ;;
    link) mkdir -p "$dir/bin" && ln -s "$run" "$dir/bin/krv-run" && krv_run=$dir/bin/krv-run ;;
  esac
  for define in LINE_END_ERROR LINE_END_FATAL; do
    verdict=${verdict//<$define>/$(line_of "$verdict_tb" "^\`ifdef $define\$" | awk '{ print $1 + 1 }')}
  done
  verdict=${verdict//<LONG_ERROR>/$(line_of "$console_tb" '$error("at the end of a long line")')}
  verdict=${verdict//<tb>/$tb} verdict=${verdict//<dir>/$dir}
  # shellcheck disable=SC2086
  (
    cd "$dir" || exit 99
    [[ $case == *sigpipe* ]] && trap '' PIPE
    [ "$case" = long_line ] && [ -z "$preload" ] && ulimit -v 400000
    env $environment timeout 120 "$krv_run" "${args[@]}" --workdir . "${extra[@]}" $options -- "$tb" "$stub"
  ) >"$console" 2>&1
  status=$?
  [ $status -eq "$want" ] || fail "exited with $status, expected $want"
  [ "$(grep -ac '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  last=$(tail -n 1 "$console")
  [[ $last == $verdict ]] || fail "verdict '${last:0:300}', expected '$verdict'"
  case $case in
    long_line)
      length=$(LC_ALL=C wc -L <"$console")
      [ "$length" -gt $((150 << 20)) ] || fail "the long line holds $length bytes, not 150 MiB"
      rm -f "$console" ;;
    no_notes) ;;
    *)
      # The whole console: the run's last line before the verdict.
      grep -qaE '^Stop simulation at simulation time [0-9]+$' "$console" || fail "the console is not whole" ;;
  esac
  [ "$case" = debugger ] && [ -e "$dir/krv-touched" ] && fail "the design's line was run as Perl code"
done

# A watcher stopped while the run waits, the run let go to its end, then the
# watcher killed.
for stream in out err; do
  case=stopped_$stream dir=$work/stopped_$stream console=$work/stopped_$stream/console.txt
  rm -rf "$dir" && mkdir -p "$dir/tmp"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  (cd "$dir" && TMPDIR=$dir/tmp timeout 120 "$run" "${args[@]}" --workdir . --define WAIT_FILES -- "$console_tb" "$stub") \
    >"$console" 2>&1 &
  pid=$!
  watcher=""
  find_watcher() { watcher=$(pgrep -f -- "$dir/tmp/krv-run\.[0-9]+\.[0-9]+/$stream( |$)"); [ -n "$watcher" ]; }
  until_true find_watcher || fail "no watcher found"
  kill -STOP "$watcher"
  touch "$dir/step1" "$dir/step2"
  until_true test -s "$dir/krv.end" || fail "the run did not end"
  sleep 0.5
  kill -KILL "$watcher"
  wait "$pid"
  status=$?
  name="standard output"
  [ $stream = out ] || name="standard error"
  [ $status -eq 1 ] || fail "exited with $status, expected 1"
  [ "$(tail -n 1 "$console")" = "krv-run: FAIL, vvp status 0: the $name's console watcher ended by SIGKILL" ] ||
    fail "verdict '$(tail -n 1 "$console")'"
done

# The notes' folder dealt with as an age-based cleaner of TMPDIR may deal
# with it, once the design's error is passed on: the verdict is the
# watcher's own word.
error_line=$(line_of "$console_tb" '$error("mismatch")')
for row in replaced remade removed; do
  case=notes_$row dir=$work/notes_$row console=$work/notes_$row/console.txt
  rm -rf "$dir" && mkdir -p "$dir/tmp"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  (cd "$dir" && TMPDIR=$dir/tmp timeout 120 "$run" "${args[@]}" --workdir . --define WAIT_FILES --define WAIT_ERROR \
    -- "$console_tb" "$stub") >"$console" 2>&1 &
  pid=$!
  until_true grep -q 'waiting for step1' "$console" || fail "the run did not start"
  touch "$dir/step1"
  until_true grep -q 'waiting for step2' "$console" || fail "no error printed"
  notes=$(compgen -G "$dir/tmp/krv-run.*")
  want="krv-run: FAIL, vvp status 0: ERROR: $console_tb:$error_line: mismatch"
  case $row in
    replaced)
      for f in out out.design out.fallback err err.design err.fallback; do echo forged >"$notes/$f"; done
      for f in out err; do
        printf 'krv-run-watch final -\nread 0 bytes in 0 lines\nfirst \ndesign \nfallback \nend -\n' >"$notes/$f.final"
      done ;;
    remade) rm -rf "$notes" && mkdir "$notes" ;;
    removed)
      rm -rf "$notes"
      want="krv-run: FAIL, vvp status 0: the standard output's console watcher ended with status 2" ;;
  esac
  touch "$dir/step2"
  wait "$pid"
  status=$?
  [ $status -eq 1 ] || fail "exited with $status, expected 1"
  [ "$(tail -n 1 "$console")" = "$want" ] || fail "verdict '$(tail -n 1 "$console")'"
done

# Mounts of its own, gone with the test's processes.
case=namespace console=/dev/null
if unshare -rm true 2>/dev/null; then
  unshare -rm "$0" --full-disk "$@" || exit 1
else
  echo "krv-run watchers check: full_record, full_disk, full_signal, impostor_* not run: no mount namespace here"
fi
echo "krv-run watchers check: ok"
