#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Unoptimised with line tables only: sanitizer reports still name file and line, and the build takes
# a fifth of the time an optimised one with full debug information does on two cores.
bash scripts/build.sh build-test -DORVELA_SANITIZE=ON -DORVELA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
# The leak check reads each thread's dynamic TLS blocks from a record the sanitizer keeps by hooking
# __tls_get_addr. libcurl is unloaded between transfers, and that record can then hold a stale
# block: the check crashed at exit in tests that had loaded it. Without the hook, everything but
# the TLS of libraries loaded at run time is still scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The Windows program is cross-built with mingw-w64 while the Linux tests run, yielding the cores
# to them (unoptimised: it only has to pass its tests here); its tests run under Wine afterwards.
ORVELA_WINDOWS_OPTIMISE=-O0 nice -n 10 bash scripts/build-windows.sh build-win >build-test/windows-build.log 2>&1 &
windows_build=$!
status=0
(cd build-test && ctest --output-on-failure -j2 --timeout 900) || status=1
if wait "$windows_build"; then
  tail -n 1 build-test/windows-build.log
  bash scripts/test-windows.sh build-win build-test || status=1
else
  tail -n 60 build-test/windows-build.log
  echo "The Windows build failed (whole log: build-test/windows-build.log)."
  status=1
fi
exit $status
