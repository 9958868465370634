#!/usr/bin/env bash
# The number of build jobs comes from KRV_JOBS, by default the machine's cores:
# the shared helper's values, and every script that builds refusing a bad
# value before it starts anything.
#   jobs_check.sh <source root>
set -uo pipefail
root=$1
fail() { echo "FAIL: $*"; exit 1; }

jobs_of() { env ${1:+KRV_JOBS=$1} bash -c '. "$0/scripts/krv-jobs" && echo "$krv_jobs"' "$root" 2>&1; }
[ "$(env -u KRV_JOBS bash -c '. "$0/scripts/krv-jobs" && echo "$krv_jobs"' "$root")" = "$(nproc)" ] ||
  fail "without KRV_JOBS the jobs are not the machine's cores"
[ "$(jobs_of 3)" = 3 ] || fail "KRV_JOBS=3 gives $(jobs_of 3)"
for bad in 0 -2 abc 4x 12345; do
  out=$(KRV_JOBS=$bad bash -c '. "$0/scripts/krv-jobs"; echo reached' "$root" 2>&1)
  status=$?
  [ $status -eq 2 ] || fail "KRV_JOBS='$bad' ends with $status, expected 2"
  grep -q "KRV_JOBS must be a whole number of jobs from 1 to 9999, not '$bad'" <<<"$out" || fail "no message for '$bad': $out"
done

for script in scripts/run-example scripts/run-brix scripts/test scripts/fuzz-framework \
              benchmarks/brix_overhead benchmarks/brix_save_rate benchmarks/handover \
              benchmarks/icarus_instructions benchmarks/icarus_memory benchmarks/icarus_overhead; do
  out=$(KRV_JOBS=many timeout 20 "$root/$script" 2>&1)
  status=$?
  [ $status -eq 2 ] || fail "$script with KRV_JOBS=many ends with $status, expected 2: $out"
  grep -qx "$(basename "$script"): KRV_JOBS must be a whole number of jobs from 1 to 9999, not 'many'" <<<"$out" ||
    fail "$script does not read KRV_JOBS: $out"
done
echo "jobs check: ok"
