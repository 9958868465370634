#!/usr/bin/env bash
# Keeps docs/guide.md true: installs this build into a prefix, takes the
# guide's code blocks out of it (extract_guide.py), and, as a user outside the
# tree would, builds them against the installed package and runs them on
# Icarus.
#   - first/: the worked example: its shell blocks build it (find_package;
#     with no build type, so the bench must still be built with -O2),
#     run it on the good design (pass), again by vvp alone, and on the broken
#     one (fail), and the lines the guide shows for each run must be in their
#     output; then its seed regression.
#   - snippets/: every other example is a whole bench; each builds, and each
#     marked "run" runs on the guide's design and must pass ("fails": fail),
#     with the plusargs of its NAME.plusargs block if it has one; one marked
#     "fault" must also fail on the broken design, showing NAME.fault-expected.
#   - the entry file block holds one line of every keyword, and the reader
#     (the entries snippet) accepts all of them.
#   - the totals of a regression: seeds 1 to 3 of the coverage regression
#     bench on one folder, then the guide's totals run on it, which must print
#     the lines the guide shows and, for every count, the sum of the counts
#     that each seed alone, on a folder of its own, leaves.
#   guide_check.sh <source root> <build dir> <work dir> [preload lib]
set -uo pipefail
root=$1 build=$2 work=$3 preload=${4:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; [ -n "${show:-}" ] && { echo "--- $show"; tail -n 60 "$show"; }; exit 1; }
jobs=${KRV_JOBS:-2}

rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix src=$work/src
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 || { show=$work/install.txt; fail "cmake --install"; }
python3 "$root/tests/guide/extract_guide.py" "$root/docs/guide.md" "$src" "$root" || fail "extracting the guide's blocks"

# The user's shell: krv-run from the prefix (with the sanitizer runtime when
# this build has one), QUORBEL naming the prefix.
mkdir -p "$work/bin"
if [ -n "$preload" ]; then
  printf '#!/bin/sh\nexec "%s" --preload "%s" "$@"\n' "$prefix/bin/krv-run" "$preload" >"$work/bin/krv-run"
  chmod +x "$work/bin/krv-run"
  # The guide's own vvp command needs the runtime too. krv-run also finds
  # this one, with the runtime already preloaded, and a shell does not start
  # under ThreadSanitizer's: env takes it out for the shell.
  printf '#!/usr/bin/env -S -u LD_PRELOAD /bin/sh\nexec env LD_PRELOAD="%s" "%s" "$@"\n' "$preload" \
    "$(command -v vvp)" >"$work/bin/vvp"
  chmod +x "$work/bin/vvp"
else
  ln -s "$prefix/bin/krv-run" "$work/bin/krv-run"
fi
export PATH="$work/bin:$PATH" QUORBEL=$prefix CMAKE_BUILD_PARALLEL_LEVEL=$jobs

# has_lines <output> <expected lines file> <what>: every line of the file is a line of the output.
has_lines() {
  show=$1
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" "$1" || fail "$3: no line '$line'"
  done <"$2"
  show=
}

# step <dir> <script> <expected status> [expected lines file]
step() {
  local dir=$1 script=$2 want=$3 expect=${4:-} out="$work/$(basename "$2" .sh).out"
  (cd "$dir" && bash -e "$script") >"$out" 2>&1
  local status=$?
  show=$out
  [ $status -eq "$want" ] || fail "$script ended with $status, expected $want"
  [ -z "$expect" ] || has_lines "$out" "$expect" "$script"
  show=
}

# The worked example, from its empty folder.
first=$src/first
step "$first" "$first/build.sh" 0
# Built as the guide shows it, with no build type: the bench is optimised all the same.
grep -q '^CXX_FLAGS = .* -O2 ' "$first/build/CMakeFiles/plus1_bench.dir/flags.make" ||
  fail "the guide's bench is built without -O2: $(grep '^CXX_FLAGS' "$first/build/CMakeFiles/plus1_bench.dir/flags.make")"
