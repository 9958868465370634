#!/usr/bin/env bash
# Runs the cover design in Icarus and checks krv_Cover.txt byte for byte (the
# date on its first line by pattern), and the reports of the arguments the
# task cannot dump.
#   cover_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work"
echo "left by an earlier run" >"$work/krv_Cover.txt"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
console="$work/console.txt"
"$run" "${args[@]}" -- "$hdl/cover_tb.v" "$hdl/krv.v" >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console"; cat "$console"; echo "--- krv_Cover.txt"; cat "$work/krv_Cover.txt"; exit 1; }

# The bad arguments are errors of the run: its status says so.
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1 for a run with an error"
dump="$work/krv_Cover.txt"
[ -f "$dump" ] || fail "no krv_Cover.txt"

head -n 1 "$dump" | grep -qxE '// krv_Cover\.txt  is a cover file it generated automaticly  at: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} [0-9]{4}' ||
  fail "first line: $(head -n 1 "$dump")"

long=cover_tb.a_rather_long_instance_name_that_passes_the_value_column.q
line() { printf '%-61s%s\n' "$1" "$2"; }  # names shorter than 59 characters: value in column 61
time_line() { printf '\nTIME:   %s\n----\n' "$1"; }
expected=$(
  printf '\n\nFULL_NAME                    VALUE \n---------                    ----- \n'
  time_line 0
  line cover_tb.wide 1095216660481; line cover_tb.xz 12; printf '%s  9\n' "$long"
  time_line 5
  line cover_tb.cnt 1; line cover_tb.bus 510; line cover_tb.drv 0
  time_line 15
  line cover_tb.cnt 2; line cover_tb.bus 765; line cover_tb.drv 171
  time_line 20
  line cover_tb.cnt 3
  line cover_tb.wide 549755813888; line cover_tb.xz 12; printf '%s  4\n' "$long"
  time_line 25
  line cover_tb.cnt 3; line cover_tb.bus 1020; line cover_tb.drv 171
  time_line 30
  line cover_tb.wide 549755813888
  time_line 35
  line cover_tb.cnt 4; line cover_tb.bus 1275; line cover_tb.drv 171
  echo x
)
actual=$(tail -n +2 "$dump"; echo x)
[ "$actual" == "$expected" ] || fail "dump differs:
$(diff <(echo "$expected") <(echo "$actual"))"

count() { grep -cxF "$1" "$console"; }
[ "$(count 'ERROR: $krv_Cover args must be wire or reg ')" -eq 3 ] || fail "three bad arguments not reported"
[ "$(count 'ERROR: krv_Cover must have parameter. the parameter should be variable or reg ')" -eq 1 ] ||
  fail "the call without arguments not reported"
# Not counting krv-run's verdict, which repeats the first error line.
sim_lines=$(grep -v '^krv-run: ' "$console")
[ "$(grep -ci 'error' <<<"$sim_lines")" -eq 4 ] && [ "$(grep -c 'Error\|error!' <<<"$sim_lines")" -eq 0 ] || fail "unexpected error"
grep -qxF "KRV: The arr $(printf '%59s' '')" "$console" || fail "missing: the console line of the opened file"
grep -qxF 'Stop simulation at simulation time 40' "$console" || fail "missing: end of run at 40"
echo "cover check: ok"
