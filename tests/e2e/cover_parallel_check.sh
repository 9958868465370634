#!/usr/bin/env bash
# The README's seed regression on Icarus: 8 seeds of the seed bench on the
# counter design, started at once with xargs -P, each in its own directory
# with its own Quorbel_Conf.txt, all on one coverage directory. Then checks
# that the snapshot list names every run, once, and that a report run finds
# the sum of every run's hits in the database.
#   cover_parallel_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
# Absolute: the runs start from the work directory.
run=$(realpath -m "$1") bench=$(realpath -m "$2") hdl=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
seeds=8

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
krv_run=$run
if [ -n "$preload" ]; then
  # The runs call krv-run by one name; this one adds the sanitizer runtime.
  krv_run=$work/krv-run-preload
  printf '#!/usr/bin/env bash\nexec %q --preload %q "$@"\n' "$run" "$preload" >"$krv_run"
  chmod +x "$krv_run"
fi
design="$hdl/counter.v $hdl/counter_tb.v $hdl/krv.v"

# The README's lines, with this build's paths.
seed_run() {
  mkdir -p run/seeds/$1
  printf 'seed_Type = user_Seed\nseed_Value = %s\n' "$1" >run/seeds/$1/Quorbel_Conf.txt
  "$krv_run" --bench "$bench" --workdir run/seeds/$1 -- $design >run/seeds/$1/console.txt 2>&1
}
export -f seed_run
export krv_run bench design
# The bench's barrier: every run opens the database before any run ends.
export KRV_SEED_BARRIER=$work/run/arrived:$seeds
seq 1 $seeds | xargs -P $seeds -I{} bash -c 'seed_run {}'
status=$?

fail() {
  echo "FAIL: $*"
  for f in run/seeds/*/console.txt; do echo "--- $f"; cat "$f"; done
  echo "--- run/seeds/cover/krv_Cover_Work"; ls -l run/seeds/cover/krv_Cover_Work
  exit 1
}

[ $status -eq 0 ] || fail "xargs exited with $status: a run failed"
for s in $(seq 1 $seeds); do
  console=run/seeds/$s/console.txt
  grep -qx 'Stop simulation at simulation time 1000' "$console" || fail "seed $s did not run to its end"
  grep -qi 'error\|warning\|seed barrier' "$console" && fail "seed $s reported a problem"
  grep -q "Use seed:$s at time" run/seeds/$s/krv.log || fail "seed $s did not take its seed"
done

db=run/seeds/cover/krv_Cover_Work
[ -f $db/krv.dgn ] || fail "no index in the shared coverage directory"
mapfile -t listed < <(grep -v '^[[:space:]]*$' $db/snapshot)
[ ${#listed[@]} -eq $seeds ] || fail "the snapshot list names ${#listed[@]} runs, not $seeds"
[ "$(printf '%s\n' "${listed[@]}" | sort -u | wc -l)" -eq $seeds ] || fail "a run is listed twice"
# Every pool holds the seed of its run at offset 4: the list names each seed's run.
pool_seeds=$(for p in "${listed[@]}"; do od -An -tu4 -j4 -N4 "$db/$p" | tr -d ' '; done | sort -n | tr '\n' ' ')
[ "$pool_seeds" == "$(seq -s ' ' 1 $seeds) " ] || fail "the listed pools hold the seeds $pool_seeds"
[ "$(ls $db | grep -c '^Test')" -eq $seeds ] || fail "pools besides the listed ones: $(ls $db)"

# A run that adds nothing prints what the database holds. Seed s counts the
# values 1 to s once each (the reset's 0 follows x, which reads as 0: no
# change), so value v is counted by the seeds v and above.
mkdir -p run/seeds/report
"$krv_run" --bench "$bench" --workdir run/seeds/report -- $design -- +cover_report >run/seeds/report/console.txt 2>&1 ||
  fail "the report run exited with $?"
expected=$(
  for v in $(seq 0 15); do
    n=$((v >= 1 && v <= seeds ? seeds + 1 - v : 0))
    echo "KRV: count $v: $n"
  done
  echo "KRV: count covered $seeds, hits $((seeds * (seeds + 1) / 2))"
)
actual=$(grep '^KRV: count ' run/seeds/report/console.txt)
[ "$actual" == "$expected" ] || fail "the database holds other counts:
$(diff <(echo "$expected") <(echo "$actual"))"
# A coverage lock that cannot be had: the run says that its coverage is not
# saved, lists nothing and fails.
listed_Before=$(grep -cv '^[[:space:]]*$' $db/snapshot)
rm -f $db/krv.lock && mkdir $db/krv.lock
mkdir -p run/seeds/nolock
printf 'seed_Type = user_Seed\nseed_Value = 3\n' >run/seeds/nolock/Quorbel_Conf.txt
"$krv_run" --bench "$bench" --workdir run/seeds/nolock -- $design >run/seeds/nolock/console.txt 2>&1
nolock=$?
[ $nolock -eq 1 ] || fail "the run without the coverage lock exited with $nolock, not 1"
grep -q "Error \*\*\*: can't open the coverage lock .*; the coverage database of this run is not saved" \
  run/seeds/nolock/console.txt || fail "the run without the coverage lock did not say so"
[ "$(grep -cv '^[[:space:]]*$' $db/snapshot)" -eq "$listed_Before" ] || fail "the run without the lock was listed"
echo "cover parallel check: ok"
