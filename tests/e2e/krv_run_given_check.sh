#!/usr/bin/env bash
# What krv-run is given, taken as the user gave it, from a checkout's top laid
# out as README says (scripts with krv-run and krv-run-watch copied in,
# build/normal/my_bench.vpi, design.v tb.v krv.v: the counter example), by
# relative paths, one case a row:
#   stdin_pipe, stdin_file, stdin_tty  the design's second top
#                  (hdl/stdin/stdin_tb.v) reads a line from standard input
#                  with $fgets: krv-run's input a pipe, a file, a pseudo-
#                  terminal (every stream on it, the line typed ahead):
#                  vvp reads that line, the run passes
#   stdin_closed   standard input closed: vvp reads nothing, the run passes
#   link_good, link_error  called from top/link, a link to phys/a/b, with
#                  --workdir ../run and the checkout in phys/a (where ..
#                  leads the kernel, iverilog and vvp): compiled, locked, run
#                  and recorded in phys/a/run alone; top/run, an earlier
#                  run's folder (another design's sim.vvp, krv.log, krv.end),
#                  untouched byte for byte; PASS, or FAIL quoting the error
#                  planted in the design (hdl/calls/planted_error.v)
#   missing_mid, missing_last  a design file that does not exist, among the
#                  files or last: one line on standard error naming it,
#                  status 2, no verdict, no sim.vvp
#   bench_bare     --bench build/normal/my_bench loads my_bench.vpi: PASS
#   bench_none     --bench build/normal/nosuch, neither file there: refused
#   sh             sh scripts/krv-run (dash): one line, status 2, nothing made
#   bash_50, bash_32  bash with BASH_VERSION set to 5.0.17 or 3.2.57 before
#                  krv-run's first line (sourced from bash -c): the same
#   bash_51        the same with 5.1.0: the run goes on and passes
# The rows run four at a time.
#   krv_run_given_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
scripts=${run%/*} counter=$root/hdl/counter
rm -rf "$work" && mkdir -p "$work"

# on_tty.py <line> <command>: runs the command by bash on a new pseudo-terminal,
# the line typed at it ahead; the terminal's output on standard output, its
# line ends as \n; the command's exit status.
cat >"$work/on_tty.py" <<'PY'
import os, pty, select, signal, sys, time
line, command = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execvp("bash", ["bash", "-c", command])
os.write(fd, line.encode() + b"\n")
data, end = b"", time.monotonic() + 60
while time.monotonic() < end:
    if select.select([fd], [], [], 1)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # every holder of the terminal's other side has ended
            break
        if not chunk:
            break
        data += chunk
else:
    os.kill(pid, signal.SIGKILL)
status = os.waitpid(pid, 0)[1]
sys.stdout.buffer.write(data.replace(b"\r\n", b"\n"))
sys.exit(os.waitstatus_to_exitcode(status))
PY

# With a sanitizer runtime every run preloads it.
p=""
[ -n "$preload" ] && p="--preload $preload"
a="--bench build/normal/my_bench.vpi"
f="design.v tb.v krv.v"
k="scripts/krv-run <P> $a --workdir run"

# case | folder called from (in the row's top) | design | expected: pass, fail
# or refused | pass, fail: a line the console must hold; refused: what the
# one line on standard error must match | command (<P>: the preload option)
cases=(
  "stdin_pipe|.|good|pass|stdin: 8 bytes: \"piped-7\"|printf 'piped-7\\n' | $k -- $f stdin.v -- +expect=piped-7"
  "stdin_file|.|good|pass|stdin: 10 bytes: \"from-file\"|$k -- $f stdin.v -- +expect=from-file <line.txt"
  "stdin_tty|.|good|pass|stdin: 8 bytes: \"typed-3\"|python3 ../../on_tty.py typed-3 '$k -- $f stdin.v -- +expect=typed-3'"
  "stdin_closed|.|good|pass|stdin: 0 bytes: \"\"|$k -- $f stdin.v <&-"
  "link_good|link|good|pass||../scripts/krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v ../krv.v"
  "link_error|link|error|fail||../scripts/krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v ../krv.v"
  "missing_mid|.|good|refused|^krv-run: .*nosuch\\.v|$k -- design.v nosuch.v krv.v"
  "missing_last|.|good|refused|^krv-run: .*lib/gone\\.v|$k -- $f lib/gone.v"
  "bench_bare|.|good|pass||scripts/krv-run <P> --bench build/normal/my_bench --workdir run -- $f"
  "bench_none|.|good|refused|^krv-run: no bench module build/normal/nosuch$|scripts/krv-run <P> --bench build/normal/nosuch --workdir run -- $f"
  "sh|.|good|refused|^krv-run: needs bash 5\\.1 or later|sh $k -- $f"
  "bash_50|.|good|refused|^krv-run: needs bash 5\\.1 or later|bash -c 'BASH_VERSION=\"5.0.17(1)-release\"; . $k -- $f'"
  "bash_32|.|good|refused|^krv-run: needs bash 5\\.1 or later|bash -c 'BASH_VERSION=\"3.2.57(1)-release\"; . $k -- $f'"
  "bash_51|.|good|pass||bash -c 'BASH_VERSION=\"5.1.0(1)-release\"; . $k -- $f'"
)

# manifest <dir>: every entry of the folder, its type, size and time, and
# every file's contents, as one list.
manifest() { (cd "$1" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }

# one <case> <from> <design> <expected> <must> <command>: the row in
# $work/<case>; its word in result.txt there: "ok" or what went wrong.
one() {
  local case=$1 from=$2 design=$3 expected=$4 must=$5 command=$6 job=$work/$1 status line verdict
  local top=$job/top out=$job/out.txt err=$job/err.txt console=$job/console.txt
  # The checkout; in the link rows it is phys/a, and top holds the link into
  # it and an earlier run's folder.
  local co=$top
  [[ $case == link_* ]] && co=$job/phys/a
  mkdir -p "$co/scripts" "$co/build/normal" "$top" && cp "$scripts/krv-run" "$scripts/krv-run-watch" "$co/scripts/"
  ln -s "$bench" "$co/build/normal/my_bench.vpi"
  cp "$counter/counter_tb.v" "$co/tb.v" && cp "$counter/krv.v" "$co/krv.v"
  if [ "$design" = good ]; then
    cp "$counter/counter.v" "$co/design.v"
  else
    cat "$counter/counter.v" "$root/hdl/calls/planted_error.v" >"$co/design.v"
  fi
  line=$(grep -n '\$error("planted error")' "$co/design.v" | cut -d: -f1)
  if [[ $case == stdin_* ]]; then
    cp "$root/hdl/stdin/stdin_tb.v" "$co/stdin.v" && cp "$root/hdl/stdin/krv.v" "$co/krv.v"
    printf 'from-file\n' >"$co/line.txt"
  fi
  mkdir -p "$co/lib"
  local before=""
  if [[ $case == link_* ]]; then
    mkdir -p "$co/b" "$top/run"
    ln -s ../phys/a/b "$top/link"
    # The earlier run: a sim.vvp of the counter with a top that shows it ran.
    printf 'module stale;\n  initial $display("the stale sim.vvp ran");\nendmodule\n' >"$job/stale.v"
    iverilog -o "$top/run/sim.vvp" "$counter/counter.v" "$counter/counter_tb.v" "$counter/krv.v" "$job/stale.v" ||
      { echo "no stale sim.vvp compiled" >"$job/result.txt"; return; }
    echo "an earlier run's log" >"$top/run/krv.log"
    echo "Quorbel run ended at simulation time 1000 (ticks) with status 0" >"$top/run/krv.end"
    touch -d '2001-02-03 04:05:06' "$top/run"/* "$top/run"
    before=$(manifest "$top/run")
  fi
  command=${command//<P>/$p}
  # cd -L: the caller stands in top/link, as a shell's cd leaves them.
  (cd "$top/$from" && timeout 60 bash -c "$command") >"$out" 2>"$err"
  status=$?
  cat "$out" "$err" >"$console"
  local wd=$co/run
  verdict="krv-run: PASS"
  [ "$design" = good ] || verdict="krv-run: FAIL, vvp status 0: ERROR: ../design.v:$line: planted error"
  {
    case $expected in
      refused)
        [ $status -eq 2 ] || { echo "exited with $status"; return; }
        [ -s "$out" ] && { echo "standard output: $(head -n 1 "$out")"; return; }
        [ "$(wc -l <"$err")" -eq 1 ] || { echo "not one line on standard error"; return; }
        grep -qE "$must" "$err" || { echo "standard error '$(cat "$err")' does not match '$must'"; return; }
        [ -e "$wd/sim.vvp" ] && { echo "a sim.vvp was written"; return; }
        [[ $case == sh || $case == bash_* ]] && [ -e "$wd" ] && { echo "the work folder was made"; return; } ;;
      *)
        [ $status -eq "$([ "$expected" = pass ] && echo 0 || echo 1)" ] || { echo "exited with $status"; return; }
        [ -z "$must" ] || grep -qxF "$must" "$console" || { echo "no line '$must'"; return; }
        [ "$design" = error ] || grep -qx 'KRV: counter bench: 98 edges checked, count 74' "$console" ||
          { echo "the counter's last check is missing"; return; }
        grep -qx 'Stop simulation at simulation time 1000' "$console" || { echo "the console is not whole"; return; }
        [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || { echo "not one verdict line"; return; }
        [ "$(tail -n 1 "$console")" = "$verdict" ] || { echo "verdict '$(tail -n 1 "$console")', expected '$verdict'"; return; } ;;
    esac
    if [[ $case == link_* ]]; then
      grep -q 'the stale sim.vvp ran' "$console" && { echo "the earlier run's sim.vvp ran"; return; }
      [ "$before" = "$(manifest "$top/run")" ] || { echo "top/run changed: $(ls "$top/run" | tr '\n' ' ')"; return; }
      local w
      for w in sim.vvp krv-run.lock krv.log; do [ -e "$wd/$w" ] || { echo "no $w in phys/a/run"; return; }; done
      grep -qx 'Stop simulation at simulation time 1000' "$wd/krv.log" || { echo "phys/a/run/krv.log is not whole"; return; }
      grep -q 'with status 0$' "$wd/krv.end" 2>/dev/null || { echo "phys/a/run/krv.end: $(cat "$wd/krv.end" 2>&1)"; return; }
      [ "$(ls "$co")" = "$(printf '%s\n' b build design.v krv.v lib run scripts tb.v)" ] ||
        { echo "phys/a holds $(ls "$co" | tr '\n' ' ')"; return; }
      [ -z "$(ls -A "$co/b")" ] || { echo "phys/a/b holds $(ls -A "$co/b" | tr '\n' ' ')"; return; }
    fi
    echo ok
  } >"$job/result.txt"
}

jobs=0
for c in "${cases[@]}"; do
  IFS='|' read -r case from design expected must command <<<"$c"
  mkdir -p "$work/$case"
  one "$case" "$from" "$design" "$expected" "$must" "$command" &
  jobs=$((jobs + 1))
  [ $jobs -lt 4 ] || { wait -n; jobs=$((jobs - 1)); }
done
wait
bad=0
for c in "${cases[@]}"; do
  case=${c%%|*}
  result=$(cat "$work/$case/result.txt" 2>/dev/null)
  [ "$result" = ok ] && continue
  bad=1
  echo "FAIL [$case]: ${result:-no result}"
  echo "--- console (end)" && tail -n 3 "$work/$case/out.txt" "$work/$case/err.txt"
done
grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' -r "$work" --include='*.txt' &&
  { echo "FAIL: sanitizer report"; bad=1; }
[ $bad -eq 0 ] || exit 1
echo "krv-run given check: ok"
