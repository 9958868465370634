#!/usr/bin/env bash
# krv-run's verdict on Icarus names what failed: the message of the first
# error block (not its banner), whether the message has a line of its own or
# follows "The error is " on one line as a packet's, a packet generator's and
# a CRC's do; a one-line error whole, an error in the entry file or the
# options file with its file and line, an error printed without a banner by
# the line before the stop, a crash by its signal, vvp's own status when it
# is neither 0 nor 1 (SIGPIPE's 141, a bench's _Exit(3)); an exception out of a
# thread process and the sequence checker's time-out among the blocks. Runs
# the fault bench (fault_bench.cpp) on hdl/lookup, one case per row.
#   verdict_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$4 preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }

# case | +fault= | entries.txt (printf format) | Quorbel_Conf.txt | status | the verdict after "vvp status N: "
# (<dir>: the run's directory, where a relative name is looked for)
cases=(
  "throw|throw|START:\nSTOP:\n||1|an exception ended the bench code: fault bench: no design to test"
  "bench_error|error|START:\nSTOP:\n||1|fault bench: the design gave no answer"
  "one_line|entries|START:\nSTOP:\n||1|***ERROR: Get Int: Value NEEDED Was not found, on time0"
  "bad_field|report|START:\n\nNUMBER: WIDTH wide\nSTOP:\n||1|entries.txt:3: Field number 1 should be ext_Numeral but it is not"
  "unknown_key|report|START:\nWIDTH: 8\nSTOP:\n||1|entries.txt:2: Unrecognize current line, there is no entry with this key"
  "few_fields|report|START:\nNUMBER: WIDTH\nSTOP:\n||1|entries.txt:2: Parsing Error: Invalid Format - too few fields at the current line."
  "included|report|INCLUDE: \"inc.txt\"\nSTART:\nNUMBER: WIDTH 8\nSTOP:\n||1|inc.txt:2: Field number 1 should be ext_Bool but it is not"
  "no_entries|report|||1|Failed to open file entries.txt: No such file or directory (looked for in <dir>)"
  "options|report|START:\nSTOP:\n|seed_Value = 7\nsed_Type = user_Seed\n|1|Quorbel_Conf.txt:2: entry name \"sed_Type\" is not valid it must be from one if following list"
  "packet|packet|START:\nSTOP:\n||1|no generator holds the field names, field LENGTH is not found"
  "packet_gen|packet_gen|START:\nSTOP:\n||1|the pool is empty after its refill, no packet is given"
  "crc|crc|START:\nSTOP:\n||1|CRC width 4 is out of range 8-32"
  "no_banner|unbound|START:\nSTOP:\n||1|Signal Not initial stop simulation"
  "throw_thread|throw_thread|START:\nSTOP:\n||1|the process ended by an exception: fault bench: no reply in time"
  "time_out|time_out|START:\nBIT_VEC: TIME_OUT 32 20\nSTOP:\n||1|stop simulation"
  "crash|crash|START:\nSTOP:\n||139|killed by signal 11 (SIGSEGV)"
  "sigpipe|sigpipe|START:\nSTOP:\n||141|killed by signal 13 (SIGPIPE)"
  "exit_3|_Exit_3|START:\nSTOP:\n||3|no error line printed"
)
for c in "${cases[@]}"; do
  IFS='|' read -r case fault entries options want verdict <<<"$c"
  dir=$work/$case console=$work/$case/console.txt
  rm -rf "$dir" && mkdir -p "$dir"
  [ "$case" = no_entries ] || printf "$entries" >"$dir/entries.txt"
  [ -z "$options" ] || printf "$options" >"$dir/Quorbel_Conf.txt"
  [ "$case" = included ] && printf 'START:\nBOOL: READY maybe\nSTOP:\n' >"$dir/inc.txt"
  verdict=${verdict//<dir>/$(cd "$dir" && pwd -P)}
  args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  timeout 60 "$run" "${args[@]}" -- "$hdl/lookup_tb.v" "$hdl/krv.v" -- "+fault=$fault" >"$console" 2>&1
  status=$?
  last=$(tail -n 1 "$console")
  if [ "$case" = crash ] && [ -n "$preload" ]; then
    # The sanitizer's handler takes the signal and reports it.
    [ $status -ne 0 ] || fail "a crash passed"
    [[ $last =~ ^"krv-run: FAIL, vvp status $status: ".*Sanitizer.*SEGV ]] || fail "verdict '$last'"
    continue
  fi
  [ $status -eq "$want" ] || fail "exited with $status, expected $want"
  [ "$last" = "krv-run: FAIL, vvp status $want: $verdict" ] || fail "verdict '$last'"
  # The lines that say what the bare message is about.
  case $case in
    throw_thread) grep -qx 'KRV: process name is thrower' "$console" || fail "the block names no process" ;;
    time_out) grep -qx 'KRV: time out for good packet' "$console" || fail "no time-out line before the block" ;;
  esac
done
echo "verdict check: ok"
