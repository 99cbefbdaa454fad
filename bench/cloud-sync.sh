#!/usr/bin/env bash
# Times kelvor-fwm cloud-sync against the cloud store's peer of the tests on loopback, side by side with
# plain curl doing the same requests to the same peer. Three jobs, each alternating the two RUNS times and
# printing each run, the medians and the ratio:
#   a. one 200 MiB file into an empty data folder, against curl -o of the same download (and curl -o +
#      sha256sum + sync -d, which is what the program does with the bytes); peak RSS of the program;
#   b. the first sync of 10,000 files of 200 bytes in 100 folders, against the listing pages fetched by a
#      loop of curl calls and then ONE curl process fetching every file on one connection;
#   c. the second sync of the same files, nothing to fetch, against the listing pages alone.
# The floors are mostly the peer's own time (Python): "the peer's answers" sums curl's time_total of
# every request, which is what any client waits for at least. The listing loop also pays a curl start
# per page, so b and c print the floor with the pages counted at the peer's answer time too: that is the
# one to hold the program to. Run by hand, after a release build:
#   bench/cloud-sync.sh [BUILD_DIR] [RUNS]
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-5}
fwm=$PWD/$build/src/cli/kelvor-fwm
[ -x "$fwm" ] || { echo "no $fwm: build the release tree first" >&2; exit 2; }
work=$(mktemp -d)
peer=
trap 'exec 3>&- || true; [ -z "$peer" ] || kill "$peer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
appkey=bench-app-key
refresh=bench-refresh-token
files=10000
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent # never a real keyring: the tokens go to TokenFile
export HOME=$work

