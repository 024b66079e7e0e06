#!/usr/bin/env bash
# Times whole searches for "and", "e" and a rare subject beside their floor:
# reading the six list files plus writing the search's exact output bytes
# into a new file (bench/output_floor.cpp does just that, its output bytes
# brought in before its clock starts). Each figure is a ratio to its own
# floor, the program's to the floor of its output and each peer's to the
# floor of the peer's output; the rare subject is given as a ratio to cat as
# well. The program's fixed cost (mostly the title's tune, which plays in
# real time) is measured over empty lists and taken off, as in
# run_search_bench.sh. Every command runs once a round, the rounds
# interleaved, the program, the floor, cat, rg -j1 and grep pinned to one
# core, rg with five threads on five cores; the median over the rounds,
# each round starting one command further on than the one before.
# Beside the program's ratio stands its bound: the least a search itself
# must pay for the same output (the lists mapped as the program maps them,
# each cache line loaded once, the bytes written from a buffer in the cache),
# over the same floor. What lies between the bound and the program is the
# program's own work; where the bound is near 1, a goal of 1.3 leaves that
# work 0.3 of the floor.
#
#   bench/output_floor.sh [--build DIR] [--before DIR] [--dir DIR] [--out DIR]
#                         [--size SIZE] [--core N] [--cores LIST] [--rounds N]
#                         [--pair LIST] [--rare WORD] [--keep-times FILE]
#
# The program is timed on two cores as well (--pair, default the core and
# the one beside it), where its writer thread writes while it searches.
# --before names another build of the program (a build directory of an
# earlier version) to be timed in the same rounds, in a column of its own:
# on a shared machine only figures from one run compare.
# The list files are run_search_bench.sh's: the same --dir (default
# $TMPDIR/kestrel-search-bench, /tmp without TMPDIR) and the same contents,
# made there when missing. The timed runs' outputs go into a new directory
# in --out (default /dev/shm where it can be written), the outputs kept for
# the floors into a new directory in --dir, one subject at a time; all are
# removed at the end. --cores is the five cores for rg's
# threads (default N to N+4). A peer that is not installed is left out, with
# a note. --keep-times writes every timed run to FILE, a line each (what,
# then seconds), in the order run: on a shared machine the rounds tell more
# than their median.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
before=""
dir=${TMPDIR:-/tmp}/kestrel-search-bench
size=1G
core=1
cores=""
pair=""
rounds=5
rare="zebra finch"
keep_times=""
out_dir=/dev/shm
[ -w "$out_dir" ] || out_dir=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --before) before=$(cd "$2" && pwd); shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --pair) pair=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rare) rare=$2; shift 2 ;;
    --keep-times) keep_times=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
# Five cores beside the given one, below it where the machine has too few above.
if [ -z "$cores" ]; then
  if [ $((core + 4)) -lt "$(nproc)" ]; then cores=$core-$((core + 4)); else cores=$((core - 4))-$core; fi
fi

if [ -z "$pair" ]; then
  if [ $((core + 1)) -lt "$(nproc)" ]; then pair=$core,$((core + 1)); else pair=$((core - 1)),$core; fi
fi

cmake --build "$build" --target kestrel make_list_file scan_bench output_floor >/dev/null
kestrel=$build/kestrel
floor=$build/bench/output_floor
source "$here/bench/search_network.sh"

mkdir -p "$dir"
main=$(main_network "$dir" "$size")
empty=$dir/empty
mkdir -p "$empty"
for name in "${lists[@]}"; do : >"$empty/$name"; done

work=$(mktemp -d)
out=$(mktemp -d "$out_dir/kestrel-floor-out.XXXXXX")
# The outputs the floors write are kept beside the list files, on disk and
# written back before the rounds: kept in memory, gigabytes of them make
# every new page the timed runs write cost more on some machines (seen in a
# virtual machine: a dense search half as fast again with 5 GB more in
# /dev/shm), and the floors read them from the page cache all the same.
kept=$(mktemp -d "$dir/kept-outputs.XXXXXX")
trap 'rm -rf "$work" "$out" "$kept"' EXIT

