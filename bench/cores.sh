#!/usr/bin/env bash
# Times whole searches on one, two and four cores beside rg -j1, -j2 and -j4
# on the same cores, cat and the floor: six contents of SIZE in six list files
# each (so that rg can search the files on its threads), the rare subject,
# "and", "e", all-NUL lines, near misses of the subject and blank CR LF
# lines. The program's core count is the process's CPU affinity (taskset).
# Keys come from a file and output goes into a file; the program's fixed cost
# (mostly the title's tune, which plays in real time) is measured over empty
# lists on the same cores and taken off. Every command runs once a round, the
# rounds interleaved, each round starting one command further on; each figure
# is the median over the rounds, wall seconds with the CPU seconds (user and
# system, all threads) beside them.
#
#   bench/cores.sh [--build DIR] [--dir DIR] [--out DIR] [--size SIZE]
#                  [--core N] [--rounds N] [--contents LIST] [--keep-times FILE]
#
# --core is the first of the four cores (default 4): one core is N, two are
# N and N+1, four are N to N+3; cat and the floor run on N. The floor of "and"
# and "e" is reading the lists plus writing that search's output bytes
# (bench/output_floor), the program's and rg's each their own; of the other
# contents, whose output is a few lines, it is cat. --contents names some of
# rare, and, e, nul-only, near-miss, blank-crlf (default all). The list files are
# kept in --dir (default $TMPDIR/kestrel-search-bench, /tmp without TMPDIR)
# for the next run; the outputs go into a new directory in --out (default
# /dev/shm where it can be written), the outputs kept for the floors beside
# the list files; all are removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
dir=${TMPDIR:-/tmp}/kestrel-search-bench
size=1G
core=4
rounds=5
contents="rare and e nul-only near-miss blank-crlf"
keep_times=""
out_dir=/dev/shm
[ -w "$out_dir" ] || out_dir=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --contents) contents=$2; shift 2 ;;
    --keep-times) keep_times=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v rg >/dev/null || { echo "rg is not installed (apt-get install ripgrep)" >&2; exit 2; }
cpus=("$core" "$core,$((core + 1))" "$core-$((core + 3))")
ncores=(1 2 4)

cmake --build "$build" --target kestrel make_list_file make_odd_list_file scan_bench output_floor >/dev/null
kestrel=$build/kestrel
floor=$build/bench/output_floor
source "$here/bench/search_network.sh"

mkdir -p "$dir"
main=$(main_network "$dir" "$size")
# An awkward content in six list files, a sixth of SIZE each.
odd_network() {  # KIND
  local net=$dir/six-$1-$size name
  if [ ! -f "$net/SUBS.LST" ]; then
    mkdir -p "$net"
    for name in "${lists[@]}"; do
      "$build/bench/make_odd_list_file" "$net/$name" $(( $(bytes_of "$size") / 6 )) "$1"
    done
  fi
  echo "$net"
}
empty=$dir/empty
mkdir -p "$empty"
for name in "${lists[@]}"; do : >"$empty/$name"; done

work=$(mktemp -d)
out=$(mktemp -d "$out_dir/kestrel-cores-out.XXXXXX")
kept=$(mktemp -d "$dir/kept-outputs.XXXXXX")
trap 'rm -rf "$work" "$out" "$kept"' EXIT
printf '  x\r  \r' >"$work/keys-empty"

run_kestrel='cd "$NET" && "'"$kestrel"'" <"$KEYS" >"$OUT" && tail -c 300 "$OUT" | grep -q "Thanks for using KESTREL"'
run_rg() { echo 'cd "$NET" && { rg -F -i -j'"$1"' -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }'; }
run_cat='cd "$NET" && cat '"${lists[*]}"' >/dev/null'
floor_of() { echo 'cd "$NET" && "'"$floor"'" "'"$1"'" "$OUT" '"${lists[*]}"; }

