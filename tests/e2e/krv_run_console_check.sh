#!/usr/bin/env bash
# krv-run passes the console through byte for byte and judges it at linear
# cost, on Icarus with hdl/console and the fault bench (which does nothing
# without +fault):
#   bytes       every byte value, a NUL, a carriage return and invalid UTF-8
#               among them, on the standard output and the standard error:
#               each stream holds them exactly, on its own stream; PASS
#   long        one line of 4 MiB: held whole; PASS
#   long_error  $error at the end of that line: FAIL quoting it
#   open_end    a last line without a line end (the standard error's): it
#               gets one, so the verdict stands on its own line; PASS
#   krv_run_console_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; exit 1; }

tb=$root/hdl/console/console_tb.v stub=$root/hdl/lookup/krv.v
# case | defines | status | the verdict (a pattern)
cases=(
  "bytes|--define BYTES|0|krv-run: PASS"
  "long|--define LONG|0|krv-run: PASS"
  "long_error|--define LONG --define LONG_ERROR|1|krv-run: FAIL, vvp status 0: ERROR: $tb:30: at the end of a long line"
  "open_end|--define OPEN_END|0|krv-run: PASS"
)
# The bytes 0 to 255 between the design's markers, then its line end.
mkdir -p "$work" && printf '<<' >"$work.bytes"
for ((i = 0; i < 256; i++)); do printf "\\x$(printf %02x $i)" >>"$work.bytes"; done
printf '>>\n' >>"$work.bytes"
# Whether the file holds the bytes of another, once.
holds() { python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); sys.exit(d.count(open(sys.argv[2],"rb").read()) != 1)' "$@"; }

for c in "${cases[@]}"; do
  IFS='|' read -r case options want verdict <<<"$c"
  dir=$work/$case out=$work/$case/out.txt err=$work/$case/err.txt
  rm -rf "$dir" && mkdir -p "$dir"
  printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  # shellcheck disable=SC2086
  timeout 120 "$run" "${args[@]}" $options -- "$tb" "$stub" >"$out" 2>"$err"
  status=$?
  [ $status -eq "$want" ] || fail "exited with $status, expected $want; $(tail -n 1 "$out")"
  [ "$(grep -ac '^krv-run: ' "$out")" -eq 1 ] || fail "not one verdict line"
  [[ $(tail -n 1 "$out") == $verdict ]] || fail "verdict '$(tail -n 1 "$out" | head -c 300)', expected '$verdict'"
  case $case in
    bytes)
      holds "$out" "$work.bytes" || fail "the standard output does not hold the bytes as written"
      holds "$err" "$work.bytes" || fail "the standard error does not hold the bytes as written"
      ;;
    long | long_error)
      length=$(awk '{ if (length($0) > n) n = length($0) } END { print n }' "$out")
      [ "$length" -ge $((4 << 20)) ] || fail "the longest line is $length bytes, not 4 MiB"
      ;;
    open_end)
      [ "$(tail -c 12 "$err")" = "no line end" ] && [ "$(tail -c 1 "$err" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the standard error's last line is not 'no line end' and its line end"
      ;;
  esac
done
echo "krv-run console check: ok"