fail() { echo "cloud-sync bench: $*" >&2; exit 1; }
elapsed() { echo "$2 - $1" | bc; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
downloads() { grep -c '"/2/files/download"' "$work/peer.out" || true; }

# Starts the peer on the store folder $1 and writes the deployment file $work/deploy.ini for it. The peer
# ends when its stdin closes: fd 3 holds the fifo open until the next start or the end of the script.
start_peer() {
  if [ -n "$peer" ]; then
    exec 3>&-
    kill "$peer" 2>/dev/null || true
    wait "$peer" 2>/dev/null || true
  fi
  rm -f "$work/peer.in" && mkfifo "$work/peer.in"
  /usr/bin/python3 tests/peers/cloud_peer.py --root "$1" --app-key "$appkey" --refresh-token "$refresh" \
    --lifetime 86400 <"$work/peer.in" >"$work/peer.out" 2>"$work/peer.err" &
  peer=$!
  exec 3>"$work/peer.in"
  for _ in $(seq 100); do grep -q ready "$work/peer.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*"ready": \([0-9]*\).*/\1/p' "$work/peer.out" | head -1)
  [ -n "$port" ] || fail "the peer did not start: $(cat "$work/peer.err")"
  base=http://127.0.0.1:$port
  cat >"$work/deploy.ini" <<EOF
[Cloud]
AppKey=$appkey
RefreshToken=$refresh
ApiBase=$base
ContentBase=$base
AuthorizeUrl=$base/oauth2/authorize
TokenUrl=$base/oauth2/token
TokenFile=$work/tokens.ini
EOF
  rm -f "$work/tokens.ini"
  # Untimed: the program signs in with the refresh token and keeps the tokens, as a later run finds
  # them; the peer hashes the store once. curl gets its own access token the same way.
  "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/data" --dry-run >/dev/null
  token=$(curl -s -f -d grant_type=refresh_token -d "refresh_token=$refresh" -d "client_id=$appkey" \
    "$base/oauth2/token" | sed -n 's/.*"access_token": "\([^"]*\)".*/\1/p')
  [ -n "$token" ] || fail "the peer gave curl no access token"
}

# The program into $work/data; sets p (seconds) and rss (MB); the output in $work/fwm.out.
program() {
  sync
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%e %U %S %M' -o "$work/fwm.time" \
    "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/data" >"$work/fwm.out" 2>"$work/fwm.err" ||
    fail "kelvor-fwm cloud-sync failed: $(cat "$work/fwm.err")"
  end=$(date +%s.%N)
  p=$(elapsed "$start" "$end")
  rss=$(awk '{printf "%.1f", $4 / 1024}' "$work/fwm.time")
}

# Every listing page by one curl call each (a page's cursor comes from the one before), into
# $work/pages; adds to answered the seconds the peer took to answer.
curl_pages() {
  rm -rf "$work/pages" && mkdir "$work/pages"
  local n=0 cursor
  curl -s -f -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d '{"path": "", "recursive": true}' -o "$work/pages/0" -w '%{time_total}\n' \
    "$base/2/files/list_folder" >>"$work/answered"
  while cursor=$(tail -c 100 "$work/pages/$n" | sed -n 's/.*"cursor": "\([^"]*\)", "has_more": true}$/\1/p') &&
    [ -n "$cursor" ]; do
    n=$((n + 1))
    curl -s -f -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
      -d "{\"cursor\": \"$cursor\"}" -o "$work/pages/$n" -w '%{time_total}\n' \
      "$base/2/files/list_folder/continue" >>"$work/answered"
  done
  pages=$((n + 1))
}

# The same few files, byte for byte, under the store and under $1.
same_samples() {
  for sample in f000/file000.bin f042/file017.bin f099/file099.bin; do
    cmp -s "$work/many/$sample" "$1/$sample" || fail "$1/$sample is not the store's"
  done
}

echo "== a. one 200 MiB file, first sync"
mkdir -p "$work/big/firmware"
head -c $((200 * 1024 * 1024)) /dev/urandom >"$work/big/firmware/big.bin"
sleep 1.1 # a file changed within the last second is hashed again at each listing by the peer
start_peer "$work/big"
/usr/bin/time -f '%M' -o "$work/dry.time" \
  "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/data" --dry-run >/dev/null
dry_rss=$(awk '{printf "%.1f", $1 / 1024}' "$work/dry.time")
arg='Dropbox-API-Arg: {"path": "/firmware/big.bin"}'
: >"$work/a.program" && : >"$work/a.curl" && : >"$work/a.checked" && : >"$work/a.null" && : >"$work/a.rss"
for run in $(seq "$runs"); do
  rm -rf "$work/data"
  before=$(downloads)
  program
  grep -q '^1 Files Downloaded' "$work/fwm.out" || fail "the program did not fetch the file: $(cat "$work/fwm.out")"
  [ "$(downloads)" -eq $((before + 1)) ] || fail "the program did not download the file once"
  cmp -s "$work/big/firmware/big.bin" "$work/data/firmware/big.bin" || fail "the program's copy differs"

  rm -rf "$work/plain" && mkdir "$work/plain" && sync
  start=$(date +%s.%N)
  curl -s -f -X POST -H "Authorization: Bearer $token" -H "$arg" -o "$work/plain/big.bin" "$base/2/files/download"
  fetched=$(date +%s.%N)
  sha256sum "$work/plain/big.bin" >/dev/null
  sync -d "$work/plain/big.bin"
  end=$(date +%s.%N)
  cmp -s "$work/big/firmware/big.bin" "$work/plain/big.bin" || fail "curl's copy differs"
  start_null=$(date +%s.%N)
  curl -s -f -X POST -H "Authorization: Bearer $token" -H "$arg" -o /dev/null "$base/2/files/download"
  end_null=$(date +%s.%N)

  c=$(elapsed "$start" "$fetched") && s=$(elapsed "$start" "$end") && n=$(elapsed "$start_null" "$end_null")
  echo "$p" >>"$work/a.program" && echo "$c" >>"$work/a.curl" && echo "$s" >>"$work/a.checked"
  echo "$n" >>"$work/a.null" && echo "$rss" >>"$work/a.rss"
  printf 'run %d: kelvor-fwm cloud-sync %.2f s (peak RSS %s MB); curl -o %.2f s; curl -o + sha256sum + sync -d %.2f s; curl -o /dev/null %.2f s\n' \
    "$run" "$p" "$rss" "$c" "$s" "$n"
done
p=$(median <"$work/a.program") && c=$(median <"$work/a.curl") && s=$(median <"$work/a.checked")
printf 'median: program %.2f s, curl -o %.2f s: program at %.0f%% of curl'"'"'s speed (goal >= 90%%)\n' \
  "$p" "$c" "$(echo "100 * $c / $p" | bc -l)"
printf '        curl -o + sha256sum + sync -d %.2f s: program at %.0f%% of its speed\n' \
  "$s" "$(echo "100 * $s / $p" | bc -l)"
printf '        the peer and loopback alone (curl -o /dev/null) %.2f s; program peak RSS %s MB (%s MB for the listing alone, --dry-run)\n' \
  "$(median <"$work/a.null")" "$(median <"$work/a.rss")" "$dry_rss"
rm -rf "$work/big" "$work/data" "$work/plain"

echo "== b. $files files of 200 bytes in 100 folders, first sync"
for d in $(seq -w 0 099); do
  mkdir -p "$work/many/f$d"
  head -c $((200 * files / 100)) /dev/urandom | split -b 200 -d -a 3 --additional-suffix=.bin - "$work/many/f$d/file"
done
[ "$(find "$work/many" -type f | wc -l)" -eq "$files" ] || fail "the store was not made"
sleep 1.1
start_peer "$work/many"
# One curl process for every file, each request with its own argument and output; the same connection.
(cd "$work/many" && find . -type f | sort) | while read -r f; do
  f=${f#.}
  printf 'url = "%s/2/files/download"\nrequest = "POST"\nheader = "Authorization: Bearer %s"\n' "$base" "$token"
  printf 'header = "Dropbox-API-Arg: {\\"path\\": \\"%s\\"}"\noutput = "%s/plain%s"\n' "$f" "$work" "$f"
  printf 'create-dirs\nfail\nwrite-out = "%%{http_code} %%{num_connects} %%{time_total}\\n"\nnext\n'
done | sed '$d' >"$work/downloads.curl"
: >"$work/b.program" && : >"$work/b.curl" && : >"$work/b.tight" && : >"$work/b.synced" && : >"$work/b.peer"
for run in $(seq "$runs"); do
  rm -rf "$work/data"
  before=$(downloads)
  program
  grep -q "^$files Files Downloaded" "$work/fwm.out" || fail "the program did not fetch the files: $(tail -n 3 "$work/fwm.out")"
  [ "$(downloads)" -eq $((before + files)) ] || fail "the program did not download each file once"
  [ "$(find "$work/data" -name '*.bin' -type f | wc -l)" -eq "$files" ] || fail "the program's data folder lacks files"
  same_samples "$work/data"

  rm -rf "$work/plain" && mkdir "$work/plain" && sync
  : >"$work/answered"
  start=$(date +%s.%N)
  curl_pages
  listed=$(date +%s.%N)
  curl -s -K "$work/downloads.curl" >"$work/downloads.out"
  fetched=$(date +%s.%N)
  find "$work/plain" -name '*.bin' -type f -exec sync -d {} +
  end=$(date +%s.%N)
  [ "$(awk '$1 == 200' "$work/downloads.out" | wc -l)" -eq "$files" ] || fail "curl did not fetch every file"
  [ "$(find "$work/plain" -name '*.bin' -type f | wc -l)" -eq "$files" ] || fail "curl's folder lacks files"
  same_samples "$work/plain"
  connects=$(awk '{n += $2} END {print n}' "$work/downloads.out")
  # curl without a process start per page: its downloads, and the pages as long as the peer took.
  t=$(echo "$(elapsed "$listed" "$fetched") + $(awk '{t += $1} END {print t}' "$work/answered")" | bc)
  awk '{print $3}' "$work/downloads.out" >>"$work/answered"

  c=$(elapsed "$start" "$fetched") && s=$(elapsed "$start" "$end")
  a=$(awk '{t += $1} END {print t}' "$work/answered")
  echo "$p" >>"$work/b.program" && echo "$c" >>"$work/b.curl" && echo "$t" >>"$work/b.tight"
  echo "$s" >>"$work/b.synced" && echo "$a" >>"$work/b.peer"
  printf 'run %d: kelvor-fwm cloud-sync %.2f s (%.3f ms/file, peak RSS %s MB); curl %.2f s (%.3f ms/file: %d pages %.2f s, downloads on %d connection %.2f s), + sync -d of each file %.2f s; the peer'"'"'s answers %.2f s\n' \
    "$run" "$p" "$(echo "1000 * $p / $files" | bc -l)" "$rss" "$c" "$(echo "1000 * $c / $files" | bc -l)" \
    "$pages" "$(elapsed "$start" "$listed")" "$connects" "$(elapsed "$listed" "$fetched")" "$s" "$a"
  printf '       curl with the pages at the peer'"'"'s answer time %.2f s\n' "$t"
done
p=$(median <"$work/b.program") && c=$(median <"$work/b.curl") && s=$(median <"$work/b.synced")
a=$(median <"$work/b.peer") && t=$(median <"$work/b.tight")
printf 'median: program %.3f ms/file, curl %.3f ms/file: ratio %.2f (goal <= 1.5)\n' \
  "$(echo "1000 * $p / $files" | bc -l)" "$(echo "1000 * $c / $files" | bc -l)" "$(echo "$p / $c" | bc -l)"
printf '        curl with the pages at the peer'"'"'s answer time %.3f ms/file: ratio %.2f; curl + sync -d %.3f ms/file: ratio %.2f; the peer'"'"'s answers %.3f ms/file: ratio %.2f\n' \
  "$(echo "1000 * $t / $files" | bc -l)" "$(echo "$p / $t" | bc -l)" "$(echo "1000 * $s / $files" | bc -l)" \
  "$(echo "$p / $s" | bc -l)" "$(echo "1000 * $a / $files" | bc -l)" "$(echo "$p / $a" | bc -l)"

echo "== c. the same $files files, second sync: nothing to fetch"
# The data folder of b's last program run, with its index: the program lists, compares and fetches nothing.
: >"$work/c.program" && : >"$work/c.curl" && : >"$work/c.peer"
for run in $(seq "$runs"); do
  before=$(downloads)
  lists=$(grep -c '"/2/files/list_folder"' "$work/peer.out")
  program
  grep -q '^No Files to Download' "$work/fwm.out" || fail "the second sync was not empty: $(tail -n 3 "$work/fwm.out")"
  [ "$(downloads)" -eq "$before" ] || fail "the second sync downloaded"
  [ "$(grep -c '"/2/files/list_folder"' "$work/peer.out")" -eq $((lists + 1)) ] || fail "the program did not list"

  : >"$work/answered"
  start=$(date +%s.%N)
  curl_pages
  end=$(date +%s.%N)
  [ "$(cat "$work/pages"/* | grep -o '"\.tag": "file"' | wc -l)" -eq "$files" ] || fail "curl's pages lack files"

  c=$(elapsed "$start" "$end") && a=$(awk '{t += $1} END {print t}' "$work/answered")
  echo "$p" >>"$work/c.program" && echo "$c" >>"$work/c.curl" && echo "$a" >>"$work/c.peer"
  printf 'run %d: kelvor-fwm cloud-sync %.2f s (peak RSS %s MB); curl, one call per page, %.2f s (%d pages); the peer'"'"'s answers %.2f s\n' \
    "$run" "$p" "$rss" "$c" "$pages" "$a"
done
p=$(median <"$work/c.program") && c=$(median <"$work/c.curl") && a=$(median <"$work/c.peer")
printf 'median: program %.2f s, curl %.2f s: ratio %.2f (goal <= 1.3); the peer'"'"'s answers %.2f s: ratio %.2f\n' \
  "$p" "$c" "$(echo "$p / $c" | bc -l)" "$a" "$(echo "$p / $a" | bc -l)"
