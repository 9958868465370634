#!/usr/bin/env bash
# Installs what building, testing and running the framework needs, from Debian's packages.
# Does nothing when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config valgrind
  iverilog
  libgtest-dev libgmock-dev
  libjpeg-dev libgif-dev libopenjp2-7-dev
  imagemagick libopenjp2-tools
  clang libclang-rt-14-dev
  libboost-context-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
