#!/usr/bin/env bash
# Times whole searches of the program beside cat, LC_ALL=C grep -F -i and
# rg -F -i on invented list files: four subjects over six list files, and one
# rare subject over list files of awkward contents. Keys come from a file and
# output goes into a file; the program's fixed cost (mostly the title's tune,
# which plays in real time) is measured over empty lists and taken off. Every
# command runs once a round, the rounds interleaved, pinned to one core with
# a warm cache; each figure is the median over the rounds as a ratio to the
# median of cat > /dev/null over the same files.
#
#   bench/run_search_bench.sh [--build DIR] [--dir DIR] [--out DIR] [--size SIZE]
#                             [--odd-size SIZE] [--core N] [--rounds N]
#
# The output file of every run is new, in --out (default /dev/shm where it can
# be written): emptying a big file left by the run before, or a disk still
# writing it back, would be charged to the run after it.
# SIZE is the six list files together (default 1G), ODD-SIZE each awkward
# content (default 256M), as for make_list_file. A peer that is not installed
# is left out, with a note.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
dir=${TMPDIR:-/tmp}/kestrel-search-bench
size=1G
odd_size=256M
core=1
rounds=7
out_dir=/dev/shm
[ -w "$out_dir" ] || out_dir=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --odd-size) odd_size=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

cmake --build "$build" --target kestrel make_list_file make_odd_list_file scan_bench >/dev/null
kestrel=$build/kestrel
source "$here/bench/search_network.sh"

mkdir -p "$dir"
main=$(main_network "$dir" "$size")
# One network per awkward content: the content as SUBS.1, the others empty.
odd_kinds=(blank-crlf blank-cr blank-lf near-miss nul nul-only long long-short)
for kind in "${odd_kinds[@]}"; do
  net=$dir/$kind-$odd_size
  if [ ! -f "$net/SUBS.LST" ]; then
    mkdir -p "$net"
    "$build/bench/make_odd_list_file" "$net/SUBS.1" "$odd_size" "$kind"
    for name in "${lists[@]:1}"; do : >"$net/$name"; done
  fi
done
empty=$dir/empty
mkdir -p "$empty"
for name in "${lists[@]}"; do : >"$empty/$name"; done

work=$(mktemp -d)
out=$(mktemp -d "$out_dir/kestrel-bench-out.XXXXXX")
trap 'rm -rf "$work" "$out"' EXIT


peers=()
if command -v rg >/dev/null; then peers+=(rg); else echo "note: rg is not installed; its column is left out" >&2; fi
if command -v grep >/dev/null; then peers+=(grep); else echo "note: grep is not installed; its column is left out" >&2; fi

# The runs: a name, a network and subject, and a command for bash with $NET,
# $SUBJECT, $KEYS and $OUT set.
names=() nets=() subjects=() commands=()
add() { names+=("$1"); nets+=("$2"); subjects+=("$3"); commands+=("$4"); }
# A run counts only if it got through its keys to the closing screen.
run_kestrel='cd "$NET" && "'"$kestrel"'" <"$KEYS" >"$OUT" && tail -c 300 "$OUT" | grep -q "Thanks for using KESTREL"'
add_cases() {  # LABEL NET SUBJECT
  local k=${#names[@]}
  keys_for "$2" "$3" "$work/keys-$k"
  add "$1|cat" "$2" "$3" 'cd "$NET" && cat '"${lists[*]}"' >/dev/null'
  add "$1|kestrel" "$2" "$3" "$run_kestrel"
  for peer in "${peers[@]}"; do
    case $peer in
      # Status 1 is "nothing found".
      rg) add "$1|rg" "$2" "$3" 'cd "$NET" && { rg -F -i -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }' ;;
      grep) add "$1|grep" "$2" "$3" 'cd "$NET" && { LC_ALL=C grep -F -i -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }' ;;
    esac
  done
}
add "fixed|kestrel" "$empty" "x" "$run_kestrel"
printf '  x\r  \r' >"$work/keys-0"
for subject in "zebra finch" "the qqq" "and" "e"; do add_cases "$subject" "$main" "$subject"; done
for kind in "${odd_kinds[@]}"; do add_cases "$kind" "$dir/$kind-$odd_size" "zebra finch"; done

# Keys files belong to the first run of their case.
keys_of() {
  local k=$1
  while [ ! -f "$work/keys-$k" ]; do k=$((k - 1)); done
  echo "$work/keys-$k"
}

for net in "$main" "$dir"/*-"$odd_size"; do cat "$net"/* >/dev/null; done
for ((round = 1; round <= rounds; round++)); do
  for k in "${!names[@]}"; do
    rm -f "$out/out"
    keys=$(keys_of "$k")
    t0=$(date +%s%N)
    NET=${nets[k]} SUBJECT=${subjects[k]} KEYS=$keys OUT=$out/out \
      taskset -c "$core" bash -c "${commands[k]}" >/dev/null 2>&1 || echo "${names[k]}" >>"$work/failed"
    t1=$(date +%s%N)
    printf '%s\t%s\n' "${names[k]}" "$((t1 - t0))" >>"$work/times"
  done
done
if [ -f "$work/failed" ]; then
  echo "these runs failed: $(sort -u "$work/failed" | tr '\n' ' ')" >&2
fi

printf 'list files: %s in six files; awkward contents: %s each; core %s; median of %s interleaved rounds\n' \
  "$size" "$odd_size" "$core" "$rounds"
echo "The machine may be shared: figures are ratios to cat measured in the same rounds."
awk -F '\t' -v peers="${peers[*]}" '
  { split($1, part, "|"); label = part[1]; tool = part[2]
    n = ++count[$1]; t[$1, n] = $2 / 1e9
    if (!(label in seen)) { seen[label] = 1; order[++labels] = label } }
  function median(key,   n, i, j, v, x) {
    n = count[key]; for (i = 1; i <= n; i++) v[i] = t[key, i]
    for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
  END {
    fixed = median("fixed|kestrel")
    np = split(peers, peer, " ")
    printf "%-14s %9s %9s", "subject/content", "cat s", "kestrel"
    for (p = 1; p <= np; p++) printf " %9s", peer[p]
    printf "\n"
    for (i = 1; i <= labels; i++) {
      l = order[i]; if (l == "fixed") continue
      c = median(l "|cat")
      printf "%-14s %9.3f %8.2fx", l, c, (median(l "|kestrel") - fixed) / c
      for (p = 1; p <= np; p++) printf " %8.2fx", median(l "|" peer[p]) / c
      printf "\n" }
    printf "kestrel fixed cost (six empty lists): %.3f s, taken off\n", fixed }' "$work/times"
