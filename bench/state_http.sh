#!/usr/bin/env bash
# "/api/state" through the real server under load: a program folder with a grown ledger, the
# program started headless in it, and wrk asking for the dashboard document.
#   bash bench/state_http.sh [build folder] [members] [receipts]
# Needs wrk (Debian package wrk) and a build with the benchmarks (see the README).
set -euo pipefail
build="$(cd "${1:-build-bench}" && pwd)"
members="${2:-500}"
receipts="${3:-50000}"
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 2; }

appdir="$(mktemp -d /tmp/orvela-http-bench.XXXXXX)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$appdir"
}
trap cleanup EXIT

cp "$build/orvela-vinto" "$appdir/"
cp -r "$build/ui" "$appdir/ui"
"$build/bench/orvela_bench_ledger" "$appdir" "$members" "$receipts"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$appdir/orvela-vinto" --headless --port "$port" >"$appdir/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
  python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=5)' \
    "http://127.0.0.1:$port/api/state" 2>/dev/null && break
  sleep 0.2
done

# One connection is one treasurer's screen; four are several staff screens at once (ledger
# routes take turns under the server's lock, so they queue).
for connections in 1 4; do
  echo "GET /api/state, $members members, $receipts receipts, $connections connection(s):"
  wrk -t1 -c"$connections" -d15s --latency "http://127.0.0.1:$port/api/state"
done
