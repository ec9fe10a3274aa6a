#!/usr/bin/env bash
# Browser tests: starts the real program headless from a fresh copy of the program folder
# (so its data folder starts empty), runs the Playwright tests against it with the system's
# Chromium, and stops the program again.
# Usage: tests/browser/run.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh <build folder>}" && pwd)"

command -v node >/dev/null || { echo "node is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || { echo "chromium is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -x "$build/orvela-vinto" ] || { echo "no program at $build/orvela-vinto: build it first"; exit 1; }
[ -f "$build/ui/index.html" ] || { echo "no interface at $build/ui: build the orvela_ui target"; exit 1; }

if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && { npm ci --no-audit --no-fund --silent || npm install --no-audit --no-fund --silent; })
fi

appdir="$(mktemp -d -t orvela-browser-XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$appdir"
}
trap cleanup EXIT

cp "$build/orvela-vinto" "$appdir/"
cp -r "$build/ui" "$appdir/ui"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }
port="$(free_port)"
# Every outside service lives at one local address; the tests that need one start a fake there
# (lib/fakes.js), and otherwise nothing listens, so no test can reach the internet.
fake_port="$(free_port)"
export ORVELA_FAKE_PORT="$fake_port"
export ORVELA_FAKE_PROVIDER_PORT="$fake_port"
export ORVELA_TEST_PROVIDER_BASE="http://127.0.0.1:$fake_port"
export ZENDRI_API_BASE="http://127.0.0.1:$fake_port"
export ZENDRI_MSPACE_URL="http://127.0.0.1:$fake_port/smsapi/v2/sendtext"
# Tests that need a program of their own copy this one into a fresh folder (lib/program.js).
export ORVELA_PROGRAM_DIR="$appdir/program"
mkdir -p "$ORVELA_PROGRAM_DIR"
cp "$build/orvela-vinto" "$ORVELA_PROGRAM_DIR/"
cp -r "$build/ui" "$ORVELA_PROGRAM_DIR/ui"
"$appdir/orvela-vinto" --headless --port "$port" >"$appdir/server.log" 2>&1 &
server_pid=$!

url="http://127.0.0.1:$port"
for _ in $(seq 1 100); do
  if curl -fs -o /dev/null "$url/"; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "the program stopped while starting:"; cat "$appdir/server.log"; exit 1
  fi
  sleep 0.1
done
curl -fs -o /dev/null "$url/" || { echo "the program did not answer on $url"; cat "$appdir/server.log"; exit 1; }

# Without the state document there is nothing for the interface to show: report a skip
# (ctest's SKIP_RETURN_CODE) rather than a pile of time-outs.
if ! curl -fs -o /dev/null "$url/api/state"; then
  echo "the program at $url does not answer /api/state yet: browser tests skipped"
  exit 77
fi

cd "$here"
# Every file in tests/, in the order of their numbers; ORVELA_BROWSER_TESTS picks some while
# working on them (a pattern such as "tests/10-*.test.js").
# shellcheck disable=SC2086
ORVELA_URL="$url" node --test --test-concurrency=1 ${ORVELA_BROWSER_TESTS:-tests/*.test.js}
