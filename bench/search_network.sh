# The invented network, keys and timed runs that the whole-search benchmarks
# share; sourced by run_search_bench.sh, output_floor.sh and cores.sh, with
# $build set.
lists=(SUBS.1 SUBS.2 SUBS.3 SUBS.4 SUBS.5 SUBS.LST)
bytes_of() { numfmt --from=iec "$1"; }

# The six list files in DIR/main-SIZE (made once, kept for the next run), a
# sixth of SIZE each, "zebra finch" in two reportable lines and two decoys of
# each; prints the network's directory.
main_network() {  # DIR SIZE
  local main=$1/main-$2 seed=0 name
  if [ ! -f "$main/SUBS.LST" ]; then
    mkdir -p "$main"
    for name in "${lists[@]}"; do
      seed=$((seed + 1))
      "$build/bench/make_list_file" "$main/$name" $(( $(bytes_of "$2") / 6 )) --seed $seed \
        --plant "zebra finch" 2 --decoys 2 >&2
    done
  fi
  echo "$main"
}

# Keys for a whole run: two bytes for every key wait (the title, each page
# pause, the end of the search), the subject with its Enter, and an empty
# answer that ends the program.
keys_for() {  # NET SUBJECT OUT
  local pauses
  pauses=$(cd "$1" && "$build/bench/scan_bench" "$2" "${lists[@]}" 2>&1 | sed -n 's/.* reports, \([0-9]*\) page pauses.*/\1/p')
  { printf '  %s\r' "$2"; head -c $((2 * pauses + 2)) /dev/zero | tr '\0' ' '; printf '\r'; } >"$3"
}

# One timed run: NAME, CPUS, then a command for bash with $NET, $SUBJECT,
# $KEYS and $OUT (in the caller's $out) set, pinned to CPUS. A line "NAME,
# wall seconds, user and system seconds" goes into $work/times, and the
# name of a failed run into $work/failed; a command that prints a time of
# its own (the floor) is taken at its word for the wall time.
timed() {  # NAME CPUS NET SUBJECT KEYS COMMAND
  local t0 t1 said user sys
  [ -x /usr/bin/time ] && command -v bc >/dev/null ||
    { echo "the timed runs need /usr/bin/time and bc (apt-get install time bc)" >&2; exit 2; }
  rm -f "$out/out"
  t0=$(date +%s%N)
  said=$(NET=$3 SUBJECT=$4 KEYS=$5 OUT=$out/out /usr/bin/time -f '%U %S' -o "$work/cpu" \
    taskset -c "$2" bash -c "$6" 2>/dev/null) || echo "$1" >>"$work/failed"
  t1=$(date +%s%N)
  read -r user sys <"$work/cpu" || { user=0; sys=0; }
  [ -n "$said" ] || said="$(( t1 - t0 ))e-9"
  printf '%s\t%s\t%s\n' "$1" "$said" "$(echo "$user + $sys" | bc)" >>"$work/times"
}
