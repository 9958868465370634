#!/usr/bin/env bash
# krv-run's console watcher fed line shapes directly: what it passes on, what
# it notes (read from its final record, the one file it writes when it ends
# well; NOTE.failed the one when it fails), how it ends.
#   names        the compiled design's file names hold a blank, a colon, a tab:
#                its ERROR: and FATAL: marks after a $write, a message with a
#                line end, a FATAL: quoted from FATAL: on
#   time_scope   a mark with a file name it does not know counts once the
#                next line gives Icarus's time and scope
#   warning      ... but not when another line comes between
#   mention      lines that only mention errors note no design error
#   after_first  the design's lines are still scanned once the run's first
#                error is noted: a mention, then a real $error
#   line_start   a line that starts "ERROR: " is the design's error
#   one_line     a block whose "The error is X" line holds its message
#   open_end     a last line without its line end gets one, and counts
#   fallback     a run that reports no error but takes the stop path
#   far_mark     a line of 10 KiB is quoted from its error mark, which its
#                first 4 KiB do not hold
#   final_full   a final record that cannot be written (its file on
#                /dev/full): the console passes whole, the watcher ends with
#                status 2 and says why, and leaves no final record
# Each watch that ends well leaves its final record: the bytes it read, the
# lines it passed on, its notes, between its token's lines.
#   replaced     the folder's notes files forged while the watcher runs, once
#                it passed the error on: the record holds the notes it saw
#   long         a line of 64 MiB under a 120 MB memory limit passes whole,
#                and the error at its end is noted
#   pieces       marks in a line over 1 MiB beyond its first piece, or across
#                the boundary of two pieces, each noted as in a whole line
#   krv_run_watch_check.sh <source root> <work dir>
set -uo pipefail
root=$1 work=$2
watch=$root/scripts/krv-run-watch
fail() { echo "FAIL [$case]: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

# A compiled design's file-name table, as iverilog ends sim.vvp with it.
printf ':vpi_module "system";\nT_0 ;\n:file_names 5;\n    "N/A";\n    "<interactive>";\n    "-";\n    "My Projects/a b:c.v";\n    "w:e/t\tab :1: .v";\n' >"$work/sim.vvp"
tabbed=$(printf 'w:e/t\tab :1: .v')

# The final record of a watch that ended well: $dir/in read, $1 passed on, notes $2 to $4.
record() {
  printf 'krv-run-watch final %s\nread %s bytes in %s lines\nfirst %s\ndesign %s\nfallback %s\nend %s\n' \
    "$token" "$(wc -c <"$dir/in")" "$(wc -l <"$1")" "$2" "$3" "$4" "$token"
}
check_final() {
  record "$@" >"$dir/final.expected"
  cmp -s "$dir/n.final" "$dir/final.expected" ||
    fail "final record:$(diff "$dir/final.expected" "$dir/n.final" 2>&1 | head -c 600)"
}
b4k=$(head -c 4081 /dev/zero | tr '\0' b)

# The files the watcher left in $dir besides its input and output: $1 alone.
check_files() {
  local f left=""
  for f in "$dir"/*; do
    f=${f##*/}
    [ "$f" = in ] || [ "$f" = out ] || left+="$f "
  done
  [ "$left" = "$1 " ] || fail "it left '$left', expected '$1 '"
}

# case | input (printf format) | the first error noted | the design's error noted | status | the fallback noted
token=Zq7-t0k
cases=(
  "names|checking addr 5 ... ERROR: My Projects/a b:c.v:4: mismatch\n  expected 3, got 4\n       Time: 0 Scope: t\n|ERROR: My Projects/a b:c.v:4: mismatch|ERROR: My Projects/a b:c.v:4: mismatch|0"
  "fatal_names|zFATAL: ${tabbed//%/%%}:4: f\n       Time: 1 Scope: u\n|FATAL: $tabbed:4: f|FATAL: $tabbed:4: f|0"
  "time_scope|x ERROR: Other Folder/t.v:5: bad\n       Time: 0 Scope: t\n|x ERROR: Other Folder/t.v:5: bad|ERROR: Other Folder/t.v:5: bad|0"
  "warning|x ERROR: Other Folder/t.v:5: bad\nWARNING: t.v:6: w\n         Time: 0 Scope: t\n|x ERROR: Other Folder/t.v:5: bad||0"
  "mention|errors: 0, warnings: 0\nchecked: ERROR:s counted\nall good\n|||0"
  "after_first|no ERROR: here, FATAL: none\n.ERROR: My Projects/a b:c.v:9: real\n       Time: 5 Scope: t\n|no ERROR: here, FATAL: none|ERROR: My Projects/a b:c.v:9: real|0"
  "line_start|ERROR: word 5 differs\n|ERROR: word 5 differs|ERROR: word 5 differs|0"
  "one_line|KRV: Error ***: from krv_Crc object\nKRV: The error is the polynomial is wider than 64 bits\nKRV: stop simulation\n|the polynomial is wider than 64 bits||0"
  "open_end|one\nno line end|||0"
  "fallback|KRV: stop simulation\nKRV: last words  \nKRV: stop simulation from Quorbel\n|||0|last words"
  "far_mark|Run ${b4k}b: *** KRV ERROR: late$b4k\n|*** KRV ERROR: late${b4k:0:4077} ...||0"
  "final_full|ERROR: word 5 differs\n|||2"
)
for c in "${cases[@]}"; do
  IFS='|' read -r case input first design want fallback <<<"$c"
  dir=$work/$case
  mkdir -p "$dir"
  printf "$input" >"$dir/in"
  [ "$case" = final_full ] && ln -s /dev/full "$dir/n.final.part"
  "$watch" "$dir/n" "$work/sim.vvp" "$token" <"$dir/in" >"$dir/out"
  status=$?
  [ $status -eq "$want" ] || fail "ended with status $status, expected $want"
  left=n.final
  [ "$want" = 2 ] && left=n.failed
  check_files $left
  expected=$dir/in
  [ "$case" = open_end ] && { cp "$dir/in" "$dir/in.ended" && echo >>"$dir/in.ended"; expected=$dir/in.ended; }
  cmp -s "$dir/out" "$expected" || fail "the console changed: $(cmp "$dir/out" "$expected")"
  if [ "$want" = 2 ]; then
    grep -qx "could not write its final record $dir/n.final: No space left on device" "$dir/n.failed" ||
      fail "n.failed says '$(cat "$dir/n.failed" 2>/dev/null)'"
  else
    check_final "$expected" "$first" "$design" "$fallback"
  fi
