#!/usr/bin/env bash
# Checks the Windows installer as a technician and an IT department meet it, under wine in a fresh
# prefix: signed (with a throw-away certificate made here), a silent per-user install with its Start
# menu entry, its "Apps & features" entry and the .kvpf type; a setup file opened by its type; an
# upgrade in place by a newer installer that keeps the user's data; a silent uninstall that leaves
# nothing of the program and keeps that data.
# Usage: check-windows-installer.sh WINDOWS_BUILD_DIR   (after scripts/package-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)
stage=$build/stage
version=$(awk '{print $2}' "$stage/KelvorFirmwareManager.install")
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
reg_value() { # KEY NAME: the value's text; NAME "(Default)" is the key's own value
  local which=(/v "$2")
  [ "$2" != "(Default)" ] || which=(/ve)
  wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
    awk -v v="$2" 'index($0, "    " v " ") == 1 { sub(/^ +.* +REG_[A-Z_]+ +/, ""); print }' || true
}

# A throw-away publisher: the installers and every program in them signed as a release is.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign.key" -out "$work/sign.pem" -days 2 \
  -subj "/CN=Kelvor Test Publisher" -addext extendedKeyUsage=codeSigning 2>/dev/null
export KFM_SIGN_CERT=$work/sign.pem KFM_SIGN_KEY=$work/sign.key
make_stage() { # VERSION: the staged programs as that version, signed, in $work/stage-VERSION
  local v=$1 copy=$work/stage-$1
  rm -rf "$copy" && mkdir -p "$copy/versions"
  cp "$stage"/*.exe "$copy/"
  cp -r "$stage/versions/$version" "$copy/versions/$v"
  printf 'KelvorFirmwareManager %s\n' "$v" | tee "$copy/KelvorFirmwareManager.install" >"$copy/versions/$v/KelvorFirmwareManager.install"
  find "$copy" -name '*.exe' -print0 | xargs -0 scripts/windows-sign.sh >/dev/null
}
make_setup() { # VERSION OUT: an installer of the staged programs as that version
  make_stage "$1"
  makensis -V1 -DVERSION="$1" -DSTAGE="$work/stage-$1" -DICON="$build/data/kelvor-firmware-manager.ico" \
    -DOUTFILE="$2" data/windows/installer.nsi
  scripts/windows-sign.sh "$2" >/dev/null
}
make_setup "$version" "$work/setup.exe"
make_setup 99.0.0.0 "$work/setup-newer.exe"
for file in "$work/setup.exe" "$work/stage-$version"/*.exe "$work/stage-$version/versions/$version"/*.exe; do
  osslsigncode verify -CAfile "$work/sign.pem" -in "$file" >/dev/null 2>&1 || fail "osslsigncode does not verify $file"
done

wineboot -i >/dev/null 2>&1 || true
wineserver -w
local_app=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Local
[ -d "$local_app" ] || local_app=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Local' | head -1)
install=$local_app/Programs/KelvorFirmwareManager
menu=$(dirname "$local_app")/Roaming/Microsoft/Windows/Start\ Menu/Programs
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvorFirmwareManager'

wine "$work/setup.exe" /S || fail "the silent install ended with $?"
wineserver -w
[ "$(cat "$install/KelvorFirmwareManager.install" 2>/dev/null)" = "KelvorFirmwareManager $version" ] ||
  fail "no install of version $version in $install"
[ -f "$menu/Kelvor Firmware Manager.lnk" ] || fail "no Start menu entry"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "the uninstall entry does not name $version"
[ "$(reg_value "$uninstall_key" Publisher)" = "Kelvor" ] || fail "the uninstall entry names no publisher"
[ "$(reg_value 'HKCU\Software\Classes\.kvpf' '(Default)')" = "KelvorFirmwareManager.SetupFile" ] ||
  fail "the .kvpf type is not registered"
[ "$(reg_value 'HKCU\Software\Classes\KelvorFirmwareManager.SetupFile' '(Default)')" = "Kelvor Setup File" ] ||
  fail "the type is not named \"Kelvor Setup File\""

# A setup file opened by its type: the program takes it as File Open does and keeps its folder.
# wine's HKCR does not show the user's own classes as Windows' does (wine start finds no association),
# so the command the type names is run as Windows would run it for a double-click.
mkdir -p "$work/mail"
cp tests/data/CliSetupUtf8.kvpf "$work/mail/crane7.kvpf"
command=$(reg_value 'HKCU\Software\Classes\KelvorFirmwareManager.SetupFile\shell\open\command' '(Default)')
[[ "$command" == *'" "%1"' ]] || fail "the type's Open command does not pass the file: $command"
program=${command#\"}
program=${program%%\"*}
(cd "$work/mail" && WINEQT_QPA_PLATFORM=offscreen wine "$program" "$(winepath -w "$work/mail/crane7.kvpf")" \
  >/dev/null 2>&1 &)
opened=""
for _ in $(seq 120); do
  opened=$(reg_value 'HKCU\Software\Kelvor\KelvorFirmwareManager' 'Browse Path')
  [ -n "$opened" ] && break
  sleep 0.5
done
[[ "$opened" == *mail* ]] || fail "crane7.kvpf did not open in the program (its browse folder is \"$opened\")"
wineserver -k 2>/dev/null || true
wineserver -w

# The program's own update of the install: a newer signed package from an FTP server on loopback
# (plain FTP: wine's TLS cannot end a protected data connection), then the Start menu entry starts
# the new version.
zip_version=98.0.0.0
make_stage "$zip_version"
mkdir -p "$work/server/systemfw" "$work/keys"
package=$work/KelvorFirmwareManager-$zip_version-windows-x86_64.zip
(cd "$work/stage-$zip_version" && zip -qr9 "$package" .)
fwm() { wine "$install/kelvor-fwm.exe" "$@" 2>&1 | tr -d '\r'; }
win() { winepath -w "$1" 2>/dev/null; }
fwm update-keygen --secret "$(win "$work/keys/update.key")" --public "$(win "$work/keys/update.pub")" >/dev/null
fwm sign-update --secret "$(win "$work/keys/update.key")" --version "$zip_version" \
  --package "windows-x86_64=$(win "$package")" --out "$(win "$work/server/systemfw")" >/dev/null ||
  fail "sign-update refused the Windows package"
mkfifo "$work/peer.in"
/usr/bin/python3 tests/peers/ftp_peer.py --root "$work/server" --user kfm-install --password 'Inst#4ll-pw' --no-tls \
  --lifetime 300 <"$work/peer.in" >"$work/peer.out" 2>/dev/null &
exec 3>"$work/peer.in"
for _ in $(seq 100); do grep -q ready "$work/peer.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*"ready": \([0-9]*\).*/\1/p' "$work/peer.out" | head -1)
printf '[Update]\nHost=127.0.0.1\nPort=%s\nUserName=kfm-install\nPassword=Inst#4ll-pw\nEncryption=none\nPublicKey=%s\n' \
  "$port" "$(tail -n 1 "$work/keys/update.pub" | tr -d '\r\n')" >"$work/deploy.ini"
updated=$(fwm check-update --config "$(win "$work/deploy.ini")" --install)
grep -q "Version $zip_version is installed" <<<"$updated" || fail "the program did not update its install: $updated"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$zip_version" ] || fail "the uninstall entry does not follow the update"
exec 3>&-
(WINEQT_QPA_PLATFORM=offscreen wine start /unix "$menu/Kelvor Firmware Manager.lnk" >/dev/null 2>&1) || true
started=""
for _ in $(seq 120); do
  [ -f "$install/versions/$zip_version/KelvorFirmwareManager.running" ] && started=yes && break
  sleep 0.5
done
[ -n "$started" ] || fail "the Start menu entry did not start version $zip_version after the update"
wineserver -k 2>/dev/null || true
wineserver -w

# The user's data, which no upgrade or uninstall may touch.
mkdir -p "$local_app/KelvorFirmwareManager/Kelvor140_mf"
echo firmware >"$local_app/KelvorFirmwareManager/Kelvor140_mf/Kv140V1.bin"
wine "$work/setup-newer.exe" /S || fail "the silent upgrade ended with $?"
wineserver -w
[ "$(cat "$install/KelvorFirmwareManager.install")" = "KelvorFirmwareManager 99.0.0.0" ] || fail "the upgrade did not switch"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "99.0.0.0" ] || fail "the uninstall entry kept the old version"
[ -n "$(reg_value 'HKCU\Software\Kelvor\KelvorFirmwareManager' 'Browse Path')" ] || fail "the upgrade lost the settings"

wine "$install/Uninstall.exe" /S || fail "the silent uninstall ended with $?"
wineserver -w
sleep 2
wineserver -w
[ ! -e "$install" ] || fail "the uninstall left $(find "$install" | head -5)"
[ ! -e "$menu/Kelvor Firmware Manager.lnk" ] || fail "the uninstall left the Start menu entry"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left its entry"
! wine reg query 'HKCU\Software\Classes\.kvpf' >/dev/null 2>&1 || fail "the uninstall left the .kvpf type"
[ -f "$local_app/KelvorFirmwareManager/Kelvor140_mf/Kv140V1.bin" ] || fail "the uninstall took the firmware catalogue"
[ -n "$(reg_value 'HKCU\Software\Kelvor\KelvorFirmwareManager' 'Browse Path')" ] || fail "the uninstall took the settings"
[ $failed -eq 0 ] && echo "the Windows installer of version $version passes"
exit $failed
