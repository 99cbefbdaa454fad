#!/usr/bin/env bash
# Times kelvor-fwm cloud-sync against the cloud store's peer of the tests on loopback, side by side with its
# durable floor on the same peer, alternating the two RUNS times:
#   first:  the first sync of FIRST_FILES (3,000) files of 200 bytes in 30 folders into an empty data folder,
#           the program's output to a log file (as a script runs it), against the listing pages read by one
#           process, one curl fetching every file on one kept connection, and one `sync -f` of the folder;
#   second: the second sync of SECOND_FILES (10,000) files in 100 folders, nothing to fetch, against the
#           listing pages read by one process (python3, one connection, each page parsed for its cursor).
# BUSY=1 runs a writer on the same disk beside both sides (bench/busy-disk.sh). Prints each run and the
# medians, and last one summary line per job:
#   RATIO <job> <program_s> <floor_s> <ratio>
# Run by hand, after a release build:   [BUSY=1] bench/cloud-sync.sh [BUILD_DIR] [RUNS]
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-5}
first_files=${FIRST_FILES:-3000}
second_files=${SECOND_FILES:-10000}
[[ $build = /* ]] || build=$PWD/$build
fwm=${FWM:-$build/src/cli/kelvor-fwm}
[ -x "$fwm" ] || { echo "no $fwm: build the release tree first" >&2; exit 2; }
. bench/busy-disk.sh
# The work folder on the disk the program writes to in use, not on a tmpfs /tmp.
work=$(mktemp -d -p "${BENCH_DIR:-$PWD}" .bench-sync.XXXXXX)
peer=
trap 'busy_stop; exec 3>&- || true; [ -z "$peer" ] || kill "$peer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
appkey=bench-app-key
refresh=bench-refresh-token
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent # never a real keyring: the tokens go to TokenFile
export HOME=$work

fail() { echo "cloud-sync bench: $*" >&2; exit 1; }
now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
downloads() { grep -c '"/2/files/download"' "$work/peer.out" || true; }
lists() { grep -c '"/2/files/list_folder"' "$work/peer.out" || true; }

# `count` files of 200 bytes in `folders` folders under $1.
make_store() {
  local per=$(($2 / $3)) d
  for d in $(seq -w 0 $(($3 - 1))); do
    mkdir -p "$1/f$d"
    head -c $((200 * per)) /dev/urandom | split -b 200 -d -a 4 --additional-suffix=.bin - "$1/f$d/file"
  done
  [ "$(find "$1" -type f | wc -l)" -eq "$2" ] || fail "the store under $1 was not made"
  sleep 1.1 # a file changed within the last second is hashed again at each listing by the peer
}

. bench/cloud-peer.sh

# The program into $work/data, its output to $work/fwm.log; sets p (seconds) and cpu (its user + system
# seconds: what it spends of its own while both sides wait for the peer).
program() {
  sync -f "$work"
  local start end
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/fwm.time" \
    "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/data" >"$work/fwm.log" 2>&1 ||
    fail "kelvor-fwm cloud-sync failed: $(tail -n 3 "$work/fwm.log")"
  end=$(now)
  p=$(elapsed "$start" "$end")
  cpu=$(awk '{print $1 + $2}' "$work/fwm.time")
}

# Every listing page, read by one process on one connection, each parsed for the cursor of the next; the
# pages go to $work/pages. Prints the number of file entries.
cat >"$work/pages.py" <<'PY'
import http.client, json, socket, sys
host, port, token, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
connection = http.client.HTTPConnection(host, port)
# http.client sends a request's head and body apart: without this each page would wait for a delayed ACK.
connection.connect()
connection.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
headers = {"Authorization": "Bearer " + token, "Content-Type": "application/json"}
path, body, n, files = "/2/files/list_folder", json.dumps({"path": "", "recursive": True}), 0, 0
while True:
    connection.request("POST", path, body, headers)
    reply = connection.getresponse()
    data = reply.read()
    if reply.status != 200:
        sys.exit("page %d: HTTP %d" % (n, reply.status))
    with open("%s/%d" % (out, n), "wb") as f:
        f.write(data)
    page = json.loads(data)
    files += sum(1 for e in page["entries"] if e[".tag"] == "file")
    if not page["has_more"]:
        break
    path, body, n = "/2/files/list_folder/continue", json.dumps({"cursor": page["cursor"]}), n + 1
print(files)
PY
pages() {
  rm -rf "$work/pages" && mkdir "$work/pages"
  /usr/bin/python3 "$work/pages.py" 127.0.0.1 "$port" "$token" "$work/pages"
}

# The same few files (the first, the middle and the last), byte for byte, under the store $1 and under $2.
same_samples() {
  local sample
  for sample in $(cd "$1" && find . -type f | sort | awk '{a[NR] = $0} END {print a[1], a[int(NR / 2)], a[NR]}'); do
    cmp -s "$1/$sample" "$2/$sample" || fail "$2/$sample is not the store's"
  done
}

summary=()
# Medians of the two sides' times in $work/$1.program and $work/$1.floor, with the floor named $2.
report() {
  local p f r
  p=$(median <"$work/$1.program") && f=$(median <"$work/$1.floor")
  r=$(echo "$p / $f" | bc -l)
  printf 'median: program %.3f s (CPU %.2f s), %s %.3f s: ratio %.2f\n' "$p" "$(median <"$work/$1.cpu")" "$2" "$f" "$r"
  summary+=("$(printf 'RATIO %s %.3f %.3f %.2f' "$1" "$p" "$f" "$r")")
}

echo "== first sync: $first_files files of 200 bytes in 30 folders ($(busy_note); load $(cut -d' ' -f1-3 /proc/loadavg))"
make_store "$work/first" "$first_files" 30
start_peer "$work/first"
# One curl process for every file, each request with its own argument and output; one connection.
(cd "$work/first" && find . -type f | sort) | while read -r f; do
  f=${f#.}
  printf 'url = "%s/2/files/download"\nrequest = "POST"\nheader = "Authorization: Bearer %s"\n' "$base" "$token"
  printf 'header = "Dropbox-API-Arg: {\\"path\\": \\"%s\\"}"\noutput = "%s/plain%s"\n' "$f" "$work" "$f"
  printf 'create-dirs\nfail\nwrite-out = "%%{http_code} %%{num_connects}\\n"\nnext\n'
done | sed '$d' >"$work/downloads.curl"
busy_start "$work"
: >"$work/first.program" && : >"$work/first.floor" && : >"$work/first.cpu"
for run in $(seq "$runs"); do
  rm -rf "$work/data"
  before=$(downloads)
  program
  grep -q "^$first_files Files Downloaded" "$work/fwm.log" || fail "the program did not fetch the files: $(tail -n 3 "$work/fwm.log")"
  [ "$(downloads)" -eq $((before + first_files)) ] || fail "the program did not download each file once"
  same_samples "$work/first" "$work/data"

  rm -rf "$work/plain" && mkdir "$work/plain" && sync -f "$work"
  start=$(now)
  pages >/dev/null
  curl -s -K "$work/downloads.curl" >"$work/downloads.out"
  sync -f "$work/plain"
  end=$(now)
  f=$(elapsed "$start" "$end")
  [ "$(awk '$1 == 200' "$work/downloads.out" | wc -l)" -eq "$first_files" ] || fail "curl did not fetch every file"
  [ "$(awk '{n += $2} END {print n}' "$work/downloads.out")" -eq 1 ] || fail "curl used more than one connection"
  same_samples "$work/first" "$work/plain"
  echo "$p" >>"$work/first.program" && echo "$f" >>"$work/first.floor" && echo "$cpu" >>"$work/first.cpu"
  printf 'run %d: kelvor-fwm cloud-sync %.3f s (CPU %.2f s); pages + one curl + sync -f %.3f s\n' "$run" "$p" "$cpu" "$f"
done
busy_stop
report first "pages + one curl + sync -f"
rm -rf "$work/first" "$work/plain" "$work/data"

echo "== second sync: $second_files files in 100 folders, nothing to fetch ($(busy_note); load $(cut -d' ' -f1-3 /proc/loadavg))"
make_store "$work/second" "$second_files" 100
start_peer "$work/second"
program # the first sync, untimed: the data folder and its index
grep -q "^$second_files Files Downloaded" "$work/fwm.log" || fail "the first sync failed: $(tail -n 3 "$work/fwm.log")"
busy_start "$work"
: >"$work/second.program" && : >"$work/second.floor" && : >"$work/second.cpu"
for run in $(seq "$runs"); do
  before=$(downloads) && listed=$(lists)
  program
  grep -q '^No Files to Download' "$work/fwm.log" || fail "the second sync was not empty: $(tail -n 3 "$work/fwm.log")"
  [ "$(downloads)" -eq "$before" ] || fail "the second sync downloaded"
  [ "$(lists)" -eq $((listed + 1)) ] || fail "the program did not list"

  start=$(now)
  n=$(pages)
  end=$(now)
  f=$(elapsed "$start" "$end")
  [ "$n" -eq "$second_files" ] || fail "the pages list $n files"
  echo "$p" >>"$work/second.program" && echo "$f" >>"$work/second.floor" && echo "$cpu" >>"$work/second.cpu"
  printf 'run %d: kelvor-fwm cloud-sync %.3f s (CPU %.2f s); the pages by one process %.3f s (%d pages)\n' \
    "$run" "$p" "$cpu" "$f" "$(find "$work/pages" -type f | wc -l)"
done
busy_stop
report second "the pages by one process"
printf '%s\n' "${summary[@]}"
