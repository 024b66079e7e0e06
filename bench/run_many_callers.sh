#!/usr/bin/env bash
# Many telnet callers at once: systemd-socket-activate --inetd --accept on
# the loopback starts `kestrel --telnet` for each caller, as a systemd socket
# with Accept=yes would, and bench/many_callers plays the callers (most
# search and quit, some hang up at random moments, some read nothing). For
# each count of callers it prints the callers served, every exit status, the
# peak memory of each caller's process, the key-echo latency, and how the
# log says the calls ended; and it checks that every session ended, that
# nothing in the network directory changed, and that no process is left.
#
#   bench/run_many_callers.sh [--build DIR] [--minute-ms MS] [N ...]
#
# N defaults to 50 200 500. --minute-ms (default 6000) shortens the
# program's minute through its test seam, so that a caller who reads nothing
# is let go after half of one (3 s) rather than 30 s, and an idle one after
# one (--idle-minutes 1); 60000 is the real minute.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
minute=6000
counts=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --minute-ms) minute=$2; shift 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(50 200 500)
command -v systemd-socket-activate >/dev/null || { echo "systemd-socket-activate is needed (package systemd)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (package time)" >&2; exit 1; }

cmake --build "$build" --target kestrel many_callers >/dev/null
kestrel=$build/kestrel
callers=$build/bench/many_callers
work=$(mktemp -d)
activator=""
cleanup() {
  [ -z "$activator" ] || kill "$activator" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$here/examples/network" "$work/net"
# Every name, size, time and byte of the network directory.
snapshot() { (cd "$work/net" && find . -printf '%p %s %T@ %m\n' | sort && sha256sum ./*); }
before=$(snapshot)
# Each process one of so many open files, and the processes themselves.
ulimit -n 65536 2>/dev/null || true
failed=0

for n in "${counts[@]}"; do
  port=""
  for _ in $(seq 50); do
    candidate=$(shuf -i 20000-60000 -n 1)
    if ! ss -Hltn "sport = :$candidate" | grep -q .; then port=$candidate; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  : >"$work/children"
  systemd-socket-activate --inetd --accept -l "127.0.0.1:$port" \
    -E KESTREL_TEST_LOG_SOCKET="$work/log" -E KESTREL_TEST_DOOR_MINUTE_MS="$minute" \
    /usr/bin/time -a -o "$work/children" -f '%x %M' \
    "$kestrel" --telnet --directory "$work/net" --minutes 2 --idle-minutes 1 2>"$work/activator.err" &
  activator=$!
  for _ in $(seq 100); do ss -Hltn "sport = :$port" | grep -q . && break; sleep 0.05; done

  echo "=== $n callers (port $port)"
  "$callers" --port "$port" --callers "$n" --log "$work/log" --timeout 120 || failed=1
  # Every caller's process has ended once time has written its line.
  for _ in $(seq 600); do [ "$(grep -c '^[0-9]* [0-9]*$' "$work/children")" -ge "$n" ] && break; sleep 0.1; done
  kill "$activator" 2>/dev/null || true
  wait "$activator" 2>/dev/null || true
  activator=""

  # time writes "Command terminated by signal N" (or "... non-zero status
  # N") before the line of a process that did not end with status 0.
  awk '/^Command terminated by signal/ { signal = $NF; next }
    /^[0-9]+ [0-9]+$/ { print (signal != "" ? "signal " signal : $1), $2; signal = "" }' \
    "$work/children" >"$work/ended"
  served=$(wc -l <"$work/ended")
  statuses=$(awk '{ n[$1 == "signal" ? "signal " $2 : "status " $1]++ }
    END { for (s in n) { printf "%s%s x%d", sep, s, n[s]; sep = ", " } }' "$work/ended")
  memory=$(awk '{ print $NF }' "$work/ended" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) printf "min %d kB, p50 %d kB, max %d kB", v[1], v[int((NR + 1) / 2)], v[NR] }')
  left=$(pgrep -f -- "--directory $work/net" | wc -l || true)
  echo "served: $served; exit statuses: $statuses"
  echo "peak memory per caller (maximum resident set): $memory"
  echo "processes left: $left"
  [ "$served" -eq "$n" ] || { echo "FAILED: $served of $n sessions ended" >&2; failed=1; }
  [ "$left" -eq 0 ] || { echo "FAILED: $left processes left" >&2; failed=1; }
  if [ "$(snapshot)" = "$before" ]; then echo "network directory: unchanged"
  else echo "FAILED: the network directory changed" >&2; diff <(echo "$before") <(snapshot) >&2 || true; failed=1; fi
done
exit $failed
