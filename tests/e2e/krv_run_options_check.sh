#!/usr/bin/env bash
# krv-run's compile options on Icarus: a SystemVerilog top (hdl/sv) fails to
# compile at krv-run's default level and runs with -g2012 and the iverilog
# options it needs, given apart from their values and attached to them; a
# define whose value holds shell syntax reaches the design as written; a bad
# command line (-o anywhere among the options or the files) is refused with
# status 2.
#   krv_run_options_check.sh <krv-run> <bench module> <hdl dir> <lookup hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 stub=$4/krv.v work=$5 preload=${6:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
echo "$stub" >"$work/stub.f"
note='"$(touch '"$work"'/touched); `x` | y"'

# run_case <case> <options...>: the top's file last; sets status.
run_case() {
  case=$1 dir=$work/$1 console=$work/$1/console.txt
  shift
  mkdir -p "$dir" && printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  "$run" "${args[@]}" "$@" -- "$hdl/sv_tb.v" >"$console" 2>&1
  status=$?
}
passes() {
  [ $status -eq 0 ] || fail "exited with $status"
  grep -qxF "sv_tb: sum 6, plus 6, note ${note:1:-1}" "$console" || fail "the design's line is missing or wrong"
  [ "$(tail -n 1 "$console")" = "krv-run: PASS" ] || fail "no pass verdict"
}

# The default level is Verilog-2005: logic and always_comb do not compile.
run_case default -I "$hdl/include" -y "$hdl/lib" -f "$work/stub.f" --define "SV_NOTE=$note"
[ $status -ne 0 ] && [ $status -lt 128 ] || fail "exited with $status, expected iverilog's error status"
grep -q 'syntax error' "$console" || fail "no syntax error from iverilog"
grep -qx "krv-run: FAIL, iverilog status $status: the design did not compile" "$console" || fail "no compile verdict"

run_case apart -g2012 -I "$hdl/include" -y "$hdl/lib" -f "$work/stub.f" -D "SV_NOTE=$note"
passes
run_case attached -g2012 -I"$hdl/include" -y"$hdl/lib" -f"$work/stub.f" "-DSV_NOTE=$note"
passes
# --define as before, and a level given after it still replaces the default.
run_case define --define "SV_NOTE=$note" -Wall -g2012 -I "$hdl/include" -y "$hdl/lib" -f "$work/stub.f"
passes
[ -e "$work/touched" ] && { case=shell; fail "a define's value was run by a shell"; }

# Refused before anything runs: status 2, the reason on standard error.
# -o among the files too, and run together with iverilog's flags: iverilog takes it anywhere.
for c in "no_output|-o x.vvp|-o is krv-run's own" "no_output_attached|-ox.vvp|-o is krv-run's own" \
         "no_output_flags|-vo x.vvp|-o is krv-run's own" "no_output_files|-- $hdl/sv_tb.v -o x.vvp|-o is krv-run's own" \
         "no_output_files_attached|-- $hdl/sv_tb.v -ox.vvp|-o is krv-run's own" \
         "unknown|--gen 2012|unknown option --gen" "no_value|-I|iverilog option -I needs a value"; do
  IFS='|' read -r case opts why <<<"$c"
  console=$work/$case.txt
  # shellcheck disable=SC2086
  "$run" --bench "$bench" --workdir "$work/$case" -g2012 $opts >"$console" 2>&1
  status=$?
  [ $status -eq 2 ] || fail "exited with $status, expected 2"
  grep -qF "krv-run: $why" "$console" || fail "no reason '$why'"
  [ -e "$work/$case/sim.vvp" ] && fail "compiled anyway"
done
echo "krv-run options check: ok"
