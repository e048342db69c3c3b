#!/usr/bin/env bash
# Installs what the build needs on Debian 12 when it is missing, then configures and
# builds into the folder given (default: build). Used by test.sh and run.sh.
#   setup.sh [folder] [--target NAME] [cmake options...]
# builds everything, or with --target that target alone.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpugixml-dev libexpat1-dev libabsl-dev qt6-base-dev libgl-dev xvfb xauth
          clang libc++-dev libc++abi-dev libclang-rt-dev googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

build_dir=${1:-build}
shift || true
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
cmake -S . -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" "${target[@]}"
