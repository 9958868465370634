#!/usr/bin/env bash
# krv-run called every way a user calls it, with relative paths, from a
# checkout's top laid out as README says (scripts with krv-run and
# krv-run-watch copied in, build/normal/my_bench.vpi,
# design.v tb.v krv.v: the counter example), one case a row, each on the
# good counter (PASS, status 0, the console whole) and on it with the error
# planted in it (hdl/calls/planted_error.v: FAIL quoting the design's
# "ERROR: " line, status 1):
#   top, dot, bash, sh_c, python  scripts/krv-run from the top, ./krv-run from
#                  scripts, bash scripts/krv-run, sh -c '...', Python's subprocess
#   link           tools/krv-run, a relative link to it in another folder
#   prefix, path   an install's bin/krv-run (krv-run-watch beside it) called
#                  from the prefix, and by a relative PATH entry
#   preload, files, include  a relative --preload (a library that leaves a
#                  mark in the run's folder), -f FILE, -I DIR
#   workdir_dot, workdir_none, away  --workdir ., none, a folder outside the top
#   decoy_*        the work folder holds krv-run-watch, scripts/krv-run-watch
#                  and bin/krv-run-watch decoys that pass their input on, leave a
#                  mark and end 0: the design's error still fails the run, and
#                  no decoy ran
#   in_closed, err_closed, out_closed, both_closed, out_full  standard input,
#                  error, output, output and error closed, output on
#                  /dev/full: the status, and krv.log and krv.end in the work
#                  folder where the console cannot be read
# The rows run four at a time.
#   krv_run_calls_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
scripts=${run%/*} counter=$root/hdl/counter
rm -rf "$work" && mkdir -p "$work/lib"

# A library to preload that marks the folder vvp runs in.
cat >"$work/lib/marker.c" <<'C'
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void mark(void) { close(open("preloaded", O_WRONLY | O_CREAT, 0644)); }
C
cc -shared -fPIC -o "$work/lib/marker.so" "$work/lib/marker.c" || { echo "FAIL: no marker library built"; exit 1; }
# With a sanitizer runtime every run preloads it (by its full name, but in
# the preload row, by a relative link of its own name: ASan knows its
# runtime by it).
p="" r=""
[ -n "$preload" ] && p="--preload $preload" r=lib/${preload##*/}:
# The usual arguments, from the top.
a="--bench build/normal/my_bench.vpi"
f="design.v tb.v krv.v"

# case | folder called from | work folder (from the top) | designs | command (<P>: the preload
# option, <R>: the runtime before a relative preload list)
cases=(
  "top|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f"
  "dot|scripts|run|good|./krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v ../krv.v"
  "bash|.|run|good|bash scripts/krv-run <P> $a --workdir run -- $f"
  "sh_c|.|run|good|sh -c 'scripts/krv-run <P> $a --workdir run -- $f'"
  "python|.|run|good error|python3 -c \"import subprocess, sys; sys.exit(subprocess.run('scripts/krv-run <P> $a --workdir run -- $f'.split()).returncode)\""
  "link|.|run|good|tools/krv-run <P> $a --workdir run -- $f"
  "prefix|prefix|run|good error|bin/krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v share/quorbel/krv.v"
  "path|.|run|good error|PATH=prefix/bin:\$PATH krv-run <P> $a --workdir run -- design.v tb.v prefix/share/quorbel/krv.v"
  "preload|.|run|good|scripts/krv-run --preload <R>lib/marker.so $a --workdir run -- $f"
  "files|.|run|good error|scripts/krv-run <P> $a --workdir run -f files.f -- krv.v"
  "include|.|run|good error|scripts/krv-run <P> $a --workdir run -I inc -- tb.v krv.v includes.v"
  "workdir_dot|.|.|good error|scripts/krv-run <P> $a --workdir . -- $f"
  "workdir_none|.|.|good|scripts/krv-run <P> $a -- $f"
  "away|.|../away|good error|scripts/krv-run <P> $a --workdir ../away -- $f"
  "decoy_top|.|run|error|scripts/krv-run <P> $a --workdir run -- $f"
  "decoy_dot|scripts|run|error|./krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v ../krv.v"
  "decoy_prefix|prefix|run|error|bin/krv-run <P> --bench ../build/normal/my_bench.vpi --workdir ../run -- ../design.v ../tb.v share/quorbel/krv.v"
  "in_closed|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f <&-"
  "err_closed|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f 2>&-"
  "out_closed|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f >&-"
  "both_closed|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f >&- 2>&-"
  "out_full|.|run|good error|scripts/krv-run <P> $a --workdir run -- $f >/dev/full"
)

