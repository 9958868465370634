#!/usr/bin/env bash
# The layer check: on a small tree it fails on an upward include, passes once
# that include is a listed seam, and counts a published header in the folder
# of its code. Then the real tree passes it.
#   layers_check.sh <source root>
set -uo pipefail
root=$1
check="$root/scripts/check-layers"
fail() { echo "FAIL: $*"; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/krv_Dev/cpp/{base,util,kernel} "$tree"/krv_Product/include "$tree"/scripts
printf '#include "KrvLow.h"\n#include "KrvUtil.h"\n' >"$tree/krv_Dev/cpp/kernel/KrvTop.cpp"
printf '// low\n' >"$tree/krv_Dev/cpp/base/KrvLow.h"
printf '#include "KrvTop.h"\n' >"$tree/krv_Dev/cpp/base/KrvLow.cpp"
printf '// top\n' >"$tree/krv_Product/include/KrvTop.h"
printf '#include "KrvLow.h"\n' >"$tree/krv_Dev/cpp/util/KrvUtil.cpp"
printf '// util\n' >"$tree/krv_Product/include/KrvUtil.h"
: >"$tree/scripts/layer-seams.txt"

out=$("$check" "$tree" 2>&1) && fail "an upward include passes: $out"
grep -q "base/KrvLow.cpp includes KrvTop.h of kernel, a folder above it" <<<"$out" || fail "no report of it: $out"
grep -q "1 of 4 arrows between folders upward, 1 upward include(s)" <<<"$out" || fail "wrong count: $out"

echo 'KrvLow.cpp -> KrvTop.h' >"$tree/scripts/layer-seams.txt"
"$check" "$tree" >/dev/null 2>&1 && fail "a seam without its reason is accepted"
echo 'KrvLow.cpp -> KrvTop.h  # the reason' >"$tree/scripts/layer-seams.txt"
out=$("$check" "$tree" 2>&1) || fail "a listed seam fails: $out"

"$check" "$root" || fail "the source tree has an upward include that is not a listed seam"
echo PASS
