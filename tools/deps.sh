#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-dev zlib1g-dev libfreeimage-dev
  libgeos-dev libfreetype-dev fonts-dejavu-core libmeshoptimizer-dev
  assimp-utils
  fonts-urw-base35 fonts-noto-cjk libfontconfig-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg imagemagick
  libx11-dev libcairo2-dev fonts-liberation2 xvfb xauth xdotool x11-utils xclip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
