#!/usr/bin/env bash
# Times a mail with two 25 MB attachments over SMTP with STARTTLS on loopback, side by side with the
# plainest tool doing the same work: curl sending a prepared MIME file of the same size. Alternates the
# two, prints each run's wall time, CPU (user + sys) and peak RSS, then the medians and the ratios.
# Run by hand, after a release build:
#   bench/mail-send.sh [BUILD_DIR] [RUNS]
#
# The peer is tests/peers/smtp_peer.py with --sink: it takes the message in large reads and reports
# only its size. As the tests run it, it reads line by line, parses the mail and prints it as JSON:
# about 10 s of CPU for one such message on a 2-core development machine, which capped both clients
# alike. With --sink it costs about 0.5 s a message (Python's TLS and the search for the final dot);
# its CPU time for each send is printed, so what the peer alone costs can be told apart. A first send
# of a one-line attachment shows the program's peak RSS without the large files: the large sends
# should stay near it, as the attachments are streamed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-5}
fwm=$PWD/$build/src/cli/kelvor-fwm
[ -x "$fwm" ] || { echo "no $fwm: build the release tree first" >&2; exit 2; }
work=$(mktemp -d)
peer=
trap '[ -z "$peer" ] || kill "$peer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mb=25

# The folder the mail is sent from: two attachments that do not compress.
mkdir -p "$work/folder"
for name in first second; do head -c $((mb * 1024 * 1024)) /dev/urandom >"$work/folder/$name.bin"; done

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost 2>/dev/null
mkfifo "$work/peer.in"
/usr/bin/python3 tests/peers/smtp_peer.py --cert "$work/cert.pem" --key "$work/key.pem" --user bench \
  --password bench-pw --sink --lifetime 3600 <"$work/peer.in" >"$work/peer.out" 2>/dev/null &
peer=$!
exec 3>"$work/peer.in"
for _ in $(seq 50); do grep -q ready "$work/peer.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*"ready": \([0-9]*\).*/\1/p' "$work/peer.out" | head -1)
[ -n "$port" ] || { echo "the SMTP peer did not start" >&2; exit 1; }

cat >"$work/deploy.ini" <<EOF
[Mail]
Host=127.0.0.1
Port=$port
UserName=bench
Password=bench-pw
SenderAddress=bench@kelvor.example
SoftwareName=Software Desk
SoftwareAddress=sw@kelvor.example
CaFile=$work/cert.pem
EOF

# curl trusts what the program trusts: the system's roots and the configured certificate, which the
# program adds to them.
cat /etc/ssl/certs/ca-certificates.crt "$work/cert.pem" >"$work/trust.pem"

# The same mail for curl, as a client that builds it in advance sends it: headers, a text part and
# both attachments in base64 lines of 76 characters, every line ending in CR LF.
{
  printf 'From: bench@kelvor.example\r\nTo: sw@kelvor.example\r\nSubject: bench\r\nMIME-Version: 1.0\r\n'
  printf 'Content-Type: multipart/mixed; boundary=kfm-bench\r\n\r\n'
  printf -- '--kfm-bench\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nBench\r\n'
  for name in first second; do
    printf -- '--kfm-bench\r\nContent-Type: application/octet-stream\r\n'
    printf 'Content-Disposition: attachment; filename="%s.bin"\r\nContent-Transfer-Encoding: base64\r\n\r\n' "$name"
    base64 -w 76 "$work/folder/$name.bin" | sed 's/$/\r/'
  done
  printf -- '--kfm-bench--\r\n'
} >"$work/prepared.eml"

# The peer's user + system CPU seconds so far.
peer_cpu() { awk '{printf "%.2f\n", ($14 + $15) / 100}' "/proc/$peer/stat"; }
# Waits for the peer to report the `n`th message and prints its size in bytes.
received() {
  local n=$1
  for _ in $(seq 300); do
    [ "$(grep -c '"size"' "$work/peer.out")" -ge "$n" ] && break
    sleep 0.1
  done
  grep '"size"' "$work/peer.out" | sed -n "${n}p" | sed 's/.*"size": \([0-9]*\).*/\1/'
}

# One send, into $work/last: wall seconds, CPU seconds, peak RSS in MB, the peer's CPU seconds and the
# size it received. A send that fails ends the bench with what it printed.
timed() {
  local before after size wall user sys rss
  before=$(peer_cpu)
  if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/output" 2>&1; then
    cat "$work/output" >&2
    exit 1
  fi
  messages=$((messages + 1))
  size=$(received "$messages")
  after=$(peer_cpu)
  read -r wall user sys rss <"$work/time"
  echo "$wall $(echo "$user + $sys" | bc) $((rss / 1024)) $(echo "$after - $before" | bc) $size" >"$work/last"
}

messages=0
mkdir -p "$work/small"
echo small >"$work/small/small.bin"
timed "$fwm" send-mail --config "$work/deploy.ini" --folder "$work/small" --types all --tick small.bin --to software \
  --note bench
read -r sw sc sr _ <"$work/last"
printf 'kelvor-fwm send-mail of a one-line attachment: %.2f s, CPU %.2f s, %d MB\n' "$sw" "$sc" "$sr"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for file in pw pc pr pp cw cc cr cp; do : >"$work/$file"; done
for run in $(seq "$runs"); do
  timed "$fwm" send-mail --config "$work/deploy.ini" --folder "$work/folder" --types all --tick first.bin \
    --tick second.bin --to software --note bench
  read -r pw pc pr pp psize <"$work/last"
  timed curl -sS --ssl-reqd --cacert "$work/trust.pem" -u bench:bench-pw --mail-from bench@kelvor.example \
    --mail-rcpt sw@kelvor.example -T "$work/prepared.eml" "smtp://127.0.0.1:$port"
  read -r cw cc cr cp csize <"$work/last"
  for v in pw pc pr pp cw cc cr cp; do echo "${!v}" >>"$work/$v"; done
  printf 'run %d: kelvor-fwm send-mail %.2f s, CPU %.2f s, %d MB (%d bytes; peer CPU %.2f s);' \
    "$run" "$pw" "$pc" "$pr" "$psize" "$pp"
  printf ' curl -T %.2f s, CPU %.2f s, %d MB (%d bytes; peer CPU %.2f s)\n' "$cw" "$cc" "$cr" "$csize" "$cp"
done
for v in pw pc pr pp cw cc cr cp; do declare "m$v=$(median <"$work/$v")"; done
printf 'median: program %.2f s, CPU %.2f s, %d MB; curl %.2f s, CPU %.2f s, %d MB; peer CPU %.2f s / %.2f s\n' \
  "$mpw" "$mpc" "$mpr" "$mcw" "$mcc" "$mcr" "$mpp" "$mcp"
printf 'ratio program/curl: wall %.2f (goal <= 1.2), CPU %.2f (goal <= 2), peak RSS %.2f\n' \
  "$(echo "$mpw / $mcw" | bc -l)" "$(echo "$mpc / $mcc" | bc -l)" "$(echo "$mpr / $mcr" | bc -l)"
