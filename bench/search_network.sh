# The invented network and keys that the whole-search benchmarks share;
# sourced by run_search_bench.sh and output_floor.sh, with $build set.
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