# one <case> <from> <workdir> <design> <command>: the row in $work/<case>_<design>/top;
# its word in result.txt there: "ok" or what went wrong.
one() {
  local case=$1 from=$2 wd=$3 design=$4 command=$5 job=$work/$1_$4 status line verdict
  local top=$job/top console=$job/console.txt
  mkdir -p "$top/build/normal" "$top/tools" "$top/inc" "$top/prefix/bin" "$top/prefix/share/quorbel" "$top/lib"
  mkdir -p "$top/scripts" && cp "$scripts/krv-run" "$scripts/krv-run-watch" "$top/scripts/"
  ln -s ../scripts/krv-run "$top/tools/krv-run"
  ln -s "$bench" "$top/build/normal/my_bench.vpi"
  cp "$scripts/krv-run" "$scripts/krv-run-watch" "$top/prefix/bin/" && cp "$counter/krv.v" "$top/prefix/share/quorbel/"
  cp "$work/lib/marker.so" "$top/lib/"
  [ -z "$preload" ] || ln -s "$preload" "$top/lib/${preload##*/}"
  cp "$counter/counter_tb.v" "$top/tb.v" && cp "$counter/krv.v" "$top/krv.v"
  printf 'design.v\ntb.v\n' >"$top/files.f"
  # The include row: the design, and the planted error, in files found by -I.
  printf '`include "counter.vh"\n`include "planted.vh"\n' >"$top/includes.v"
  cp "$counter/counter.v" "$top/inc/counter.vh" && : >"$top/inc/planted.vh"
  local errfile=design.v
  if [ "$design" = good ]; then
    cp "$counter/counter.v" "$top/design.v"
  elif [ "$case" = include ]; then
    cp "$root/hdl/calls/planted_error.v" "$top/inc/planted.vh" && errfile=inc/planted.vh
  else
    cat "$counter/counter.v" "$root/hdl/calls/planted_error.v" >"$top/design.v"
  fi
  line=$(grep -n '\$error("planted error")' "$top/$errfile" | cut -d: -f1)
  # As iverilog names it: the path given, from the folder krv-run is called in.
  [ "$from" = . ] || errfile=../$errfile
  mkdir -p "$top/$wd"
  local w
  [[ $case == decoy_* ]] && for w in krv-run-watch scripts/krv-run-watch bin/krv-run-watch; do
    [[ $w != */* ]] || mkdir -p "$top/$wd/${w%/*}"
    printf '#!/usr/bin/perl\nopen(my $m, ">", "%s") and close($m);\nbinmode STDIN; binmode STDOUT; print while <STDIN>; exit 0;\n' \
      "$job/decoy-ran" >"$top/$wd/$w"
    chmod +x "$top/$wd/$w"
  done
  command=${command//<P>/$p} command=${command//<R>/$r}
  (cd "$top/$from" && timeout 60 bash -c "$command") >"$console" 2>"$job/err.txt"
  status=$?
  wd=$top/$wd
  verdict="krv-run: PASS"
  [ "$design" = good ] || verdict="krv-run: FAIL, vvp status 0: ERROR: $errfile:$line: planted error"
  {
    [ $status -eq "$([ "$design" = good ] && echo 0 || echo 1)" ] || { echo "exited with $status"; return; }
    [ -e "$job/decoy-ran" ] && { echo "a decoy watcher ran"; return; }
    case $case in
      out_closed|both_closed|out_full)
        grep -qx 'Stop simulation at simulation time 1000' "$wd/krv.log" || { echo "krv.log is not whole"; return; }
        grep -q 'with status 0$' "$wd/krv.end" || { echo "krv.end: $(cat "$wd/krv.end")"; return; } ;;
      *)
        [ "$case" != err_closed ] && cat "$job/err.txt" >>"$console"
        [ "$design" = error ] || grep -qx 'KRV: counter bench: 98 edges checked, count 74' "$console" ||
          { echo "the counter's last check is missing"; return; }
        grep -qx 'Stop simulation at simulation time 1000' "$console" || { echo "the console is not whole"; return; }
        [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || { echo "not one verdict line"; return; }
        [ "$(tail -n 1 "$console")" = "$verdict" ] || { echo "verdict '$(tail -n 1 "$console")', expected '$verdict'"; return; } ;;
    esac
    [ "$case" = preload ] && ! [ -e "$wd/preloaded" ] && { echo "the library was not preloaded"; return; }
    echo ok
  } >"$job/result.txt"
}

jobs=0
for c in "${cases[@]}"; do
  IFS='|' read -r case from wd designs command <<<"$c"
  for design in $designs; do
    one "$case" "$from" "$wd" "$design" "$command" &
    jobs=$((jobs + 1))
    [ $jobs -lt 4 ] || { wait -n; jobs=$((jobs - 1)); }
  done
done
wait
bad=0
for c in "${cases[@]}"; do
  IFS='|' read -r case from wd designs command <<<"$c"
  for design in $designs; do
    result=$(cat "$work/${case}_$design/result.txt" 2>/dev/null)
    [ "$result" = ok ] && continue
    bad=1
    echo "FAIL [$case, $design]: ${result:-no result}"
    echo "--- console (end)" && tail -n 3 "$work/${case}_$design/console.txt" "$work/${case}_$design/err.txt"
  done
done
grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' -r "$work" --include='*.txt' &&
  { echo "FAIL: sanitizer report"; bad=1; }
[ $bad -eq 0 ] || exit 1
echo "krv-run calls check: ok"
