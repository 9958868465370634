#!/usr/bin/env bash
# Runs the Brix bench in Icarus on the pass-through design with the edge
# cases where a run used to lose or garble its result and still pass:
#   tail     a 3x1 gray picture: packets of 920 bits, each ending inside the
#            word that begins the next; every packet collected prints exactly
#            as it was sent and rebuilds its picture; exit 0
#   last     two 4x1 packets in one burst, then no more input: the second,
#            whole at the finish, is printed there like the first; exit 0
#   depth4   a picture of bit depth 4: refused by name, nothing sent; exit 1
#   wide     S_DATA_IN of 64 bits: refused at the start; exit 1
#   nokey    no S_FRAME_PULSE_OUT entry: the collector names it; exit 1
#   brix_edge_check.sh <krv-run> <bench module> <source root> <work dir> [preload lib]
set -uo pipefail
run=$1 bench=$2 root=$3 work=$4 preload=${5:-}
# vvp itself is not leak-free at exit, and the bench keeps its objects to the end.
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
hdl="$root/hdl/brix"
rm -rf "$work" && mkdir -p "$work"

# le N BYTES: N as BYTES little-endian bytes, in printf escapes.
le() { local i; for ((i = 0; i < $2; i++)); do printf '\\x%02x' $(($1 >> 8 * i & 255)); done; }
# bmp FILE WIDTH BPP PIXELS: a gray-palette bitmap one row high; PIXELS are
# the escapes of the row's bytes.
bmp() {
  local file=$1 width=$2 bpp=$3 pixels=$4 palette="" i colours=$((1 << $3))
  local stride=$(((width * bpp + 31) / 32 * 4)) used=$(((width * bpp + 7) / 8))
  for ((i = 0; i < colours; i++)); do palette+=$(le $((i * 255 / (colours - 1) * 0x10101)) 4); done
  for ((i = used; i < stride; i++)); do pixels+='\x00'; done
  local offset=$((14 + 40 + 4 * colours))
  printf "BM$(le $((offset + stride)) 4)$(le 0 4)$(le $offset 4)$(le 40 4)$(le "$width" 4)$(le 1 4)$(le 1 2)$(le "$bpp" 2)$(le 0 4)$(le "$stride" 4)$(le 2835 4)$(le 2835 4)$(le "$colours" 4)$(le 0 4)$palette$pixels" >"$file"
}

# run_case NAME PICTURE TOP EXTRA [SED]: the bench in $work/NAME/run with
# picture PICTURE alone, top Verilog TOP, entry lines EXTRA added at the end
# (a later line replaces an earlier one of its key) and SED applied to the
# shared entry file; sets console, status, sent, collected.
run_case() {
  name=$1
  local picture=$2 top=$3 extra=$4 edit=${5:-}
  local dir="$work/$name/run" runtime="$work/$name/Runtime"
  mkdir -p "$dir" "$runtime"
  cp "$work/$picture" "$runtime/"
  { sed -e '/^STOP:/d' -e '/^STR: *TEST_IMAGE_FILE\.1 /d' -e '/^NUMBER: *TEST_IMAGE_TYPE\.1 /d' \
        -e "s|^\(STR: *TEST_IMAGE_FILE\.0 *\).*|\1../Runtime/$picture|" ${edit:+-e "$edit"} \
        "$root/Runtime/GenParameters.txt"
    printf '%b' "$extra"
    echo "STOP:"; } >"$runtime/GenParameters.txt"
  cp "$root/Runtime/Quorbel_Conf.txt" "$dir/"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  console="$dir/console.txt"
  timeout 120 "$run" "${args[@]}" -- "$hdl/brix_dut.v" "$top" "$hdl/krv.v" -- +cycles=2000 >"$console" 2>&1
  status=$?
  sent=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Sent \*\*\*$' "$console")
  collected=$(grep -c '^KRV: \*\*\* Packet #[0-9]* Collected \*\*\*$' "$console")
}
fail() { echo "FAIL [$name]: $*"; echo "--- console (last 40 lines)"; tail -n 40 "$console"; exit 1; }
errors() { grep -E 'KRV ERROR|Error \*\*\*|\*\*\*ERROR|ERROR - ' "$console"; }
# block N VERB: packet N's printed lines, from its heading to its time.
block() { sed -n "/^KRV: \*\*\* Packet #$1 $2 \*\*\*\$/,/^KRV: Time Is: /p" "$console" | sed '1d;$d'; }
same_As_Sent() {
  local n
  for ((n = 1; n <= collected; n++)); do
    [ -n "$(block $n Sent)" ] || fail "packet $n was not printed as sent"
    [ "$(block $n Collected)" = "$(block $n Sent)" ] ||
      fail "packet $n collected differs from the packet sent: $(diff <(block $n Sent) <(block $n Collected) | head -6)"
  done
}
end_Reached() { grep -qx 'Stop simulation at simulation time 20000' "$console" || fail "the run did not reach its end"; }

