#!/usr/bin/env bash
# A seed regression whose hits pass 65,535 in a bin, on Icarus: two seeds of
# the seed bench run at once on one coverage directory, each adding 40,000
# hits to value 15 (+cover_add), then a third adds one more to the sum. The
# run that adds the two up at its end, and the third in its own counting,
# each say once that the bin's count stops at 65535, and every run passes.
# A report run then finds 65535 in the bin and the hits exact.
#   cover_stop_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") hdl=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
krv_run=$run
if [ -n "$preload" ]; then
  krv_run=$work/krv-run-preload
  printf '#!/usr/bin/env bash\nexec %q --preload %q "$@"\n' "$run" "$preload" >"$krv_run"
  chmod +x "$krv_run"
fi
design="$hdl/counter.v $hdl/counter_tb.v $hdl/krv.v"

seed_run() {
  mkdir -p run/seeds/$1
  printf 'seed_Type = user_Seed\nseed_Value = %s\n' "$1" >run/seeds/$1/Quorbel_Conf.txt
  "$krv_run" --bench "$bench" --workdir run/seeds/$1 -- $design -- "+cover_add=$2" >run/seeds/$1/console.txt 2>&1
}
export -f seed_run
export krv_run bench design

fail() {
  echo "FAIL: $*"
  for f in run/seeds/*/console.txt; do echo "--- $f"; cat "$f"; done
  exit 1
}

in_Sum="KRV: Note: cover count: the count of value 15 has reached 65535, as this run's hits were added to the coverage database, and stops there: a bin counts no higher, and its hits beyond 65535 are not counted"
own="KRV: Note: cover count: the count of value 15 has reached 65535 and stops there: a bin counts no higher, and its hits beyond 65535 are not counted"
rest="KRV: cover_Percent and cover_Efficiency of the cover are unaffected; other bins of this cover that reach 65535 are not noted again in this run"

# Both hold the database open before either ends: the second to end adds the first's hits.
export KRV_SEED_BARRIER=$work/run/arrived:2
printf '1\n2\n' | xargs -P 2 -I{} bash -c 'seed_run {} 40000'
status=$?
unset KRV_SEED_BARRIER
seed_run 3 1 || fail "seed 3 exited with $?"

[ $status -eq 0 ] || fail "xargs exited with $status: a run failed"
for s in 1 2 3; do
  console=run/seeds/$s/console.txt
  grep -qx 'krv-run: PASS' "$console" || fail "seed $s did not pass"
  grep -qi 'error\|warning\|seed barrier' "$console" && fail "seed $s reported a problem"
  [ "$(grep -c '^KRV: Note:' "$console")" -le 1 ] || fail "seed $s noted more than once"
done
noted=$(grep -lxF "$in_Sum" run/seeds/1/console.txt run/seeds/2/console.txt | wc -l)
[ "$noted" -eq 1 ] || fail "$noted of the two runs that ended together noted the count that stops in the sum, not 1"
grep -qxF "$rest" run/seeds/1/console.txt run/seeds/2/console.txt || fail "the note's second line is missing"
grep -qxF "$own" run/seeds/3/console.txt || fail "seed 3 did not note the count that stops in its own counting"

mkdir -p run/seeds/report
"$krv_run" --bench "$bench" --workdir run/seeds/report -- $design -- +cover_report >run/seeds/report/console.txt 2>&1 ||
  fail "the report run exited with $?"
grep -qx 'KRV: count 15: 65535' run/seeds/report/console.txt || fail "value 15 does not hold 65535"
# Values 1 to s once each for seed s, and 80,001 hits of value 15.
grep -qx 'KRV: count covered 4, hits 80007' run/seeds/report/console.txt || fail "the hits are not exact"
echo "cover stop check: ok"
