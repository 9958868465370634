#!/usr/bin/env bash
# krv-run takes a stream's errors only from its watcher's final record of
# the right shape with this run's token. Each row copies krv-run into a
# folder of its own with a stand-in krv-run-watch beside it, which passes
# its stream on unchanged and writes a record of the row's making (the
# standard error's always a good one); the design is the counter example
# with an error planted in it, which the console shows:
#   control      a record of the right shape, with this run's token, that
#                names no error: PASS despite the error on the console. It
#                shows the stand-in's record is the one taken: a program in
#                the watcher's place that knows the token is believed, and
#                only the token keeps any other record out
#   other_token  the record of another run (token "-")
#   no_end       its sixth line "end" without the token
#   seventh      a seventh line after "end TOKEN"
#   short        cut short: its first five lines
#   open_end     cut short: its sixth line without its line end
# Each bad row: "krv-run: FAIL, vvp status 0: the standard output's console
# watcher left no final record", status 1. The rows run at once.
#   krv_run_record_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
counter=$root/hdl/counter
rm -rf "$work" && mkdir -p "$work"

# The record's lines, TOKEN, BYTES and LINES filled in by the stand-in; "\n" a line end.
good='krv-run-watch final TOKEN\nread BYTES bytes in LINES lines\nfirst \ndesign \nfallback \nend TOKEN\n'
# case | the standard output's record
cases=(
  "control|$good"
  "other_token|${good//TOKEN/-}"
  "no_end|${good/end TOKEN/end}"
  "seventh|${good}more\n"
  "short|${good%end TOKEN\\n}"
  "open_end|${good%\\n}"
)

# one <case> <record>: the row in $work/<case>; its word in result.txt there.
one() {
  local case=$1 dir=$work/$1 status want
  mkdir -p "$dir/scripts"
  cp "$run" "$dir/scripts/krv-run"
  printf '%s' "$2" >"$dir/out.record" && printf '%s' "$good" >"$dir/err.record"
  # krv-run runs it as "perl -- krv-run-watch NOTE SIMULATION TOKEN", NOTE
  # ending in out or err, with an empty environment.
  cat >"$dir/scripts/krv-run-watch" <<PERL
#!/usr/bin/perl
my (\$note, undef, \$token) = @ARGV;
my (\$bytes, \$lines, \$got) = (0, 0);
binmode STDIN; binmode STDOUT;
while (\$got = sysread(STDIN, my \$piece, 65536)) {
  syswrite(STDOUT, \$piece); \$bytes += \$got; \$lines += (\$piece =~ tr/\\n//);
}
open(my \$t, '<', '$dir/' . (\$note =~ m{/out\\z} ? 'out' : 'err') . '.record') or exit 3;
my \$record = do { local \$/; <\$t> };
\$record =~ s/\\\\n/\\n/g; \$record =~ s/TOKEN/\$token/g; \$record =~ s/BYTES/\$bytes/; \$record =~ s/LINES/\$lines/;
my \$f;
open(\$f, '>', "\$note.final") && print(\$f \$record) && close(\$f) or exit 4;
exit 0;
PERL
  chmod +x "$dir/scripts/krv-run-watch"
  cp "$counter/counter.v" "$counter/counter_tb.v" "$counter/krv.v" "$root/hdl/calls/planted_error.v" "$dir/"
  local p=()
  [ -z "$preload" ] || p=(--preload "$preload")
  (cd "$dir" && timeout 60 scripts/krv-run "${p[@]}" --bench "$bench" --workdir run \
    -- counter.v planted_error.v counter_tb.v krv.v) >"$dir/console.txt" 2>&1
  status=$?
  {
    grep -q '^ERROR: planted_error.v:[0-9]*: planted error$' "$dir/console.txt" ||
      { echo "the planted error is not on the console"; return; }
    grep -qx 'Stop simulation at simulation time 1000' "$dir/console.txt" || { echo "the console is not whole"; return; }
    [ "$(grep -c '^krv-run: ' "$dir/console.txt")" -eq 1 ] || { echo "not one verdict line"; return; }
    want="krv-run: FAIL, vvp status 0: the standard output's console watcher left no final record"
    [ "$case" = control ] && want="krv-run: PASS"
    [ "$(tail -n 1 "$dir/console.txt")" = "$want" ] || { echo "verdict '$(tail -n 1 "$dir/console.txt")'"; return; }
    [ $status -eq "$([ "$case" = control ] && echo 0 || echo 1)" ] || { echo "exited with $status"; return; }
    echo ok
  } >"$dir/result.txt"
}

for c in "${cases[@]}"; do
  IFS='|' read -r case record <<<"$c"
  one "$case" "$record" &
done
wait
bad=0
for c in "${cases[@]}"; do
  case=${c%%|*}
  result=$(cat "$work/$case/result.txt" 2>/dev/null)
  [ "$result" = ok ] && continue
  bad=1
  echo "FAIL [$case]: ${result:-no result}"
  echo "--- console (end)" && tail -n 3 "$work/$case/console.txt"
done
grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' -r "$work" --include='*.txt' &&
  { echo "FAIL: sanitizer report"; bad=1; }
[ $bad -eq 0 ] || exit 1
echo "krv-run record check: ok"