peers=()
if command -v rg >/dev/null; then peers+=(rg rg1); else echo "note: rg is not installed; its columns are left out" >&2; fi
if command -v grep >/dev/null; then peers+=(grep); else echo "note: grep is not installed; its column is left out" >&2; fi

printf '  x\r  \r' >"$work/keys-empty"

# A run counts only if it got through its keys to the closing screen.
run_kestrel='cd "$NET" && "'"$kestrel"'" <"$KEYS" >"$OUT" && tail -c 300 "$OUT" | grep -q "Thanks for using KESTREL"'
# Status 1 is "nothing found".
run_rg='cd "$NET" && { rg -F -i -j5 -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }'
run_rg1='cd "$NET" && { rg -F -i -j1 -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }'
run_grep='cd "$NET" && { LC_ALL=C grep -F -i -- "$SUBJECT" '"${lists[*]}"' >"$OUT"; [ $? -le 1 ]; }'
[ -z "$before" ] || run_before=${run_kestrel//"$kestrel"/"$before/kestrel"}
run_cat='cd "$NET" && cat '"${lists[*]}"' >/dev/null'
floor_of() { echo 'cd "$NET" && "'"$floor"'" '"${2:-}"' "'"$1"'" "$OUT" '"${lists[*]}"; }

cat "$main"/* >/dev/null
subjects=(and e "$rare")
for s in "${!subjects[@]}"; do
  subject=${subjects[s]}
  keys=$work/keys-$s
  keys_for "$main" "$subject" "$keys"
  # The bytes each floor writes: one run's output, kept while its subject is timed.
  NET=$main SUBJECT=$subject KEYS=$keys OUT=$kept/kestrel.out bash -c "$run_kestrel"
  for peer in "${peers[@]}"; do
    [ "$peer" = rg1 ] && continue
    cmd=run_$peer
    NET=$main SUBJECT=$subject OUT=$kept/$peer.out bash -c "${!cmd}"
  done
  sync "$kept"/*.out
  # The commands of a round, each the arguments of one timed run.
  jobs=()
  job() { jobs+=("$(printf '%q ' "$@")"); }
  job "fixed" "$core" "$empty" x "$work/keys-empty" "$run_kestrel"
  job "$s|kestrel" "$core" "$main" "$subject" "$keys" "$run_kestrel"
  job "fixed pair" "$pair" "$empty" x "$work/keys-empty" "$run_kestrel"
  job "$s|kestrel pair" "$pair" "$main" "$subject" "$keys" "$run_kestrel"
  if [ -n "$before" ]; then
    job "fixed before" "$core" "$empty" x "$work/keys-empty" "$run_before"
    job "$s|before" "$core" "$main" "$subject" "$keys" "$run_before"
  fi
  job "$s|kestrel floor" "$core" "$main" "$subject" "$keys" "$(floor_of "$kept/kestrel.out")"
  job "$s|kestrel bound" "$core" "$main" "$subject" "$keys" "$(floor_of "$kept/kestrel.out" --bound)"
  job "$s|cat" "$core" "$main" "$subject" "$keys" "$run_cat"
  for peer in "${peers[@]}"; do
    case $peer in
      rg) job "$s|rg" "$cores" "$main" "$subject" "$keys" "$run_rg"
          job "$s|rg floor" "$core" "$main" "$subject" "$keys" "$(floor_of "$kept/rg.out")" ;;
      rg1) job "$s|rg1" "$core" "$main" "$subject" "$keys" "$run_rg1" ;;
      grep) job "$s|grep" "$core" "$main" "$subject" "$keys" "$run_grep"
            job "$s|grep floor" "$core" "$main" "$subject" "$keys" "$(floor_of "$kept/grep.out")" ;;
    esac
  done
  # Each round starts one command further on, so that what a command leaves
  # behind (a gigabyte of memory just freed, or the cache it filled) falls on
  # a different one each round: on a virtual machine a write into memory
  # freed a moment before can cost a third less than one into memory freed
  # seconds before.
  for ((round = 1; round <= rounds; round++)); do
    for ((j = 0; j < ${#jobs[@]}; j++)); do
      eval "timed ${jobs[(j + round - 1) % ${#jobs[@]}]}"
    done
  done
  printf '%s\t%s\t%s\n' "$s" "$subject" "$(stat -c %s "$kept/kestrel.out")" >>"$work/subjects"
  rm -f "$kept"/*.out
done
[ -z "$keep_times" ] || cp "$work/times" "$keep_times"
if [ -f "$work/failed" ]; then
  echo "these runs failed: $(sort -u "$work/failed" | tr '\n' ' ')" >&2
fi

printf 'list files: %s in six files; core %s (two cores: %s; rg with five threads on %s); median of %s interleaved rounds\n' \
  "$size" "$core" "$pair" "$cores" "$rounds"
echo "Ratios to each one's own floor: reading the list files plus writing that search's output bytes."
echo "bound: what no search can go below, mapping the lists and loading each cache line once and writing the"
echo "same bytes from a buffer in the cache (output_floor --bound), as a ratio to the same floor."
awk -F '\t' -v peers="${peers[*]}" -v rare="$rare" -v before="$before" '
  FILENAME ~ /subjects$/ { name[$1] = $2; bytes[$1] = $3; order[++n] = $1; next }
  { k = ++count[$1]; t[$1, k] = $2 + 0 }
  function median(key,   m, i, j, v, x) {
    m = count[key]; if (m == 0) return -1
    for (i = 1; i <= m; i++) v[i] = t[key, i]
    for (i = 2; i <= m; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2 }
  function ratio(a, b) { return (a < 0 || b <= 0) ? "-" : sprintf("%.2fx", a / b) }
  END {
    fixed = median("fixed"); fixed_before = median("fixed before"); fixed_pair = median("fixed pair")
    np = split(peers, peer, " ")
    label["rg"] = "rg -j5"; label["rg1"] = "rg -j1"; label["grep"] = "grep -F -i"
    floor_of["rg"] = "rg floor"; floor_of["rg1"] = "rg floor"; floor_of["grep"] = "grep floor"
    printf "%-12s %9s %9s %9s %9s %9s", "subject", "output MB", "floor s", "bound", "kestrel", "2 cores"
    if (before != "") printf " %9s", "before"
    for (p = 1; p <= np; p++) printf " %10s", label[peer[p]]
    printf "\n"
    for (i = 1; i <= n; i++) {
      s = order[i]
      f = median(s "|kestrel floor")
      printf "%-12s %9.1f %9.3f %9s %9s %9s", name[s], bytes[s] / 1e6, f, ratio(median(s "|kestrel bound"), f),
        ratio(median(s "|kestrel") - fixed, f),
        ratio(median(s "|kestrel pair") - fixed_pair, f)
      if (before != "") printf " %9s", ratio(median(s "|before") - fixed_before, f)
      for (p = 1; p <= np; p++) printf " %10s", ratio(median(s "|" peer[p]), median(s "|" floor_of[peer[p]]))
      printf "\n" }
    s = order[n]; c = median(s "|cat")
    printf "%-12s %9s %9.3f %9s %9s %9s", name[s] " / cat", "", c, ratio(median(s "|kestrel bound"), c),
      ratio(median(s "|kestrel") - fixed, c),
      ratio(median(s "|kestrel pair") - fixed_pair, c)
    if (before != "") printf " %9s", ratio(median(s "|before") - fixed_before, c)
    for (p = 1; p <= np; p++) printf " %10s", ratio(median(s "|" peer[p]), c)
    printf "\n"
    printf "kestrel fixed cost (six empty lists): %.3f s, taken off\n", fixed }' "$work/subjects" "$work/times"
