#!/usr/bin/env bash
# Times an update of a version of SIZE_MIB (50) over FTP with TLS on loopback, side by side with the
# plainest tools doing the same work as durably: curl over TLS, sha256sum, tar xzf into a new folder
# and sync of each unpacked file (the update flushes what it unpacked before it switches versions).
# Alternates the two, prints each run and the medians, and last a summary line
#   RATIO update <program_s> <floor_s> <ratio>
# BUSY=1 runs a writer on the same disk beside both sides (bench/busy-disk.sh). Run by hand, after a
# release build:   [BUSY=1] bench/update-install.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# A failed install inside $(program) must end the bench, not print a time.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-5}
size_mib=${SIZE_MIB:-50}
[[ $build = /* ]] || build=$PWD/$build
fwm=$build/src/cli/kelvor-fwm
[ -x "$fwm" ] || { echo "no $fwm: build the release tree first" >&2; exit 2; }
. bench/busy-disk.sh
# The work folder on the disk the program writes to in use, not on a tmpfs /tmp.
work=$(mktemp -d -p "${BENCH_DIR:-$PWD}" .bench-update.XXXXXX)
peer=
trap 'busy_stop; [ -z "$peer" ] || kill "$peer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
platform=linux-x86_64
version=9.9.9.9

# The new version as a per-user install package holds it: the marker at the top and in the version's
# folder, and SIZE_MIB that do not compress, in files of 5 MiB.
mkdir -p "$work/new/versions/$version/lib"
printf 'KelvorFirmwareManager %s\n' "$version" >"$work/new/KelvorFirmwareManager.install"
cp "$work/new/KelvorFirmwareManager.install" "$work/new/versions/$version/"
for i in $(seq -w 1 $((size_mib / 5))); do head -c $((5 * 1024 * 1024)) /dev/urandom >"$work/new/versions/$version/lib/part$i.bin"; done
package=$work/KelvorFirmwareManager-$version-$platform.tar.gz
tar czf "$package" -C "$work/new" .

mkdir -p "$work/keys" "$work/root/systemfw"
"$fwm" update-keygen --secret "$work/keys/update.key" --public "$work/keys/update.pub" >/dev/null
"$fwm" sign-update --secret "$work/keys/update.key" --version "$version" --package "$platform=$package" \
  --out "$work/root/systemfw" >/dev/null

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost 2>/dev/null
mkfifo "$work/peer.in"
/usr/bin/python3 tests/peers/ftp_peer.py --root "$work/root" --user bench --password bench-pw --cert "$work/cert.pem" \
  --key "$work/key.pem" --lifetime 3600 <"$work/peer.in" >"$work/peer.out" 2>/dev/null &
peer=$!
exec 3>"$work/peer.in"
for _ in $(seq 50); do grep -q ready "$work/peer.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*"ready": \([0-9]*\).*/\1/p' "$work/peer.out" | head -1)

cat >"$work/deploy.ini" <<EOF
[Update]
Host=127.0.0.1
Port=$port
UserName=bench
Password=bench-pw
CaFile=$work/cert.pem
PublicKey=$(tail -n 1 "$work/keys/update.pub" | tr -d '\n')
EOF

program() {
  rm -rf "$work/apps" && mkdir -p "$work/apps/KelvorFirmwareManager/versions/1.0.0.0"
  printf 'KelvorFirmwareManager 1.0.0.0\n' >"$work/apps/KelvorFirmwareManager/KelvorFirmwareManager.install"
  cp "$work/apps/KelvorFirmwareManager/KelvorFirmwareManager.install" "$work/apps/KelvorFirmwareManager/versions/1.0.0.0/"
  sync
  local start end
  start=$(date +%s.%N)
  "$fwm" check-update --config "$work/deploy.ini" --folder "$work/apps/KelvorFirmwareManager" --install >/dev/null
  end=$(date +%s.%N)
  grep -q "KelvorFirmwareManager $version" "$work/apps/KelvorFirmwareManager/KelvorFirmwareManager.install"
  echo "$end - $start" | bc
}

tools() {
  rm -rf "$work/plain" && mkdir -p "$work/plain/unpacked"
  sync
  local start end
  start=$(date +%s.%N)
  curl -s --ssl-reqd --cacert "$work/cert.pem" -u bench:bench-pw \
    "ftp://127.0.0.1:$port/systemfw/$(basename "$package")" -o "$work/plain/package.tar.gz"
  sha256sum "$work/plain/package.tar.gz" >/dev/null
  tar xzf "$work/plain/package.tar.gz" -C "$work/plain/unpacked"
  unsynced=$(date +%s.%N)
  find "$work/plain/unpacked" -type f -exec sync {} +
  end=$(date +%s.%N)
  echo "$(echo "$unsynced - $start" | bc) $(echo "$end - $start" | bc)"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
busy_start "$work"
echo "== update of a $size_mib MiB package ($(busy_note))"
: >"$work/program.times"
: >"$work/tools.times"
: >"$work/synced.times"
for run in $(seq "$runs"); do
  p=$(program)
  read -r t s < <(tools)
  echo "$p" >>"$work/program.times"
  echo "$t" >>"$work/tools.times"
  echo "$s" >>"$work/synced.times"
  printf 'run %d: kelvor-fwm check-update --install %.2f s; curl + sha256sum + tar xzf %.2f s, + sync of each file %.2f s\n' \
    "$run" "$p" "$t" "$s"
done
busy_stop
p=$(median <"$work/program.times")
t=$(median <"$work/tools.times")
s=$(median <"$work/synced.times")
r=$(echo "$p / $s" | bc -l)
printf 'median: program %.2f s; tools %.2f s (ratio %.2f), tools + sync of each file %.2f s (ratio %.2f, goal <= 1.0)\n' \
  "$p" "$t" "$(echo "$p / $t" | bc -l)" "$s" "$r"
printf 'RATIO update %.3f %.3f %.2f\n' "$p" "$s" "$r"
