#!/usr/bin/env bash
# krv-run ends with exactly one verdict line on Icarus when SIGTERM comes
# while it runs its own helper commands, and at any moment of a run:
#   held_<cmd>  SIGTERM to krv-run's process group while one of its helpers
#               (mkdir, flock, rm) runs, held there by a stand-in
#               first on PATH: the signal ends the helper too, and krv-run
#               ends with "krv-run: FAIL, interrupted by SIGTERM", status 143
#   random_<i>  30 runs of a design that runs until a signal, SIGTERM to the
#               process group 100 to 300 ms after the start (a fixed seed),
#               once krv-run's traps are set: status 143, one verdict line
#   krv_run_verdict_once_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") root=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL [$case]: $*"; echo "--- console"; cat "$console"; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"

design=("$root/hdl/verdict/verdict_tb.v" "$root/hdl/lookup/krv.v")
rm -rf "$work" && mkdir -p "$work/bin"
# Stand-ins: the one named by $KRV_HOLD, at its first call, notes it and waits.
for cmd in mkdir flock rm; do
  real=$(command -v "$cmd") || { echo "no $cmd"; exit 1; }
  printf '#!/bin/sh\nif [ "$KRV_HOLD" = %s ] && %q "$KRV_HELD" 2>/dev/null; then sleep 60; fi\nexec %q "$@"\n' \
    "$cmd" "$(command -v mkdir)" "$real" >"$work/bin/$cmd"
  chmod +x "$work/bin/$cmd"
done

# start <case> [env...]: krv-run in a process group of its own; sets pid.
start() {
  case=$1 dir=$work/$1 console=$work/$1.txt
  shift
  mkdir -p "$dir" && printf 'START:\nSTOP:\n' >"$dir/entries.txt"
  local args=(--bench "$bench" --workdir "$dir" --define LONG)
  [ -n "$preload" ] && args+=(--preload "$preload")
  (exec env "$@" setsid "$run" "${args[@]}" -- "${design[@]}") >"$console" 2>&1 &
  pid=$!
}
# ends_once: krv-run ends within 30 s of the signal, with status 143 and
# the one verdict line, and no vvp of it is left.
ends_once() {
  ended_within "$pid" 30
  [ $status -eq 143 ] || fail "exited with $status, expected 143"
  [ "$(grep -c '^krv-run: ' "$console")" -eq 1 ] || fail "not one verdict line"
  [ "$(tail -n 1 "$console")" = "krv-run: FAIL, interrupted by SIGTERM" ] || fail "verdict '$(tail -n 1 "$console")'"
  [ -z "$(vvp_in "$dir")" ] || fail "vvp outlived krv-run"
}

for cmd in mkdir flock rm; do
  start "held_$cmd" PATH="$work/bin:$PATH" KRV_HOLD="$cmd" KRV_HELD="$work/held_$cmd.held"
  for _ in $(seq 300); do [ -e "$work/held_$cmd.held" ] && break; sleep 0.1; done
  [ -e "$work/held_$cmd.held" ] || fail "$cmd not called within 30 s"
  kill -TERM -- "-$pid"
  ends_once
done

# bash notes a trapped signal in SigCgt: SIGTERM (15) is bit 14.
trapped() {
  local key mask
  while read -r key mask; do [ "$key" = SigCgt: ] && (((0x$mask >> 14) & 1)) && return 0; done <"/proc/$1/status"
  return 1
} 2>/dev/null
RANDOM=4242
for i in $(seq 30); do
  delay=$((100 + RANDOM % 201)) started=$EPOCHREALTIME
  start "random_$i"
  until trapped "$pid"; do kill -0 "$pid" 2>/dev/null || fail "ended before its traps were set"; done
  now=$EPOCHREALTIME
  left=$((delay * 1000 - (${now//[.,]/} - ${started//[.,]/})))
  [ $left -le 0 ] || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
  kill -TERM -- "-$pid"
  ends_once
done
echo "krv-run verdict once check: ok"
