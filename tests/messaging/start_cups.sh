#!/usr/bin/env bash
# Starts a private CUPS server for the printing tests and adds one queue whose device is a file.
#   start_cups.sh DIR QUEUE   -> prints "pid socket outfile" on success, exits non-zero otherwise
# The server listens only on DIR/cups.sock, keeps all its state under DIR, and is stopped by killing
# the printed pid. Jobs sent to QUEUE land unchanged (pass-through driver) in DIR/QUEUE.out.
set -euo pipefail
dir="$1"
queue="$2"
cupsd_bin="$(command -v cupsd || echo /usr/sbin/cupsd)"
lpadmin_bin="$(command -v lpadmin || echo /usr/sbin/lpadmin)"
[ -x "$cupsd_bin" ] || { echo "cupsd is not installed" >&2; exit 3; }
[ -x "$lpadmin_bin" ] || { echo "lpadmin is not installed" >&2; exit 3; }

mkdir -p "$dir"/{etc,spool/tmp,cache,state,log,ppd}
chmod 755 "$dir" "$dir"/etc "$dir"/cache "$dir"/state "$dir"/log
chmod 1777 "$dir"/spool/tmp
chmod 710 "$dir"/spool
sock="$dir/cups.sock"
out="$dir/$queue.out"
: >"$out"
chmod 666 "$out"

user="lp"; group="lp"; sysgroup="root"
if [ "$(id -u)" != 0 ]; then user="$(id -un)"; group="$(id -gn)"; sysgroup="$group"; fi

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User $user
Group $group
SystemGroup $sysgroup
FileDevice Yes
PeerCred on
CONF
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
JobRetryLimit 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

"$cupsd_bin" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  [ -S "$sock" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true; exit 4; }
  sleep 0.1
done
[ -S "$sock" ] || { kill "$pid" 2>/dev/null || true; echo "cupsd did not open $sock" >&2; exit 4; }

# A queue with a pass-through driver: text and raw jobs run through one copying filter and reach the
# file byte for byte (a queue without any driver runs no process at all and leaves a file device empty).
ppd="$(dirname "$0")/passthrough.ppd"
if ! "$lpadmin_bin" -h "$sock" -p "$queue" -v "file://$out" -P "$ppd" -E >"$dir/log/lpadmin.out" 2>&1 ||
   ! "$lpadmin_bin" -h "$sock" -d "$queue" >>"$dir/log/lpadmin.out" 2>&1; then
  cat "$dir/log/lpadmin.out" >&2
  kill "$pid" 2>/dev/null || true
  exit 5
fi
echo "$pid $sock $out"
