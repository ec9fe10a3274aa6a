#!/usr/bin/env bash
# Runs the Windows build's tests under Wine in a Wine prefix of its own inside the build folder, with
# no display but the controller window's private Xvfb one: the Windows test executable, then the
# exchange with the Linux program (each serves, records and reads a receipt, and restores the
# other's backup archive).
#   scripts/test-windows.sh [windows build folder] [Linux build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
win="$(realpath "${1:-build-win}")"
linux="$(realpath "${2:-build-test}")"
export WINEPREFIX="$win/wine-prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installers (nothing to download), no display.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
started=$SECONDS
# A session left from an earlier run (perhaps on a display that is gone) is ended first.
end_wine_session() { wineserver -k 2>/dev/null || true; wineserver -w; }
end_wine_session
wineboot -i >/dev/null 2>&1
wineserver -w
status=0
# Each test's temporary folders live in the prefix's own temporary folder.
# RunProcess cases start /bin/sh, which Windows has not; the crash-part-way import test needs a
# death test that forks (on Windows the child starts afresh, in a temporary folder of its own).
# One Wine process at a time: two side by side once left a process start hanging under Wine. A run
# that hangs all the same is ended, and fails, rather than holding the test command.
# The test that is running is named in a file, so a run ended by the time-out says where it stood.
running="$win/running-test.txt"
# GoogleTest writes its report only once every test has run: a run that crashed under Wine (whose
# exit code does not always say so) is caught by the report's absence.
report="$win/test-report.xml"
rm -f "$running" "$report"
ORVELA_RUNNING_TEST_FILE="Z:$running" timeout 600 wine "$win/tests/orvela_tests.exe" --gtest_brief=1 \
  --gtest_output="xml:Z:$report" \
  --gtest_filter=-RunProcessTest.*:OperationGroupDeathTest.*:WindowsControllerWindow.* || {
  code=$?
  status=1
  [ "$code" -ne 124 ] || echo "The Windows tests were stopped after 600 s, during $(cat "$running" 2>/dev/null || echo "no test")."
}
if [ ! -s "$report" ]; then
  echo "The Windows tests ended before they were all run, during $(cat "$running" 2>/dev/null || echo "no test")."
  status=1
fi
echo "Windows test executable: $((SECONDS - started)) s"
# The controller window needs a display: Wine draws it on a private Xvfb server. Wine keeps the
# display its session started with, so the session is ended before and after.
end_wine_session
timeout 300 xvfb-run -a wine "$win/tests/orvela_tests.exe" --gtest_brief=1 --gtest_filter=WindowsControllerWindow.* ||
  status=1
end_wine_session
python3 tests/windows/exchange_e2e.py "$win/program" "$linux/orvela-vinto" "$linux/ui" || status=1
end_wine_session
echo "Windows tests under Wine: $((SECONDS - started)) s"
exit $status
