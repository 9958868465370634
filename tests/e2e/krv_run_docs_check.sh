#!/usr/bin/env bash
# The krv-run command lines that README.md and docs/guide.md show, taken out
# of them and run as written, with their relative paths, from a folder laid
# out as the docs say, on the counter example (hdl/counter, its bench as
# my_bench.vpi). Each passes on the good design with its whole console, and
# fails with status 1 quoting the error planted in it (hdl/calls):
#   readme       README's run line, from a checkout's top (scripts, build/normal,
#                design.v tb.v krv.v)
#   readme_vvp   README's run again by vvp in the run's folder: status 0
#   readme_seeds README's seed regression by xargs -P, on 8 seeds in place of
#                its 32: status 0 with every run passing; 123 when seed 5's
#                run fails
#   guide        the guide's set-up line (QUORBEL and PATH, HOME a folder of
#                the test's) and its line with iverilog options (-g2012, -I,
#                -y, -f), krv-run and krv-run-watch in the prefix's bin as
#                `cmake --install` puts them
# The guide's worked example, its seeds and its snippets run in guide_check.
# With a sanitizer runtime, each krv-run line gets --preload and the vvp
# line LD_PRELOAD.
#   krv_run_docs_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console (end)"; tail -n 20 "$console"; exit 1; }
scripts=${run%/*} counter=$root/hdl/counter
rm -rf "$work" && mkdir -p "$work"

# with_preload <lines>: with --preload before each krv-run's --bench in a sanitized build.
with_preload() {
  if [ -n "$preload" ]; then
    perl -pe 'BEGIN { $p = shift } s{((?:krv-run|"\$krv_run") )--bench }{$1--preload $p --bench }' "$preload" <<<"$1"
  else
    echo "$1"
  fi
}
# run_line <dir> <line>: bash runs the line in <dir>; sets status.
run_line() {
  (cd "$1" && timeout 120 bash -c "$2") >"$console" 2>&1
  status=$?
}
# good_console: the counter's lines and the pass, the verdict last and alone.
good_console() {
  grep -qx 'KRV: counter bench: 98 edges checked, count 74' "$console" || fail "the counter's last check is missing"
  grep -qx 'Stop simulation at simulation time 1000' "$console" || fail "the console is not whole"
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [ "$(tail -n 1 "$console")" = "krv-run: PASS" ] || fail "verdict '$(tail -n 1 "$console")'"
}
# error_console <verdict>: the run went to its end and failed quoting the error.
error_console() {
  grep -qx 'Stop simulation at simulation time 1000' "$console" || fail "the console is not whole"
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [ "$(tail -n 1 "$console")" = "$1" ] || fail "verdict '$(tail -n 1 "$console")', expected '$1'"
}

# The top of a checkout: scripts (the folder krv-run is in), the bench where
# README puts it, the design's files beside them.
top() {
  rm -rf "$1" && mkdir -p "$1/build/normal"
  ln -s "$scripts" "$1/scripts"
  ln -s "$bench" "$1/build/normal/my_bench.vpi"
  cp "$counter/counter_tb.v" "$1/tb.v" && cp "$counter/krv.v" "$1/krv.v"
}

# README's run line, on the good counter and then with the planted error.
readme=$(sed -n 's/^    \(scripts\/krv-run .*\)$/\1/p' "$root/README.md")
case=readme console=$work/readme/console.txt
[ "$(wc -l <<<"$readme")" -eq 1 ] && [ -n "$readme" ] || fail "README shows not one run line: '$readme'"
top "$work/readme" && cp "$counter/counter.v" "$work/readme/design.v"
run_line "$work/readme" "$(with_preload "$readme")"
[ $status -eq 0 ] || fail "exited with $status, expected 0"
good_console
cp "$console" "$work/readme/good.txt"

# README's run again without compiling, in the run's folder that line left.
case=readme_vvp
rerun=$(tr '\n' ' ' <"$root/README.md" | grep -o '`cd [^`]* && vvp [^`]*`' | tr -d '`')
[ -n "$rerun" ] || fail "README shows no vvp line"
[ -z "$preload" ] || rerun="export LD_PRELOAD=$preload; $rerun"
run_line "$work/readme" "$rerun"
[ $status -eq 0 ] || fail "exited with $status, expected 0"
grep -qx 'KRV: counter bench: 98 edges checked, count 74' "$console" || fail "the counter's last check is missing"
grep -q '^krv-run: ' "$console" && fail "a verdict line from vvp alone"

case=readme
cat "$counter/counter.v" "$root/hdl/calls/planted_error.v" >"$work/readme/design.v"
line=$(grep -n '\$error("planted error")' "$work/readme/design.v" | cut -d: -f1)
run_line "$work/readme" "$(with_preload "$readme")"
[ $status -eq 1 ] || fail "exited with $status, expected 1"
error_console "krv-run: FAIL, vvp status 0: ERROR: design.v:$line: planted error"

# README's seed regression: the indented block from its krv_run= line on.
seeds=$(awk '/^    krv_run=scripts\/krv-run / { on = 1 } on && !/^    / { exit } on { print substr($0, 5) }' "$root/README.md")
case=readme_seeds
[ -n "$seeds" ] || fail "README shows no seed regression"
# Fewer seeds, for the test's time: the line is the same.
seeds=$(sed -E 's/^seq 1 [0-9]+ /seq 1 8 /' <<<"$seeds")
grep -q '^seq 1 8 | xargs -P ' <<<"$seeds" || fail "the seed regression has no seq 1 N | xargs -P line"
for mode in good error; do
  dir=$work/seeds_$mode console=$work/seeds_$mode/console.txt
  top "$dir" && mkdir -p "$dir/hdl"
  cp "$counter/counter_tb.v" "$dir/hdl/my_tb.v" && cp "$counter/krv.v" "$dir/hdl/krv.v"
  if [ $mode = good ]; then
    cp "$counter/counter.v" "$dir/hdl/my_design.v"
  else
    cat "$counter/counter.v" "$root/hdl/calls/seed_error.v" >"$dir/hdl/my_design.v"
  fi
  run_line "$dir" "$(with_preload "$seeds")"
  want=0
  [ $mode = good ] || want=123
  [ $status -eq $want ] || fail "$mode: xargs exited with $status, expected $want"
  ran=$(ls "$dir"/run/seeds/*/console.txt | wc -l)
  [ "$ran" -eq 8 ] || fail "$mode: $ran seeds ran, not 8"
  for c in "$dir"/run/seeds/*/console.txt; do
    seed=$(basename "$(dirname "$c")") console=$c
    grep -qx 'Stop simulation at simulation time 1000' "$c" || fail "seed $seed: the console is not whole"
    verdict="krv-run: PASS"
    if [ $mode = error ] && [ "$seed" = 5 ]; then
      line=$(grep -n '\$error("planted error' "$dir/hdl/my_design.v" | cut -d: -f1)
      verdict="krv-run: FAIL, vvp status 0: ERROR: hdl/my_design.v:$line: planted error for seed 5"
    fi
    [ "$(tail -n 1 "$c")" = "$verdict" ] || fail "seed $seed: verdict '$(tail -n 1 "$c")', expected '$verdict'"
  done
done

# The guide's set-up line, then its line with iverilog options, from a
# project's folder: the counter found in rtl/lib (-y), a define from
# rtl/files.f (-f), and tb.sv's include from rtl/include (-I).
case=guide dir=$work/guide console=$work/guide/console.txt
setup=$(sed -n 's/^    \(export QUORBEL=.*\)$/\1/p' "$root/docs/guide.md")
guide=$(awk '/^    krv-run .* -g2012 / { on = 1 } on { line = line substr($0, 5); if (!/\\$/) exit; sub(/\\$/, "", line) }
  END { print line }' "$root/docs/guide.md")
[ -n "$setup" ] && [ -n "$guide" ] || fail "the guide shows no set-up line or no line with -g2012: '$setup' '$guide'"
mkdir -p "$dir/home" "$dir/build" "$dir/rtl/include" "$dir/rtl/lib"
(
  HOME=$dir/home && eval "$setup" || exit 1
  # cmake --install's layout: krv-run and its watcher in bin, krv.v in share/quorbel.
  mkdir -p "$QUORBEL/bin" "$QUORBEL/share/quorbel"
  cp "$scripts/krv-run" "$scripts/krv-run-watch" "$QUORBEL/bin/" && cp "$counter/krv.v" "$QUORBEL/share/quorbel/"
  declare -p QUORBEL PATH | sed 's/^declare -x/export/'
) >"$dir/env.sh" || fail "the set-up line failed"
ln -s "$bench" "$dir/build/my_bench.vpi"
cp "$counter/counter.v" "$dir/rtl/lib/counter.v"
printf '+define+HALF_PERIOD=5\n' >"$dir/rtl/files.f"
sed -e 's/^  always #5 /  always #`HALF_PERIOD /' -e 's/^endmodule$/`include "planted.vh"\nendmodule/' \
  "$counter/counter_tb.v" >"$dir/tb.sv"
grep -q 'HALF_PERIOD' "$dir/tb.sv" || fail "no tb.sv made"
for mode in good error; do
  if [ $mode = good ]; then : >"$dir/rtl/include/planted.vh"; else
    printf '  initial #500 $error("planted error");\n' >"$dir/rtl/include/planted.vh"; fi
  run_line "$dir" ". ./env.sh && $(with_preload "$guide")"
  if [ $mode = good ]; then
    [ $status -eq 0 ] || fail "exited with $status, expected 0"
    good_console
  else
    [ $status -eq 1 ] || fail "$mode: exited with $status, expected 1"
    error_console "krv-run: FAIL, vvp status 0: ERROR: rtl/include/planted.vh:1: planted error"
  fi
done
grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' -r "$work" --include='*.txt' && fail "sanitizer report"
echo "krv-run docs check: ok"
