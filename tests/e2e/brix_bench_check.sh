#!/usr/bin/env bash
# Runs the Brix bench in Icarus on the Brix design with the run-time inputs
# of Runtime/ (entry file, options, test pictures).
#   good:  the pass-through design for 2000 clocks: packets sent and
#          collected, every output word compared good in sample order, no
#          error, the rebuilt pictures equal to the test pictures, and the
#          run reaches its end.
#   fault: the design with BRIX_FAULT=1, which inverts bit 5 of valid word
#          300: exactly that word is reported, with the bit as the only
#          difference, and the run stops in that time step.
#   brix_bench_check.sh good|fault <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
mode=$1 run=$2 bench=$3 root=$4 work=$5 preload=${6:-}
# vvp itself is not leak-free at exit, and the bench keeps its objects to the end.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

hdl="$root/hdl/brix" fault=0
[ "$mode" = fault ] && fault=1
# The bench reads ../Runtime/GenParameters.txt and the pictures it names from its run directory.
rm -rf "$work" && mkdir -p "$work/run"
ln -s "$root/Runtime" "$work/Runtime"
cp "$root/Runtime/Quorbel_Conf.txt" "$work/run/"
dir="$work/run" console="$work/run/console.txt"
args=(--bench "$bench" --workdir "$dir" --define "BRIX_FAULT=$fault")
[ -n "$preload" ] && args+=(--preload "$preload")
"$run" "${args[@]}" -- "$hdl/brix_dut.v" "$hdl/brix_tb.v" "$hdl/krv.v" -- +cycles=2000 >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console (last 60 lines)"; tail -n 60 "$console"; exit 1; }

# A caught fault is an error of the run, which vvp reports in its status; a crash never.
if [ "$mode" = good ]; then
  [ $status -eq 0 ] || fail "vvp exited with $status"
else
  [ $status -lt 128 ] || fail "vvp exited with $status"
fi
grep -qx 'KRV: Brix_packet_bench_started, On Time:0' "$console" || fail "start line missing"
sent=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Sent \*\*\*$' "$console")
collected=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Collected \*\*\*$' "$console")
good=$(grep -c 'BrixPacketCol::PacketOutThread - Compare OK, Sample #' "$console")
# Good words are reported with their sample numbers 0, 1, 2, ... in order.
grep -o 'Compare OK, Sample #[0-9]*' "$console" | sed 's/.*#//' | awk '$1 != NR - 1 { exit 1 }' ||
  fail "sample numbers out of order"

if [ "$mode" = good ]; then
  grep -E -m5 'KRV ERROR|Error \*\*\*|\*\*\*ERROR|ERROR - |stop simulation from Quorbel' "$console" &&
    fail "errors on the good design"
  [ "$sent" -ge 10 ] && [ "$collected" -ge 9 ] || fail "$sent packets sent, $collected collected"
  [ "$good" -ge 1000 ] || fail "only $good words compared"
  # Packets use the pictures in turn, and each collected packet rebuilds its picture exactly.
  cmp -s "$dir/FullInterlaced0.bmp" "$root/Runtime/brix_rgb_16x8.bmp" || fail "picture of packet 1 differs"
  cmp -s "$dir/FullInterlaced1.bmp" "$root/Runtime/brix_gray_12x6.bmp" || fail "picture of packet 2 differs"
  for n in 0 $((collected - 1)); do
    for picture in OddImage EvenImage FullInterlaced; do
      [ -s "$dir/$picture$n.bmp" ] || fail "$picture$n.bmp not written"
    done
  done
  grep -qx 'Stop simulation at simulation time 20000' "$console" || fail "the run did not reach its end"
  echo "brix bench, good design: $sent packets sent, $collected collected, $good words compared: ok"
  exit 0
fi

# The simulator's report lines; krv-run's verdict repeats the first of them.
errors=$(grep -c '^KRV: \*\*\* KRV ERROR' "$console")
[ "$errors" -eq 1 ] || fail "$errors error lines, expected 1"
line=$(grep '^KRV: \*\*\* KRV ERROR' "$console")
[[ $line =~ ^KRV:\ \*\*\*\ KRV\ ERROR:\ BrixPacketCol::PacketOutThread\ -\ Data\[300\]\ failed\ Received=(-?[0-9]+)\ Different\ Expected=(-?[0-9]+)\ on\ Time:\ ([0-9]+)$ ]] ||
  fail "unexpected report: $line"
received=${BASH_REMATCH[1]} expected=${BASH_REMATCH[2]} time=${BASH_REMATCH[3]}
[ $(((received ^ expected) & 0xFFFFFFFF)) -eq 32 ] || fail "received $received and expected $expected differ in more than bit 5"
[ "$good" -eq 300 ] || fail "$good words compared good before the fault, expected 300"
grep -A1 'KRV ERROR' "$console" | grep -qx 'KRV: stop simulation from Quorbel' || fail "no stop after the report"
grep -qx "Stop simulation at simulation time $time" "$console" || fail "the run did not stop at time $time"
echo "brix bench, faulty design: word 300 caught at time $time: ok"
