#!/usr/bin/env bash
# Installs what is needed, builds, and starts OrvelaVinto (any arguments pass to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The program and its desktop modules alone, optimised: the tests, benchmarks and fuzz targets
# (scripts/test.sh builds those) would take several times as long on a two-core machine.
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DORVELA_BUILD_TESTS=OFF -DORVELA_BUILD_BENCH=OFF \
  -DORVELA_BUILD_FUZZ=OFF
exec ./build/orvela-vinto "$@"
