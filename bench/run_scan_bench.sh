#!/usr/bin/env bash
# Times the list scan beside grep, ripgrep and cat on invented list files,
# pinned to one core with a warm cache, and prints each as a ratio to cat.
#
#   bench/run_scan_bench.sh [--size SIZE] [--build DIR] [--dir DIR] [--core N]
#                           [--runs N] [--rare WORD] [--common WORD]
#                           [--command NAME 'CMD']...
#
# SIZE as for make_list_file (default 1G). A --command is timed like the
# others, run by bash with these set: $FILE, $SUBJECT; $NETDIR, a directory
# whose SUBS.1 is the file and whose other lists are empty; $PAUSES, the page
# pauses a search for $SUBJECT makes; $INPUT, a file of keys for a whole run
# with redirected input, two bytes for each key wait (title screen, every
# pause, end of search), the subject with its Enter, and an empty answer:
#   --command kestrel 'cd "$NETDIR" && build/kestrel <"$INPUT" >/dev/null'
# (give the program's path absolute).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
size=1G
build=$here/build
dir=${TMPDIR:-/tmp}/kestrel-scan-bench
core=1
runs=5
rare=zephyrquill
common=and
planted=100
commands=()
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --rare) rare=$2; shift 2 ;;
    --common) common=$2; shift 2 ;;
    --command) commands+=("$2" "$3"); shift 3 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

cmake --build "$build" --target make_list_file scan_bench >/dev/null 2>&1
mkdir -p "$dir"
file=$dir/list-$size.txt
[ -f "$file" ] || "$build/bench/make_list_file" "$file" "$size" --seed 1 --plant "$rare" "$planted" --decoys "$planted"
netdir=$dir/net-$size
mkdir -p "$netdir"
ln -sf "$file" "$netdir/SUBS.1"
for name in SUBS.2 SUBS.3 SUBS.4 SUBS.5 SUBS.LST; do : >"$netdir/$name"; done
cat "$file" >/dev/null  # warm the cache

# Best wall time of $runs runs, in seconds.
best_time() {
  local best="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    FILE=$file SUBJECT=$subject NETDIR=$netdir OUT=$dir/out.txt PAUSES=$pauses INPUT=$input \
      taskset -c "$core" bash -c "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    t=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

peak_memory_kb() {
  FILE=$file SUBJECT=$subject NETDIR=$netdir /usr/bin/time -f %M bash -c "exec $1" 2>&1 >/dev/null | tail -1
}

bench="$build/bench/scan_bench"
printf 'file %s (%s bytes), core %s, best of %s runs\n' "$file" "$(stat -c %s "$file")" "$core" "$runs"
subject=x pauses=0 input=/dev/null
cat_time=$(best_time 'cat "$FILE" >/dev/null')
seconds() { awk -v t="$1" 'BEGIN { printf "%.3f", t / 1e9 }'; }
ratio() { awk -v t="$1" -v c="$2" 'BEGIN { printf "%.2f", t / c }'; }
printf '%-22s %-12s %8s s  1.00x\n' cat - "$(seconds "$cat_time")"
for subject in "$rare" "$common"; do
  pauses=$("$bench" "$subject" "$file" 2>&1 | sed -n 's/.* reports, \([0-9]*\) page pauses.*/\1/p')
  input=$dir/input-$size-$subject.txt
  { printf '  %s\r' "$subject"; head -c $((2 * pauses + 2)) /dev/zero | tr '\0' ' '; printf '\r'; } >"$input"
  tools=(
    kestrel-scan '"'"$bench"'" "$SUBJECT" "$FILE"'
    kestrel-find-only '"'"$bench"'" --find-only "$SUBJECT" "$FILE"'
    kestrel-scan-to-screen '"'"$bench"'" --screen "$SUBJECT" "$FILE"'
    # Into a file: grep stops at the first match when it writes to /dev/null.
    grep 'LC_ALL=C grep -F -i -c -- "$SUBJECT" "$FILE" >"$OUT"'
    ripgrep 'rg -F -i -c -- "$SUBJECT" "$FILE" >"$OUT"'
    "${commands[@]}"
  )
  for ((k = 0; k < ${#tools[@]}; k += 2)); do
    t=$(best_time "${tools[k+1]}")
    printf '%-22s %-12s %8s s  %5sx\n' "${tools[k]}" "$subject" "$(seconds "$t")" "$(ratio "$t" "$cat_time")"
  done
  printf '%-22s %-12s peak memory %s KB\n' kestrel-scan "$subject" "$(peak_memory_kb "\"$bench\" \"\$SUBJECT\" \"\$FILE\"")"
done
