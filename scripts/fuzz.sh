#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one for a while on a copy of its saved corpus, so new finds do not land in fuzz/corpus.
#   bash scripts/fuzz.sh              every target, 600 seconds each
#   bash scripts/fuzz.sh 60 Ledger    targets whose name holds "Ledger", 60 seconds each
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
filter="${2:-}"
command -v clang++ >/dev/null || { echo "clang++ is needed: sudo apt-get install clang libclang-rt-14-dev"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORVELA_FUZZ_ENGINE=ON -DORVELA_SANITIZE=ON \
  -DORVELA_BUILD_TESTS=OFF -DORVELA_BUILD_BENCH=OFF -DORVELA_BUILD_DESKTOP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
jobs="$(nproc)"
cmake --build build-fuzz -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for source in fuzz/*Fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
  work="$(mktemp -d)"
  cp -r "fuzz/corpus/$name/." "$work/"
  echo "== $name: $seconds s"
  "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | grep -E "^(#|stat::|==|broken)" | tail -n 12
  rm -rf "$work"
done
