#!/usr/bin/env bash
# A bench that changes the process's directory: krv_Main (run_end_bench.cpp,
# +chdir=sub) goes into the folder sub of the work folder at time 0, and the
# run, through krv-run on hdl/run_end, still passes. The record krv.end is
# named in full as the module loads (sim/icarus/IcarusRunRecord.cpp): it is
# written in the work folder, where krv-run looks for it, and not in sub.
#   chdir_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 hdl=$3 work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
case=chdir console=$work/console.txt
fail() {
  echo "FAIL [$case]: $*"
  echo "--- console"; cat "$console"
  exit 1
}

rm -rf "$work" && mkdir -p "$work/sub"
args=(--bench "$bench" --workdir "$work")
[ -n "$preload" ] && args+=(--preload "$preload")
timeout 60 "$run" "${args[@]}" -- "$hdl/run_end_tb.v" "$hdl/krv.v" -- +chdir=sub >"$console" 2>&1
status=$?
grep -qx 'KRV: run end bench: in the folder sub' "$console" || fail "the bench did not change its directory"
[ "$(tail -n 1 "$console")" = "krv-run: PASS" ] || fail "verdict '$(tail -n 1 "$console")', expected 'krv-run: PASS'"
[ $status -eq 0 ] || fail "exited with $status, expected 0"
grep -qx 'Quorbel run ended at simulation time 200000 (ticks) with status 0' "$work/krv.end" ||
  fail "no krv.end saying status 0 in the work folder: $(cat "$work/krv.end" 2>&1)"
[ ! -e "$work/sub/krv.end" ] || fail "krv.end written in the bench's folder: $(cat "$work/sub/krv.end")"
echo "chdir check: ok"
