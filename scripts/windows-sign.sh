#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode (osslsigncode): with the publisher's certificate
# and key from the files KFM_SIGN_CERT and KFM_SIGN_KEY (PEM; KFM_SIGN_KEY_PASSWORD when the key is
# encrypted). Without them it signs nothing and says so on every run, so that an unsigned build is
# never taken for a release by mistake.
# Usage: windows-sign.sh FILE.exe...
set -euo pipefail
if [ -z "${KFM_SIGN_CERT:-}" ] || [ -z "${KFM_SIGN_KEY:-}" ]; then
  echo "NOT SIGNED: KFM_SIGN_CERT and KFM_SIGN_KEY name no certificate and key; $# file(s) stay unsigned" >&2
  exit 0
fi
command -v osslsigncode >/dev/null || { echo "osslsigncode is missing (apt-get install osslsigncode)" >&2; exit 1; }
for file in "$@"; do
  args=(sign -certs "$KFM_SIGN_CERT" -key "$KFM_SIGN_KEY" -h sha256 -n "Kelvor Firmware Manager"
        -i https://kelvor.example/firmware-manager -in "$file" -out "$file.signed")
  [ -z "${KFM_SIGN_KEY_PASSWORD:-}" ] || args+=(-pass "$KFM_SIGN_KEY_PASSWORD")
  osslsigncode "${args[@]}" >/dev/null
  mv "$file.signed" "$file"
done
echo "signed $# file(s) with $(basename "$KFM_SIGN_CERT")"
