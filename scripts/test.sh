#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build, once under
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer. Then the tests of
# the parts without Qt (Debian's Qt is built against libstdc++ and carries no
# ThreadSanitizer instrumentation) run in a clang build against libc++, and again under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

bash scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"

bash scripts/setup.sh build-sanitize -DQUARVELT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"

libcxx=(-DCMAKE_CXX_COMPILER=clang++ -DQUARVELT_LIBCXX=ON -DQUARVELT_GUI=OFF)
bash scripts/setup.sh build-libcxx "${libcxx[@]}"
ctest --test-dir build-libcxx --output-on-failure -j "$(nproc)"

bash scripts/setup.sh build-tsan "${libcxx[@]}" -DQUARVELT_SANITIZE_THREADS=ON
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)"
