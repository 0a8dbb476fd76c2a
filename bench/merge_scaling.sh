#!/bin/bash
# The merge scaling run (a script, not a test): copies of date keys merged
# at once, and held level shifts of fractional values, on daily series of
# growing length (bench/merge_scaling.py writes the inputs).  For each size
# and job, every build's orvhost runs in turn on the same inputs, and its
# wall time and peak memory are printed; the outputs of all builds must be
# the same bytes.  Time should grow in proportion to the size.
#
#   bench/merge_scaling.sh [SIZES...]     (from the top of the checkout;
#                                          default 20000 40000 80000 100000)
#
# BUILDS names the build directories to compare (default build-rel; for
# the figures Release ones, e.g. BUILDS="/old/build-rel build-rel"); WORK
# the work directory (default /tmp/orv-merge-scaling); PIN is put before
# every timed command (e.g. PIN="taskset -c 7").  Needs /usr/bin/time.
set -euo pipefail
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 40000 80000 100000)
builds=(${BUILDS:-build-rel})
work=${WORK:-/tmp/orv-merge-scaling}
pin=${PIN:-}
echo "== load: $(uptime)"
for n in "${sizes[@]}"; do
  dir="$work/$n"
  mkdir -p "$dir"
  [ -f "$dir/levels.job" ] || /usr/bin/python3 bench/merge_scaling.py "$n" "$dir"
  for job in copies levels; do
    reference=""
    for build in "${builds[@]}"; do
      out="$dir/out-$(echo "$build" | tr / _)"
      rm -rf "$out" && mkdir -p "$out"
      sync
      /usr/bin/time -f "%e s %M KB" -o "$dir/time.txt" $pin "$build"/bin/orvhost --lib bench="$dir" \
        --lib out="$out" "$dir/$job.job" > "$dir/$job.log"
      echo "$n days, $job, $build: $(cat "$dir/time.txt")"
      if [ -z "$reference" ]; then
        reference="$out"
      else
        cmp -s "$reference/$job.csv" "$out/$job.csv" || echo "   outputs differ from ${builds[0]}"
      fi
    done
  done
done
echo "== load: $(uptime)"
