#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 into build-win/ (or the folder given):
#   build-win/orvela-vinto.exe   the program, its runtime linked in
#   build-win/program/           the folder to copy to a Windows PC: the exe and ui/, nothing else
#   build-win/tests/orvela_tests.exe   the Windows test executable (run it with scripts/test-windows.sh)
# Lean on purpose (-O1, no debug information, only these targets): CI builds it on two cores.
# ORVELA_WINDOWS_OPTIMISE overrides -O1 (the test command builds with -O0, which compiles sooner).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-win}"
export CCACHE_BASEDIR="$PWD"
optimise="${ORVELA_WINDOWS_OPTIMISE:--O1}"
started=$SECONDS
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="$optimise -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$optimise -DNDEBUG" >/dev/null
cmake --build "$dir" -j"${ORVELA_JOBS:-2}" --target orvela-vinto orvela_tests
rm -rf "$dir/program"
mkdir -p "$dir/program"
cp "$dir/orvela-vinto.exe" "$dir/program/"
cp -r "$dir/ui" "$dir/program/ui"
echo "Windows build: $((SECONDS - started)) s"
