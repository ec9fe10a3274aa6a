#!/usr/bin/env bash
# Receipt POSTs through the real server, side by side with a bare server (bench/BareReceiptServer.cpp)
# that speaks the same protocol and runs one INSERT per POST in one transaction, on a copy of the
# same ledger. Prints each ratio against its reference:
#   1. receipts per second at 1 and 8 clients, program / bare server (A/B rounds back to back,
#      ratio of medians);
#   2. a receipt's median latency while four clients reload /api/state, over the same alone.
#   bash bench/receipt_http.sh [build folder] [members] [receipts] [seconds per round] [rounds]
# Needs wrk (Debian package wrk) and a build with the benchmarks (see the README).
set -euo pipefail
build="$(cd "${1:-build-bench}" && pwd)"
members="${2:-500}"
receipts="${3:-50000}"
seconds="${4:-5}"
rounds="${5:-3}"
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 2; }

work="$(mktemp -d /tmp/orvela-receipt-bench.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() { # url, answered to an empty POST
  for _ in $(seq 1 100); do
    python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], data=b"{}", timeout=5)' "$1" \
      2>/dev/null && return 0
    sleep 0.2
  done
  echo "no answer from $1" >&2
  exit 1
}

# The program's folder with a grown ledger; the bare server gets a copy of the same file.
appdir="$work/program"
mkdir -p "$appdir" "$work/bare"
cp "$build/orvela-vinto" "$appdir/"
cp -r "$build/ui" "$appdir/ui"
"$build/bench/orvela_bench_ledger" "$appdir" "$members" "$receipts" >/dev/null
cp "$appdir/data/orvela_vinto.sqlite3" "$work/bare/ledger.sqlite3"

program_port=$(free_port)
"$appdir/orvela-vinto" --headless --port "$program_port" >"$work/program.log" 2>&1 &
pids+=($!)
bare_port=$(free_port)
"$build/bench/orvela_bench_bare_server" "$work/bare/ledger.sqlite3" "$bare_port" >"$work/bare.log" 2>&1 &
pids+=($!)
wait_for "http://127.0.0.1:$program_port/api/state"
wait_for "http://127.0.0.1:$bare_port/api/receipt"

# A visitor's cash gift: one receipt row and nothing else, in both servers.
cat >"$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Connection"] = "close"
wrk.body = '{"visitorName":"Bench Visitor","paymentMode":"Cash Envelope","tithe":500,"offering":200}'
LUA

# Requests per second of one wrk run.
post_rate() { # url clients
  wrk -t1 -c"$2" -d"${seconds}s" -s "$work/post.lua" "$1/api/receipt" | awk '/Requests\/sec/ {print $2}'
}
# The median latency in milliseconds of one wrk run.
post_median_ms() { # url
  wrk -t1 -c1 -d"${seconds}s" --latency -s "$work/post.lua" "$1/api/receipt" |
    awk '$1 == "50%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

program="http://127.0.0.1:$program_port"
bare="http://127.0.0.1:$bare_port"
echo "Receipt POST, Connection: close, ledger of $members members and $receipts receipts, $rounds rounds of ${seconds}s"
for clients in 1 8; do
  a=(); b=()
  for _ in $(seq 1 "$rounds"); do
    a+=("$(post_rate "$program" "$clients")")
    b+=("$(post_rate "$bare" "$clients")")
  done
  pa=$(printf '%s\n' "${a[@]}" | median)
  pb=$(printf '%s\n' "${b[@]}" | median)
  awk -v c="$clients" -v p="$pa" -v b="$pb" \
    'BEGIN { printf "  %d client(s): program %.0f/s, bare server %.0f/s, ratio %.2f (goal 0.70 or more)\n", c, p, b, p / b }'
done

echo "Receipt POST latency while four clients reload /api/state"
alone=(); busy=()
for _ in $(seq 1 "$rounds"); do
  alone+=("$(post_median_ms "$program")")
  wrk -t1 -c4 -d"$((seconds + 2))s" "$program/api/state" >"$work/state.out" &
  readers=$!
  sleep 1
  busy+=("$(post_median_ms "$program")")
  wait "$readers"
done
la=$(printf '%s\n' "${alone[@]}" | median)
lb=$(printf '%s\n' "${busy[@]}" | median)
awk -v a="$la" -v b="$lb" \
  'BEGIN { printf "  median alone %.2f ms, beside the dashboard %.2f ms, ratio %.2f (goal 2.00 or less)\n", a, b, b / a }'