step "$first" "$first/pass.sh" 0 "$first/pass.expected"
# Run again by vvp alone, on the sim.vvp that pass.sh compiled.
step "$first" "$first/rerun.sh" 0 "$first/rerun.expected"
step "$first" "$first/fail.sh" 1 "$first/fail.expected"
# A design that drives x where a 0 belongs (bit 8 of a word below 256): the
# 2-state compare alone passes it, the worked example's x-mask check fails it.
xdir=$work/x-design
mkdir -p "$xdir"
sed "s/out_data  <= in_data + 9'd1;/out_data  <= {in_data == 8'hff ? 1'b1 : 1'bx, in_data + 8'd1};/" \
  "$first/plus1.v" >"$xdir/plus1.v"
grep -qF "1'bx" "$xdir/plus1.v" || fail "no x variant of plus1.v made"
(cd "$first" && krv-run --bench build/plus1_bench.vpi --workdir "$xdir/run" \
  -- "$xdir/plus1.v" plus1_tb.v "$QUORBEL/share/quorbel/krv.v") >"$work/x-design.out" 2>&1
status=$?
show=$work/x-design.out
[ $status -eq 1 ] || fail "the x design ended with $status, expected 1"
grep -qE '^krv-run: FAIL, vvp status 1: out_data has x bits: X[01]{8}$' "$work/x-design.out" ||
  fail "the x design was not failed for its x bits"
show=
# The seed regression of section 8, on the worked example: every seed passes.
step "$first" "$first/seeds.sh" 0
[ "$(grep -c 'words checked' "$work/seeds.out")" = 8 ] || { show=$work/seeds.out; fail "not every seed ran"; }