bmp "$work/gray_3x1.bmp" 3 8 "$(le 0x603010 3)"
bmp "$work/gray_4x1.bmp" 4 8 "$(le 0x90603010 4)"
bmp "$work/gray4_4x1.bmp" 4 4 "$(le 0x3C81 2)"

run_case tail gray_3x1.bmp "$hdl/brix_tb.v" ""
[ $status -eq 0 ] || fail "vvp exited with $status"
errors && fail "errors with packets that end inside a word"
end_Reached
[ "$collected" -ge 10 ] || fail "$sent packets sent, $collected collected"
same_As_Sent
for ((n = 0; n < collected; n++)); do
  cmp -s "$work/tail/run/FullInterlaced$n.bmp" "$work/gray_3x1.bmp" || fail "picture of packet $((n + 1)) differs"
done

# 928 bits a packet (two palettes), 29 words: one burst of 58 words, then none.
run_case last gray_4x1.bmp "$hdl/brix_tb.v" \
  'GC: TWO_PACKETS 8 58\nGC: NO_WORDS 8 0\nGQUANTITY: G_DATA_EN 8 "TWO_PACKETS,NO_WORDS" "1,1000000"\n'
[ $status -eq 0 ] || fail "vvp exited with $status"
errors && fail "errors with a last packet that came out whole"
end_Reached
[ "$sent" -eq 2 ] && [ "$collected" -eq 2 ] || fail "$sent packets sent, $collected collected, expected 2 and 2"
same_As_Sent
sed -n '/^KRV: \*\*\* Packet #2 Collected \*\*\*$/,/^KRV: Time Is: /p' "$console" | grep -qx 'KRV: Time Is: 20000' ||
  fail "packet 2 was not printed at the finish"
cmp -s "$work/last/run/FullInterlaced1.bmp" "$work/gray_4x1.bmp" || fail "the last packet's picture differs"

run_case depth4 gray4_4x1.bmp "$hdl/brix_tb.v" ""
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1"
grep -qx 'KRV: \*\*\* KRV ERROR: Brix test picture ../Runtime/gray4_4x1.bmp is refused: its bit depth 4 is not 8, 16, 24 or 32 on Time: 35' \
  "$console" || fail "the picture of bit depth 4 was not refused"
[ "$sent" -eq 0 ] || fail "$sent packets sent"

# The same top with data words of 64 bits.
sed -e 's/reg  \[31:0\] data_in /reg  [63:0] data_in /' -e 's/wire \[31:0\] data_out;/wire [63:0] data_out;/' \
  -e 's/brix_dut #(.WIDTH(32)/brix_dut #(.WIDTH(64)/' "$hdl/brix_tb.v" >"$work/brix_tb_64.v"
grep -q 'reg  \[63:0\] data_in ' "$work/brix_tb_64.v" && grep -q 'WIDTH(64)' "$work/brix_tb_64.v" ||
  { name=wide; console=/dev/null; fail "could not make the 64-bit top"; }
run_case wide gray_4x1.bmp "$work/brix_tb_64.v" ""
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1"
grep -qx 'KRV: \*\*\* KRV ERROR: BrixPacketDriver::Init - S_DATA_IN is 64 bits wide: the bench drives words of at most 32 bits, nothing is started on Time: 0' \
  "$console" || fail "the 64-bit data input was not refused"
[ "$sent" -eq 0 ] || fail "$sent packets sent"

run_case nokey gray_4x1.bmp "$hdl/brix_tb.v" "" '/^SIG: *S_FRAME_PULSE_OUT /d'
[ $status -eq 1 ] || fail "vvp exited with $status, expected 1"
grep -qx 'KRV: \*\*\* KRV ERROR: BrixPacketCol::Init - required entry S_FRAME_PULSE_OUT was not found: nothing is started on Time: 0' \
  "$console" || fail "the missing key was not named"

grep -qiE 'AddressSanitizer|ThreadSanitizer|runtime error' "$work"/*/run/console.txt && fail "sanitizer report"
echo "brix edge check: word tails, last packet, bit depth 4, 64-bit data, missing key: ok"
