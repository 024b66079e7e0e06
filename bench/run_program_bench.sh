#!/usr/bin/env bash
# Times the whole program on invented list files, keys from a file and output
# into a file, beside LC_ALL=C grep -F -i, rg -F -i and cat > /dev/null on the
# same file, pinned to one core with a warm cache, each as a ratio to cat.
# run_scan_bench.sh makes the list file, the network directory and the keys
# (two bytes for every key wait, the subject, an empty answer) and does the
# timing; this adds the program's runs to it:
#
#   kestrel              a whole search of the list file
#   kestrel-empty-lists  the same run over six empty lists: the fixed cost,
#                        mostly the title's tune, which plays in real time
#
# and prints the program's peak memory for each subject.
#
#   bench/run_program_bench.sh [--build DIR] [other run_scan_bench.sh options]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done

cmake --build "$build" --target kestrel >/dev/null
kestrel=$build/kestrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
for name in SUBS.1 SUBS.2 SUBS.3 SUBS.4 SUBS.5 SUBS.LST; do : >"$work/empty/$name"; done
printf '  x\r  \r' >"$work/empty-keys"

# A run counts only if it got through its keys to the closing screen.
whole="cd \"\$NETDIR\" && /usr/bin/time -f %M -o \"$work/memory-\$SUBJECT\" \"$kestrel\" <\"\$INPUT\" >\"\$OUT\" &&
  tail -c 300 \"\$OUT\" | grep -q 'Thanks for using KESTREL' || echo \"\$SUBJECT\" >>\"$work/incomplete\""
empty="cd \"$work/empty\" && \"$kestrel\" <\"$work/empty-keys\" >\"\$OUT\""
"$here/bench/run_scan_bench.sh" --build "$build" "${pass[@]}" \
  --command kestrel "$whole" --command kestrel-empty-lists "$empty" | tee "$work/times"

# The search's own share of a whole run: the run less the fixed cost.
awk '$1 == "cat" { cat = $3 }
     $1 == "kestrel" && $4 == "s" { whole[$2] = $3 }
     $1 == "kestrel-empty-lists" { printf "%-22s %-12s %8.3f s  %5.2fx\n", "kestrel-less-fixed", $2, whole[$2] - $3, (whole[$2] - $3) / cat }' \
  "$work/times"

if [ -f "$work/incomplete" ]; then
  echo "kestrel did not reach its closing screen for: $(sort -u "$work/incomplete" | tr '\n' ' ')" >&2
  exit 1
fi
for memory in "$work"/memory-*; do
  [ -f "$memory" ] && printf '%-22s %-12s peak memory %s KB\n' kestrel "${memory##*/memory-}" "$(tail -1 "$memory")"
done
