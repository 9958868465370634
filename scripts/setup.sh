#!/usr/bin/env bash
# Installs what building, testing and running the framework needs, from Debian's packages.
# Does nothing, and prints nothing, when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config valgrind perl-base
  iverilog
  libgtest-dev libgmock-dev
  libjpeg-dev libgif-dev libopenjp2-7-dev
  imagemagick libopenjp2-tools
  clang libclang-rt-14-dev clang-format-14
  libboost-context-dev
)

# One query for all: with everything installed this is all the script does,
# quietly, so every run and test command can call it first.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null ||
    { echo "setup: not root and no sudo: install ${missing[*]} as root (apt-get install)" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
