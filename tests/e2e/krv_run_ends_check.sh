#!/usr/bin/env bash
# How krv-run ends on Icarus: one verdict line every time, and never a design
# it did not compile in this run.
#   stale_*       after a passing run of the good Brix design, the faulty one
#                 (BRIX_FAULT=1) with options that leave no new sim.vvp: -V and
#                 -t null fail with "no simulation compiled" and status 2, -o
#                 after the files is refused with status 2; none runs the old
#                 sim.vvp, none passes
#   double_INT    two SIGINTs 1 to 10 ms apart to krv-run's process group (a
#                 Ctrl-C pressed twice), 20 times: each run ends with the one verdict "krv-run: FAIL, interrupted by
#                 SIGINT", status 130, no shell error, no vvp left behind
#   vvp_255       vvp ends with 255, no signal (its sim.vvp gone): one verdict
#                 line quoting vvp's error, status 255
#   krv_run_ends_check.sh <krv-run> <signal bench> <brix bench> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") sig_bench=$(realpath -m "$2") brix_bench=$(realpath -m "$3") root=$(realpath -m "$4")
work=$(realpath -m "$5") preload=${6:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
# The lines krv-run printed of its own: its verdicts and any shell error.
own_lines() { grep -E '^krv-run: |^/[^:]*krv-run: ' "$console"; }
one_verdict() {
  [ "$(own_lines | wc -l)" -eq 1 ] || fail "not one line of krv-run's own: $(own_lines)"
  [ "$(tail -n 1 "$console")" = "$1" ] || fail "verdict '$(tail -n 1 "$console")', expected '$1'"
}
krv_args() {
  args=(--bench "$1" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
}

rm -rf "$work" && mkdir -p "$work"

# The Brix bench reads ../Runtime from its run directory.
case=stale_good dir=$work/brix/run console=$work/brix/good.txt
mkdir -p "$dir" && ln -s "$root/Runtime" "$work/brix/Runtime" && cp "$root/Runtime/Quorbel_Conf.txt" "$dir/"
brix=("$root/hdl/brix/brix_dut.v" "$root/hdl/brix/brix_tb.v" "$root/hdl/brix/krv.v")
krv_args "$brix_bench"
"$run" "${args[@]}" -- "${brix[@]}" -- +cycles=500 >"$console" 2>&1
status=$?
[ $status -eq 0 ] && [ "$(tail -n 1 "$console")" = "krv-run: PASS" ] || fail "the good design did not pass ($status)"
[ -s "$dir/sim.vvp" ] || fail "no sim.vvp"
# <case> | options before the files | words after them | the line on the console
for c in "stale_V|-V||krv-run: FAIL, no simulation compiled: iverilog wrote no $dir/sim.vvp" \
  "stale_t_null|-t null||krv-run: FAIL, no simulation compiled: iverilog wrote no $dir/sim.vvp" \
  "stale_o|| -o $work/brix/other.vvp|krv-run: -o is krv-run's own"; do
  IFS='|' read -r case before after want <<<"$c"
  console=$work/brix/$case.txt
  # shellcheck disable=SC2086
  "$run" "${args[@]}" --define BRIX_FAULT=1 $before -- "${brix[@]}" $after -- +cycles=500 >"$console" 2>&1
  status=$?
  [ $status -eq 2 ] || fail "exited with $status, expected 2"
  grep -qF "$want" "$console" || fail "no line '$want'"
  grep -q 'Brix_packet_bench_started' "$console" && fail "a design ran"
  grep -q '^krv-run: PASS' "$console" && fail "passed"
  [ -e "$work/brix/other.vvp" ] && fail "compiled into other.vvp"
done
[ -e "$dir/sim.vvp" ] && { case=stale_t_null; fail "the old sim.vvp is still there"; }

# The run's mark, in its log: its console may reach the file only at the end.
wait_running() {
  for _ in $(seq 600); do grep -q 'signal bench: running' "$dir/krv.log" 2>/dev/null && return 0; sleep 0.1; done
  fail "not running within 60 s"
}
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"
signal_design=("$root/hdl/signal/signal_tb.v" "$root/hdl/signal/krv.v")
# The second signal may come while vvp ends, after it, or while krv-run
# gives its verdict; krv-run as a shell starts it, in a process group of its own.
for i in $(seq 20); do
  case=double_INT_$i dir=$work/double_INT/$i console=$work/double_INT/$i.txt
  mkdir -p "$dir"
  krv_args "$sig_bench"
  (exec setsid "$run" "${args[@]}" -- "${signal_design[@]}") >"$console" 2>&1 &
  pid=$!
  wait_running
  kill -INT -- "-$pid"
  sleep "$(printf '0.%03d' $((1 + (i - 1) % 10)))"
  kill -INT -- "-$pid" 2>/dev/null
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "still running 30 s after the signals"; }
  wait "$pid"
  status=$?
  [ $status -eq 130 ] || fail "exited with $status, expected 130"
  one_verdict "krv-run: FAIL, interrupted by SIGINT"
  [ -z "$(vvp_in "$dir")" ] || fail "vvp outlived krv-run"
done

# vvp that finds no sim.vvp exits with 255: a vvp first on PATH removes it
# and hands on to the real one. krv-run starts it with the sanitizer runtime
# preloaded, under which a shell does not start (ThreadSanitizer's): env takes
# it out for the shell, and the real vvp gets it back.
case=vvp_255 dir=$work/vvp_255 console=$work/vvp_255/console.txt
mkdir -p "$dir/bin"
printf '#!/usr/bin/env -S -u LD_PRELOAD /bin/sh\nrm -f sim.vvp\nexec env LD_PRELOAD=%q %q "$@"\n' "$preload" \
  "$(command -v vvp)" >"$dir/bin/vvp"
chmod +x "$dir/bin/vvp"
krv_args "$sig_bench"
PATH="$dir/bin:$PATH" "$run" "${args[@]}" -- "${signal_design[@]}" -- +quick >"$console" 2>&1
status=$?
[ $status -eq 255 ] || fail "exited with $status, expected 255"
one_verdict "krv-run: FAIL, vvp status 255: sim.vvp: Unable to open input file."
echo "krv-run ends check: ok"
