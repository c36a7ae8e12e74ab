#!/usr/bin/env bash
# Builds the suite twice (plain g++ with warnings as errors, then clang++ with
# AddressSanitizer + UndefinedBehaviorSanitizer, with the fuzz targets) and
# runs every test in both; the second also runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)
build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DDUV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}
echo "== g++ build =="
build_and_test build/gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== clang++ ASan+UBSan build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build/asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DDUV_SANITIZE=ON -DDUV_BENCH=OFF \
    -DDUV_FUZZ=ON
