#!/usr/bin/env bash
# krv-run's console watcher fed line shapes directly: what it passes on, what
# it notes, how it ends.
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
#   open_end     a last line without its line end gets one
#   note_full    a note that cannot be written (its file on /dev/full): the
#                console passes whole, the watcher ends with status 2 and says why
#   long         a line of 64 MiB under a 120 MB memory limit passes whole,
#                and the error at its end is noted
#   krv_run_watch_check.sh <source root> <work dir>
set -uo pipefail
root=$1 work=$2
watch=$root/scripts/krv-run-watch
fail() { echo "FAIL [$case]: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

# A compiled design's file-name table, as iverilog ends sim.vvp with it.
printf ':vpi_module "system";\nT_0 ;\n:file_names 5;\n    "N/A";\n    "<interactive>";\n    "-";\n    "My Projects/a b:c.v";\n    "w:e/t\tab :1: .v";\n' >"$work/sim.vvp"
tabbed=$(printf 'w:e/t\tab :1: .v')

# case | input (printf format) | the first error noted | the design's error noted | status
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
  "note_full|ERROR: word 5 differs\nmore\n|ERROR: word 5 differs||2"
)
for c in "${cases[@]}"; do
  IFS='|' read -r case input first design want <<<"$c"
  dir=$work/$case
  mkdir -p "$dir"
  printf "$input" >"$dir/in"
  [ "$case" = note_full ] && ln -s /dev/full "$dir/n.design"
  "$watch" "$dir/n" "$work/sim.vvp" <"$dir/in" >"$dir/out"
  status=$?
  [ $status -eq "$want" ] || fail "ended with status $status, expected $want"
  expected=$dir/in
  [ "$case" = open_end ] && { cp "$dir/in" "$dir/in.ended" && echo >>"$dir/in.ended"; expected=$dir/in.ended; }
  cmp -s "$dir/out" "$expected" || fail "the console changed: $(cmp "$dir/out" "$expected")"
  got=$(cat "$dir/n" 2>/dev/null)
  [ "$got" = "$first" ] || fail "first error '$got', expected '$first'"
  # /dev/full reads as zeros without end.
  [ "$case" = note_full ] && rm "$dir/n.design"
  got=$(cat "$dir/n.design" 2>/dev/null)
  [ "$got" = "$design" ] || fail "design error '$got', expected '$design'"
  if [ "$case" = note_full ]; then
    grep -qx "could not write its note $dir/n.design: No space left on device" "$dir/n.failed" ||
      fail "n.failed says '$(cat "$dir/n.failed" 2>/dev/null)'"
  else
    [ ! -e "$dir/n.failed" ] || fail "failed: $(cat "$dir/n.failed")"
  fi
done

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
[ "$(cat "$dir/n.design" 2>/dev/null)" = "ERROR: My Projects/a b:c.v:30: at the end" ] || fail "the error at its end was not noted"
echo "krv-run watch check: ok"