jobs=()
job() { jobs+=("$(printf '%q ' "$@")"); }
for n in 0 1 2; do job "fixed|${ncores[n]}" "${cpus[n]}" "$empty" x "$work/keys-empty" "$run_kestrel"; done
for c in $contents; do
  case $c in
    rare) net=$main subject="zebra finch" ;;
    and) net=$main subject=and ;;
    e) net=$main subject=e ;;
    *) net=$(odd_network "$c") subject="zebra finch" ;;
  esac
  keys=$work/keys-$c
  keys_for "$net" "$subject" "$keys"
  for n in 0 1 2; do
    job "$c|kestrel ${ncores[n]}" "${cpus[n]}" "$net" "$subject" "$keys" "$run_kestrel"
    job "$c|rg ${ncores[n]}" "${cpus[n]}" "$net" "$subject" "$keys" "$(run_rg "${ncores[n]}")"
  done
  job "$c|cat" "$core" "$net" "$subject" "$keys" "$run_cat"
  if [ "$c" = and ] || [ "$c" = e ]; then
    # The bytes each floor writes: one run's output, kept on disk.
    NET=$net SUBJECT=$subject KEYS=$keys OUT=$kept/kestrel-$c.out bash -c "$run_kestrel"
    NET=$net SUBJECT=$subject OUT=$kept/rg-$c.out bash -c "$(run_rg 1)"
    job "$c|kestrel floor" "$core" "$net" "$subject" "$keys" "$(floor_of "$kept/kestrel-$c.out")"
    job "$c|rg floor" "$core" "$net" "$subject" "$keys" "$(floor_of "$kept/rg-$c.out")"
  fi
  cat "$net"/* >/dev/null
done
sync "$kept" 2>/dev/null || true

for ((round = 1; round <= rounds; round++)); do
  for ((j = 0; j < ${#jobs[@]}; j++)); do
    eval "timed ${jobs[(j + round - 1) % ${#jobs[@]}]}"
  done
done
[ -z "$keep_times" ] || cp "$work/times" "$keep_times"
if [ -f "$work/failed" ]; then
  echo "these runs failed: $(sort -u "$work/failed" | tr '\n' ' ')" >&2
fi

printf 'list files: %s in six files for each content; cores %s / %s / %s; median of %s interleaved rounds\n' \
  "$size" "${cpus[@]}" "$rounds"
echo "Each cell: wall seconds (CPU seconds, all threads); the program's fixed cost on the same cores taken off both."
echo "For \"and\" and \"e\" the ratio to each one's own floor follows (reading the lists plus writing its output);"
echo "for the others the ratio to cat."
awk -F '\t' -v contents="$contents" '
  { k = ++count[$1]; wall[$1, k] = $2 + 0; cpu[$1, k] = $3 + 0 }
  function median(key, which,   m, i, j, v, x) {
    m = count[key]; if (m == 0) return -1
    for (i = 1; i <= m; i++) v[i] = which == "cpu" ? cpu[key, i] : wall[key, i]
    for (i = 2; i <= m; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2 }
  function cell(key, fixed_key, base,   w, c, r) {
    w = median(key, "wall"); c = median(key, "cpu")
    if (w < 0) return sprintf("%20s", "-")
    if (fixed_key != "") { w -= median(fixed_key, "wall"); c -= median(fixed_key, "cpu") }
    r = base > 0 ? sprintf(" %.2fx", w / base) : ""
    return sprintf("%20s", sprintf("%.3f (%.3f)%s", w, c, r)) }
  END {
    n = split(contents, list, " ")
    printf "%-11s", "content"
    split("1 2 4", cores, " ")
    for (i = 1; i <= 3; i++) printf " %20s", "kestrel " cores[i] " core" (i > 1 ? "s" : "")
    for (i = 1; i <= 3; i++) printf " %20s", "rg -j" cores[i]
    printf " %20s %20s %20s\n", "cat", "kestrel floor", "rg floor"
    for (l = 1; l <= n; l++) {
      c = list[l]; dense = (c == "and" || c == "e")
      kb = dense ? median(c "|kestrel floor", "wall") : median(c "|cat", "wall")
      rb = dense ? median(c "|rg floor", "wall") : kb
      printf "%-11s", c
      for (i = 1; i <= 3; i++) printf " %s", cell(c "|kestrel " cores[i], "fixed|" cores[i], kb)
      for (i = 1; i <= 3; i++) printf " %s", cell(c "|rg " cores[i], "", rb)
      printf " %s %s %s\n", cell(c "|cat", "", 0), cell(c "|kestrel floor", "", 0), cell(c "|rg floor", "", 0) }
    for (i = 1; i <= 3; i++) printf "kestrel fixed cost on %s core(s): %.3f s (CPU %.3f s), taken off\n", cores[i],
      median("fixed|" cores[i], "wall"), median("fixed|" cores[i], "cpu") }' "$work/times"