done

# Notes forged while the watcher runs, once it has passed the error on.
case=replaced
dir=$work/replaced
mkdir -p "$dir"
{
  printf 'ERROR: My Projects/a b:c.v:2: seen\n       Time: 0 Scope: t\n' | tee "$dir/in"
  for _ in $(seq 100); do grep -q Scope "$dir/out" 2>/dev/null && break; sleep 0.1; done
  for f in n n.design n.fallback n.final; do echo forged >"$dir/$f"; done
  printf 'more\n' | tee -a "$dir/in"
} | "$watch" "$dir/n" "$work/sim.vvp" "$token" >"$dir/out" || fail "the watcher failed"
grep -q Scope "$dir/out" || fail "the error was not passed on"
seen='ERROR: My Projects/a b:c.v:2: seen'
check_final "$dir/in" "$seen" "$seen" ''

# One long line, held in pieces: the memory a whole line would need is not there.
case=long
dir=$work/long
mkdir -p "$dir"
(
  ulimit -v 120000
  { head -c $((64 << 20)) /dev/zero | tr '\0' a; printf 'ERROR: My Projects/a b:c.v:30: at the end\n'; } |
    "$watch" "$dir/n" "$work/sim.vvp" | { head -c $((64 << 20)) | tr -d a | wc -c; cat; } >"$dir/out"
) || fail "the watcher failed under the memory limit"
[ "$(head -n1 "$dir/out")" = 0 ] || fail "the line's first 64 MiB changed"
[ "$(tail -n1 "$dir/out")" = "ERROR: My Projects/a b:c.v:30: at the end" ] || fail "the line's end changed"
grep -qx "design ERROR: My Projects/a b:c.v:30: at the end" "$dir/n.final" || fail "the error at its end was not noted"

# A line over 1 MiB goes on in pieces: each all that the watcher holds of it
# but its last 4096 + 19 + 64 bytes (the quote, the longest file name here, a
# margin), once it holds more than 1 MiB. Read from a file 64 KiB at a time,
# a line of 3 MiB is a first piece to the 17th read's end less those bytes,
# a second a MiB on, then its end. A watcher that held nothing back would cut
# the first piece at the 17th read's end.
first_end=$((17 * 65536 - 4179))
second_end=$((first_end + (1 << 20)))
late='ERROR: My Projects/a b:c.v:7: late'
# case | where the mark starts | the mark | the first error noted | the design's error noted
pieces=(
  "design_later|$((3 << 19))|$late|$late${b4k:0:4062}|$late${b4k:0:4062}"
  "design_across|$((first_end - 9))|$late|$late${b4k:0:4062}|$late${b4k:0:4062}"
  "design_across_reads|$((17 * 65536 - 9))|$late|$late${b4k:0:4062}|$late${b4k:0:4062}"
  "error_later|$((5 << 18))|*** KRV ERROR: boom|*** KRV ERROR: boom${b4k:0:4077} ...|"
  "error_across|$((first_end - 9))|*** KRV ERROR: boom|*** KRV ERROR: boom${b4k:0:4077} ...|"
  "error_across_end|$((second_end - 9))|*** KRV ERROR: boom|*** KRV ERROR: boom${b4k:0:4077} ...|"
  "error_in_end|$((5 << 19))|Unable to open input file x|Unable to open input file x${b4k:0:4069} ...|"
)
token=-
for c in "${pieces[@]}"; do
  IFS='|' read -r case at mark first design <<<"$c"
  dir=$work/$case
  mkdir -p "$dir"
  {
    head -c "$at" /dev/zero | tr '\0' a
    printf '%s' "$mark$b4k$b4k"
    head -c $(((3 << 20) - at - ${#mark} - 2 * ${#b4k})) /dev/zero | tr '\0' c
    printf '\nnext\n'
  } >"$dir/in"
  "$watch" "$dir/n" "$work/sim.vvp" <"$dir/in" >"$dir/out" || fail "ended with status $?"
  cmp -s "$dir/out" "$dir/in" || fail "the console changed: $(cmp "$dir/out" "$dir/in")"
  check_final "$dir/out" "$first" "$design" ''
done
echo "krv-run watch check: ok"
