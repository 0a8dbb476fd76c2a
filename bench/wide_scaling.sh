#!/bin/bash
# The wide dummy step's scaling run (a script, not a test): one BY group of
# N hourly rows and 300 events (10 holidays, 290 level shifts) written by
# EVENTDUMMY OUT=, at three sizes, each orvhost given timed in turn on the
# same input, best wall time of R runs and the peak memory of that run,
# and the outputs compared byte for byte with the first orvhost's.
#
#   bench/wide_scaling.sh [-r R] ORVHOST... (from the top of the checkout)
#
# When the first ORVHOST has orv_bench_format_write beside it, the time it
# takes to format and write the first ORVHOST's bytes (best of R) is shown
# as well.
# SIZES overrides the sizes (default "250000 500000 1000000"); WORK the
# directory (default /tmp/orv-wide-scaling).  Each ORVHOST is the path of
# an orvhost whose modules lie beside it, for example build-rel/bin/orvhost
# and the same of an older checkout.
set -euo pipefail
runs=2
if [ "${1:-}" = "-r" ]; then runs=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: bench/wide_scaling.sh [-r R] ORVHOST..." >&2; exit 2; }
work=${WORK:-/tmp/orv-wide-scaling}
echo "== load: $(uptime)"
printf "%-9s %-48s %9s %9s\n" rows orvhost "best s" "peak MB"
for n in ${SIZES:-250000 500000 1000000}; do
  data="$work/data-$n"
  mkdir -p "$data"
  [ -f "$data/wide.job" ] || /usr/bin/python3 bench/wide_generate.py "$n" "$data"
  declare -A best=() peak=()
  for ((r = 0; r < runs; ++r)); do
    for host in "$@"; do
      out="$work/out-$n-$(echo "$host" | md5sum | cut -c1-8)"
      rm -rf "$out" && mkdir -p "$out"
      sync
      /usr/bin/time -f "%e %M" -o "$work/time.txt" "$host" --lib bench="$data" --lib out="$out" \
        "$data/wide.job" > "$work/log.txt" 2>&1
      grep -q "ended with return code 0" "$work/log.txt" || { cat "$work/log.txt"; exit 1; }
      read -r secs kb < "$work/time.txt"
      if [ -z "${best[$host]:-}" ] || awk "BEGIN{exit !($secs < ${best[$host]})}"; then
        best[$host]=$secs; peak[$host]=$((kb / 1024))
      fi
      cmp -s "$out/wide.csv" "$work/out-$n-$(echo "$1" | md5sum | cut -c1-8)/wide.csv" ||
        echo "rows $n: $host wrote other bytes than $1"
    done
  done
  for host in "$@"; do printf "%-9s %-48s %9s %9s\n" "$n" "$host" "${best[$host]}" "${peak[$host]}"; done
  format="$(dirname "$1")/orv_bench_format_write"
  if [ -x "$format" ]; then
    first="$work/out-$n-$(echo "$1" | md5sum | cut -c1-8)/wide.csv"
    fastest=""
    for ((r = 0; r < runs; ++r)); do
      sync
      secs=$("$format" "$first" "$work/format.csv" | grep -oE "[0-9]+\.[0-9]+" | head -1)
      cmp -s "$first" "$work/format.csv" || echo "rows $n: the format-only program wrote other bytes"
      if [ -z "$fastest" ] || awk "BEGIN{exit !($secs < $fastest)}"; then fastest=$secs; fi
    done
    rm -f "$work/format.csv"
    printf "%-9s %-48s %9s\n" "$n" "format and write only" "$fastest"
  fi
  unset best peak
done
