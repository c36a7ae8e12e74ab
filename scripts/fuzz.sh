#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) in build/fuzz and
# runs each of them for the given number of seconds (default 60), at most
# FUZZ_JOBS at once (default 8). The corpus of each target grows in
# build/fuzz/corpus/<name> (seeded from fuzz/seeds/<name>); crashes go to
# build/fuzz/artifacts/. Prints the executions of each target; exits 1 when a
# target found a crash.
#   bash scripts/fuzz.sh            # one minute each
#   bash scripts/fuzz.sh 600        # ten minutes each
#   FUZZ_TARGETS="filesbbs keys" bash scripts/fuzz.sh 30
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-8}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUV_SANITIZE=ON -DDUV_FUZZ=ON -DDUV_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$jobs"

targets=${FUZZ_TARGETS:-$(for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)}
mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
run() {
  local name=$1 seeds=fuzz/seeds/$1
  mkdir -p "$build/corpus/$name"
  [ -d "$seeds" ] || seeds=
  "$build/fuzz/${name}_fuzz" "$build/corpus/$name" $seeds -max_total_time="$seconds" \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" >"$build/logs/$name.log" 2>&1
}
pids=()
for name in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$name" & pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  name=${entry#*:}
  if wait "$pid"; then status=ok; else status=CRASH; failed=1; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$' || echo '?')
  printf '%-14s %-6s %12s executions  (log: %s)\n' "$name" "$status" "$execs" "$build/logs/$name.log"
done
exit $failed
