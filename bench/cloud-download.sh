#!/usr/bin/env bash
# Times kelvor-fwm cloud-sync fetching one file of SIZE_MIB (100) into an empty data folder from the cloud
# store's peer of the tests on loopback, side by side with its durable floor: curl -o of the same download
# and sync of that file (the program also hashes the bytes and flushes the file before it takes its name).
# Alternates the two RUNS times, prints each run and the medians, and last a summary line
#   RATIO download <program_s> <floor_s> <ratio>
# BUSY=1 runs a writer on the same disk beside both sides (bench/busy-disk.sh). Run by hand, after a
# release build:   [BUSY=1] bench/cloud-download.sh [BUILD_DIR] [RUNS]
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-5}
size_mib=${SIZE_MIB:-100}
[[ $build = /* ]] || build=$PWD/$build
fwm=$build/src/cli/kelvor-fwm
[ -x "$fwm" ] || { echo "no $fwm: build the release tree first" >&2; exit 2; }
. bench/busy-disk.sh
. bench/cloud-peer.sh
# The work folder on the disk the program writes to in use, not on a tmpfs /tmp.
work=$(mktemp -d -p "${BENCH_DIR:-$PWD}" .bench-download.XXXXXX)
peer=
trap 'busy_stop; exec 3>&- || true; [ -z "$peer" ] || kill "$peer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
appkey=bench-app-key
refresh=bench-refresh-token
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent # never a real keyring: the tokens go to TokenFile
export HOME=$work

fail() { echo "download bench: $*" >&2; exit 1; }
elapsed() { echo "$2 - $1" | bc; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

mkdir -p "$work/store/firmware"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/store/firmware/big.bin"
sleep 1.1 # a file changed within the last second is hashed again at each listing by the peer
start_peer "$work/store"
arg='Dropbox-API-Arg: {"path": "/firmware/big.bin"}'

busy_start "$work"
echo "== download of one $size_mib MiB file ($(busy_note))"
: >"$work/program.times" && : >"$work/floor.times"
for run in $(seq "$runs"); do
  rm -rf "$work/data" "$work/plain" && mkdir "$work/plain"
  start=$(date +%s.%N)
  "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/data" >"$work/fwm.out" 2>"$work/fwm.err" ||
    fail "kelvor-fwm cloud-sync failed: $(cat "$work/fwm.err")"
  end=$(date +%s.%N)
  p=$(elapsed "$start" "$end")
  grep -q '^1 Files Downloaded' "$work/fwm.out" || fail "the program did not fetch the file: $(cat "$work/fwm.out")"
  cmp -s "$work/store/firmware/big.bin" "$work/data/firmware/big.bin" || fail "the program's copy differs"

  start=$(date +%s.%N)
  curl -s -f -X POST -H "Authorization: Bearer $token" -H "$arg" -o "$work/plain/big.bin" "$base/2/files/download"
  sync "$work/plain/big.bin"
  end=$(date +%s.%N)
  f=$(elapsed "$start" "$end")
  cmp -s "$work/store/firmware/big.bin" "$work/plain/big.bin" || fail "curl's copy differs"
  echo "$p" >>"$work/program.times" && echo "$f" >>"$work/floor.times"
  printf 'run %d: kelvor-fwm cloud-sync %.3f s; curl -o + sync FILE %.3f s\n' "$run" "$p" "$f"
done
busy_stop
p=$(median <"$work/program.times") && f=$(median <"$work/floor.times")
r=$(echo "$p / $f" | bc -l)
printf 'median: program %.3f s, curl -o + sync FILE %.3f s: ratio %.2f (goal <= 1.15)\n' "$p" "$f" "$r"
printf 'RATIO download %.3f %.3f %.2f\n' "$p" "$f" "$r"