# Every keyword of the entry file has its line.
for k in SIG SIG_ARR GC GR GS GRANGE GRANGEO GPERCENT GQUANTITY GCD GRD GRLD GSD GSEQD GFP GENERATOR NUMBER BOOL STR \
         DOUBLE BIT_VEC STR_LIST INT_LIST EXT_ENUM_LIST TIME_OR_FREQ MAKE_CLK KRV_EVENT KRV_COVERAGE INCLUDE START STOP; do
  grep -q "^$k:" "$src"/snippets/*.txt || fail "the guide's entry file has no $k: line"
done

# The snippets: one bench module each.
snippets=$src/snippets
cat >"$snippets/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(guide_snippets LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Quorbel REQUIRED)
if(NOT EXISTS "${QUORBEL_KRV_RUN}" OR NOT EXISTS "${QUORBEL_STUB_V}")
  message(FATAL_ERROR "the package names no krv-run or krv.v: '${QUORBEL_KRV_RUN}' '${QUORBEL_STUB_V}'")
endif()
file(GLOB benches ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
foreach(bench ${benches})
  get_filename_component(name ${bench} NAME_WE)
  krv_add_bench(${name} ${bench})
  target_compile_options(${name} PRIVATE -Werror)
endforeach()
CMAKE
(cmake -S "$snippets" -B "$snippets/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
 cmake --build "$snippets/build") >"$work/snippets-build.txt" 2>&1 || { show=$work/snippets-build.txt; fail "the snippets do not build"; }

design=("$root/hdl/guide/plus1.v" "$root/hdl/guide/plus1_tb.v" "$prefix/share/quorbel/krv.v")
# run_snippet <name> <dir> <expected status> <expected lines file> [krv-run options]; plusargs from the caller.
run_snippet() {
  local name=$1 dir=$2 want=$3 expect=$4
  shift 4
  krv-run --bench "$snippets/build/$name.vpi" --workdir "$dir" "$@" -- "${design[@]}" -- "${plusargs[@]}" \
    >"$dir/console.txt" 2>&1
  local status=$?
  show=$dir/console.txt
  [ $status -eq "$want" ] || fail "snippet $name in $dir ended with $status, expected $want"
  [ -f "$expect" ] && while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" "$dir/console.txt" || fail "snippet $name in $dir: no line '$line'"
  done <"$expect"
  grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' "$dir/console.txt" && fail "sanitizer report in $name"
  show=
}
ran=0
while IFS=$'\t' read -r path flags; do
  case "$path" in snippets/*.cpp) ;; *) continue ;; esac
  flags=" ${flags//$'\t'/ } "  # the manifest separates flags by tabs
  [[ $flags == *" run "* ]] || continue
  name=$(basename "$path" .cpp) dir=$work/run/$(basename "$path" .cpp)
  mkdir -p "$dir" && cp "$snippets"/*.txt "$dir"/ 2>/dev/null
  want=0
  [[ $flags == *" fails "* ]] && want=1
  plusargs=()
  [ -f "$snippets/$name.plusargs" ] && read -ra plusargs <"$snippets/$name.plusargs"
  run_snippet "$name" "$dir" "$want" "$snippets/$name.expected"
  # "fault": on the broken design the bench must catch the fault and fail.
  if [[ $flags == *" fault "* ]]; then
    mkdir -p "$dir-fault" && cp "$snippets"/*.txt "$dir-fault"/ 2>/dev/null
    run_snippet "$name" "$dir-fault" 1 "$snippets/$name.fault-expected" --define PLUS1_FAULT
  fi
  ran=$((ran + 1))
done <"$src/manifest.txt"
[ $ran -gt 0 ] || fail "no snippet ran"

# The totals of a regression. Seeds 1 to 3 at once on one folder, each in its
# own directory beside the others (seeds/<seed>, the folder seeds/cover), as
# the guide runs them; and each seed alone on a folder of its own, read by a
# totals run there.
totals=$work/totals
mkdir -p "$totals" && ln -s "$snippets/build" "$totals/build" && cp "$first/plus1.v" "$first/plus1_tb.v" "$totals"/
# cover_run <dir> <seed> [plusargs]: the regression bench in <dir>; seed - for none.
cover_run() {
  local dir=$1 seed=$2
  shift 2
  mkdir -p "$dir"
  [ "$seed" == - ] || printf 'seed_Type = user_Seed\nseed_Value = %s\n' "$seed" >"$dir/Quorbel_Conf.txt"
  krv-run --bench "$snippets/build/cover_seeds.vpi" --workdir "$dir" -- "${design[@]}" -- "$@" >"$dir/console.txt" 2>&1 ||
    { show=$dir/console.txt; fail "the coverage regression's run in $dir failed"; }
}
pids=()
for seed in 1 2 3; do
  cover_run "$totals/seeds/$seed" $seed &
  pids+=($!)
  { cover_run "$totals/alone/$seed/run" $seed && cover_run "$totals/alone/$seed/totals" - +totals; } &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || exit 1; done
step "$totals" "$snippets/cover_totals.sh" 0
# Each count a totals run prints, "<cover> <value...> <count>", and its hits, "<cover> hits <n>".
counts() {
  sed -nE -e 's/^KRV: ((in_high|handshake)( [0-9]+)+): ([0-9]+)$/\1 \4/p' \
    -e 's/^KRV: (in_high|handshake): ([0-9]+) hits, .*/\1 hits \2/p' "$@"
}
sums=$(counts "$totals"/alone/*/totals/console.txt |
  awk '{n = $NF; $NF = ""; sum[$0] += n} END {for (k in sum) print k sum[k]}' | sort)
printed=$(counts "$work/cover_totals.out" | sort)
show=$work/cover_totals.out
[ "$(wc -l <<<"$printed")" -eq 18 ] || fail "the totals run printed $(wc -l <<<"$printed") counts, not 18"
[ "$printed" == "$sums" ] || fail "the totals are not the sums of the seeds' counts:
$(diff <(echo "$sums") <(echo "$printed"))"
# Each printed hits figure is the sum of its cover's counts.
for out in "$work/cover_totals.out" "$totals"/alone/*/totals/console.txt; do
  counts "$out" | awk '$2 == "hits" {hits[$1] = $3; next} {sum[$1] += $NF}
    END {for (c in hits) if (hits[c] != sum[c]) {print c " hits " hits[c] ", counts " sum[c]; bad = 1}; exit bad}' ||
    { show=$out; fail "a hits figure is not the sum of its counts"; }
done
# A seed alone samples the 200 falling edges of its run, once each cover.
for seed in 1 2 3; do
  out=$totals/alone/$seed/totals/console.txt
  [ "$(counts "$out" | grep -c ' hits 200$')" -eq 2 ] || { show=$out; fail "seed $seed alone: not 200 hits a cover"; }
done
has_lines "$work/cover_totals.out" "$snippets/cover_totals.expected" "cover_totals.sh"
echo "guide check: the worked example passes and fails as shown, $ran snippets ran, the totals are the sums"
