#!/usr/bin/env bash
# Every speed and memory row against its floor, side by side, in one run: calls the per-row scripts
# (each alternates the program and its floor), collects their summary lines and prints one table of
# job, program, floor, ratio and goal. Short runs by default (RUNS=5, two to three minutes on two cores);
# BUSY=1 runs every timed row with a writer on the same disk beside both sides (bench/busy-disk.sh).
# Each script's whole output is kept in LOGS (a new folder by default). Run by hand, after a release
# build of kelvor-fwm, kelvor-firmware-manager and its network module:
#   [RUNS=n] [BUSY=1] [LOGS=folder] bench/run-all.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
# mail-send.sh takes the build folder relative to the source tree only.
build=$(realpath --relative-to=. "$build")
runs=${RUNS:-5}
export BUSY=${BUSY:-0}
logs=${LOGS:-$(mktemp -d -t kfm-bench.XXXXXX)}
mkdir -p "$logs"
. bench/busy-disk.sh
trap busy_stop EXIT

# job -> what it measures, and its goal (quiet, busy).
declare -A what goal goal_busy
what[first]="first sync, 3,000 files of 200 B"; goal[first]=1.5; goal_busy[first]=2
what[second]="second sync, 10,000 files, nothing to fetch"; goal[second]=2; goal_busy[second]=2
what[download]="download of one 100 MiB file"; goal[download]=1.15; goal_busy[download]=1.15
what[update]="update of a 50 MiB package"; goal[update]=1.0; goal_busy[update]=1.0
what[mail]="mail, 2 x 25 MB attachments"; goal[mail]=1.2; goal_busy[mail]=1.2
what[idle]="idle memory of the window, MB"; goal[idle]=1.2; goal_busy[idle]=1.2
order=(first second download update mail idle)
declare -A program floor ratio

# Runs one script into its log; its RATIO lines (or, from $2, lines made of its own summary) are kept.
row() {
  local script=$1 extract=${2:-cat} started=$SECONDS
  echo "-- bench/$script (log: $logs/${script%.sh}.log)"
  if ! "bench/$script" "$build" "$runs" >"$logs/${script%.sh}.log" 2>&1; then
    echo "   failed: $(tail -n 2 "$logs/${script%.sh}.log" | tr '\n' ' ')"
    return 0
  fi
  local job p f r
  while read -r _ job p f r; do
    program[$job]=$p floor[$job]=$f ratio[$job]=$r
  done < <($extract <"$logs/${script%.sh}.log" | grep '^RATIO ')
  echo "   $((SECONDS - started)) s"
}
# The mail bench prints its medians in its own words (it stays as it is): its wall times make the row.
mail_ratio() {
  sed -n 's/^median: program \([0-9.]*\) s, CPU [0-9.]* s, [0-9]* MB; curl \([0-9.]*\) s,.*/\1 \2/p' |
    awk '{printf "RATIO mail %.3f %.3f %.2f\n", $1, $2, $1 / $2}'
}
# The start-up bench ends with the idle memory of the program and a bare Qt window.
idle_ratio() {
  sed -n 's/^idle: bare window \([0-9.]*\) MB, program \([0-9.]*\) MB.*/\2 \1/p' |
    awk '{printf "RATIO idle %.1f %.1f %.2f\n", $1, $2, $1 / $2}'
}

started=$SECONDS
echo "== bench/run-all.sh: RUNS=$runs, $(busy_note), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
row cloud-sync.sh
row cloud-download.sh
row update-install.sh
# The mail bench has no writer of its own: it gets one here when the disk is to be busy.
busy_start "${TMPDIR:-/tmp}"
row mail-send.sh mail_ratio
busy_stop
# Memory does not wait for the disk: measured once, quiet.
BUSY=0 row startup.sh idle_ratio

echo
echo "== $(busy_note); RUNS=$runs; load at the end $(cut -d' ' -f1-3 /proc/loadavg); $((SECONDS - started)) s"
printf '%-46s %9s %9s %7s %6s %s\n' job program floor ratio goal ""
for job in "${order[@]}"; do
  g=${goal[$job]}
  [ "$BUSY" = 1 ] && [ "$job" != idle ] && g=${goal_busy[$job]}
  if [ -z "${ratio[$job]:-}" ]; then
    printf '%-46s %9s %9s %7s %6s %s\n' "${what[$job]}" - - - "$g" "not measured"
    continue
  fi
  met=$(echo "${ratio[$job]} <= $g" | bc -l)
  printf '%-46s %9s %9s %7s %6s %s\n' "${what[$job]}" "${program[$job]}" "${floor[$job]}" "${ratio[$job]}" "$g" \
    "$([ "$met" = 1 ] && echo met || echo "NOT met")"
done
echo "(times in seconds, medians of $runs alternating runs; memory in MB; logs in $logs)"
