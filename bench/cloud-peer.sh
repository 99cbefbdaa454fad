# Sourced by the cloud benches: the cloud store's peer of the tests on loopback. Needs $work, $fwm,
# $appkey, $refresh, $peer (empty at first) and fail(); sets $base and $token.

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
  cat >"$work/deploy.ini" <<INI
[Cloud]
AppKey=$appkey
RefreshToken=$refresh
ApiBase=$base
ContentBase=$base
AuthorizeUrl=$base/oauth2/authorize
TokenUrl=$base/oauth2/token
TokenFile=$work/tokens.ini
INI
  rm -f "$work/tokens.ini"
  # Untimed: both sides sign in once and keep the token, as a later run finds it; the peer hashes the store.
  "$fwm" cloud-sync --config "$work/deploy.ini" --root "$work/scratch" --dry-run >/dev/null
  rm -rf "$work/scratch"
  token=$(curl -s -f -d grant_type=refresh_token -d "refresh_token=$refresh" -d "client_id=$appkey" \
    "$base/oauth2/token" | sed -n 's/.*"access_token": "\([^"]*\)".*/\1/p')
  [ -n "$token" ] || fail "the peer gave curl no access token"
}
