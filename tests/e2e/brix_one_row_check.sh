#!/usr/bin/env bash
# Runs the Brix bench in Icarus on the pass-through design with test pictures
# one row high (an RGB and a gray one, used in turn), every packet carrying
# both interlaced fields: the odd field of such a picture has no rows. The
# run must end without an error, every word compared good, and each rebuilt
# picture equal to its test picture byte for byte; the empty odd fields are
# reported as not written and leave no file.
#   brix_one_row_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
# vvp itself is not leak-free at exit, and the bench keeps its objects to the end.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

hdl="$root/hdl/brix" dut="$root/hdl/brix/brix_dut.v"
# The bench reads ../Runtime/GenParameters.txt and the pictures it names from
# its run directory: here a Runtime of its own with the one-row pictures.
rm -rf "$work" && mkdir -p "$work/run" "$work/Runtime"
runtime="$work/Runtime"

# le N BYTES: N as BYTES little-endian bytes, in printf escapes.
le() { local i; for ((i = 0; i < $2; i++)); do printf '\\x%02x' $(($1 >> 8 * i & 255)); done; }
# bmp FILE WIDTH BPP COLOURS PIXELS: an uncompressed bitmap one row high;
# PIXELS are the escapes of the row (blue, green, red per pixel at 24 bits,
# one index per pixel at 8 bits, whose palette is the gray ramp).
bmp() {
  local file=$1 width=$2 bpp=$3 colours=$4 pixels=$5 palette="" i
  local stride=$(((width * bpp + 31) / 32 * 4)) used=$((width * bpp / 8))
  for ((i = 0; i < colours; i++)); do palette+=$(le $((i * 0x10101)) 4); done
  for ((i = used; i < stride; i++)); do pixels+='\x00'; done
  local offset=$((14 + 40 + 4 * colours))
  printf "BM$(le $((offset + stride)) 4)$(le 0 4)$(le $offset 4)$(le 40 4)$(le "$width" 4)$(le 1 4)$(le 1 2)$(le "$bpp" 2)$(le 0 4)$(le "$stride" 4)$(le 2835 4)$(le 2835 4)$(le "$colours" 4)$(le 0 4)$palette$pixels" >"$file"
}
rgb="" gray=""
for ((x = 0; x < 8; x++)); do rgb+=$(le $(((x * 30 + 5) | (200 - x * 20) << 8 | (x * x + 1) << 16)) 3); done
for ((x = 0; x < 12; x++)); do gray+=$(le $((x * 21 + 3)) 1); done
bmp "$runtime/row_rgb_8x1.bmp" 8 24 0 "$rgb"
bmp "$runtime/row_gray_12x1.bmp" 12 8 256 "$gray"
sed -e 's|^\(STR: *TEST_IMAGE_FILE\.0 *\).*|\1../Runtime/row_rgb_8x1.bmp|' \
    -e 's|^\(STR: *TEST_IMAGE_FILE\.1 *\).*|\1../Runtime/row_gray_12x1.bmp|' \
    "$root/Runtime/GenParameters.txt" >"$runtime/GenParameters.txt"
cp "$root/Runtime/Quorbel_Conf.txt" "$work/run/"

dir="$work/run" console="$work/run/console.txt"
args=(--bench "$bench" --workdir "$dir")
[ -n "$preload" ] && args+=(--preload "$preload")
"$run" "${args[@]}" -- "$dut" "$hdl/brix_tb.v" "$hdl/krv.v" -- +cycles=2000 >"$console" 2>&1
status=$?
fail() { echo "FAIL: $*"; echo "--- console (last 60 lines)"; tail -n 60 "$console"; exit 1; }

[ $status -eq 0 ] || fail "vvp exited with $status"
for picture in row_rgb_8x1 row_gray_12x1; do
  grep -q "^STR: *TEST_IMAGE_FILE\.[01] *../Runtime/$picture.bmp$" "$runtime/GenParameters.txt" || fail "entry file names no $picture"
done
grep -qx 'KRV: Brix_packet_bench_started, On Time:0' "$console" || fail "start line missing"
grep -E -m5 'KRV ERROR|Error \*\*\*|\*\*\*ERROR|ERROR - |stop simulation from Quorbel' "$console" &&
  fail "errors with one-row pictures"
sent=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Sent \*\*\*$' "$console")
collected=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Collected \*\*\*$' "$console")
good=$(grep -c 'BrixPacketCol::PacketOutThread - Compare OK, Sample #' "$console")
[ "$collected" -ge 4 ] || fail "$sent packets sent, $collected collected"
[ "$good" -ge 100 ] || fail "only $good words compared"

# Packets use the pictures in turn: every collected one is rebuilt exactly.
for ((n = 0; n < collected; n++)); do
  want="$runtime/row_rgb_8x1.bmp"
  [ $((n % 2)) = 1 ] && want="$runtime/row_gray_12x1.bmp"
  [ -s "$dir/EvenImage$n.bmp" ] || fail "EvenImage$n.bmp not written"
  cmp -s "$dir/FullInterlaced$n.bmp" "$want" || fail "picture of packet $((n + 1)) differs from $(basename "$want")"
done
# The odd field of a one-row picture has no rows: no file, one line each.
ls "$dir"/OddImage*.bmp >/dev/null 2>&1 && fail "an empty odd field was written"
skipped=$(grep -c '^KRV: WARNING - Save Image - File:OddImage.bmp is not written: a picture of \(8\|12\)x0 pixels has nothing to write, on time-[0-9]*$' "$console")
[ "$skipped" -eq "$collected" ] || fail "$skipped empty odd fields reported for $collected packets"
grep -qx 'Stop simulation at simulation time 20000' "$console" || fail "the run did not reach its end"
echo "brix bench, one-row pictures: $sent packets sent, $collected collected and rebuilt, $good words compared: ok"
