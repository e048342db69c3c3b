#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds the program alone into build/ (test.sh
# builds the tests and benchmarks) and starts it in a window. Without a display (a
# machine with no desktop) the window opens on a virtual X server, which stops again
# when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build --target quarvelt

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  echo "run: no display here; the window opens on the virtual X server $DISPLAY"
fi

build/Quarvelt/quarvelt
