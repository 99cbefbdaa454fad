#!/usr/bin/env bash
# Makes the Windows package: KelvorFirmwareManager-<version>-windows-x86_64.zip, a per-user install
# (unpack anywhere and run kelvor-firmware-manager.exe) and the package the update client installs on
# Windows. At its top the marker and the two starters; in versions\<version>\ both programs, every
# DLL they load (found by following their imports), the Qt plugins for the window system, styles and
# TLS, all stripped, and the notices and licence texts of those libraries (THIRD-PARTY-NOTICES.txt,
# licenses\). Beside it KelvorFirmwareManager-<version>-windows-x86_64-setup.exe, the per-user
# installer of the same files (NSIS). Every program and the installer are signed when
# KFM_SIGN_CERT and KFM_SIGN_KEY name the publisher's certificate and key (scripts/windows-sign.sh).
# Ends up in build-windows/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-build.sh -DBUILD_TESTING=OFF
command -v zip >/dev/null || { echo "zip is missing (apt-get install zip)" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis is missing (apt-get install nsis)" >&2; exit 1; }

stage=$windows_build/stage
rm -rf "$stage" && mkdir -p "$stage"
cmake --install "$windows_build" --component portable --prefix "$stage" >/dev/null
version=$(awk '{print $2}' "$stage/KelvorFirmwareManager.install")
own=$stage/versions/$version
[ -f "$own/kelvor-firmware-manager.exe" ] || { echo "no versions/$version in the staged install" >&2; exit 1; }
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
  tls/qschannelbackend.dll tls/qcertonlybackend.dll; do
  mkdir -p "$own/$(dirname "$plugin")"
  cp "$windows_prefix/plugins/$plugin" "$own/$plugin"
done

# The DLLs a binary imports, found in the toolchain's folders; the system's own are not shipped.
dll_folders=("$windows_prefix/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
find_dll() {
  local folder
  for folder in "${dll_folders[@]}"; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return; }
  done
  return 0 # a system DLL
}
queue=("$own"/*.exe "$own"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  binary=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -f "$own/$dll" ] && continue
    source_dll=$(find_dll "$dll")
    [ -n "$source_dll" ] || continue
    cp "$source_dll" "$own/$dll"
    queue+=("$own/$dll")
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
# The starters are linked statically: they load no DLL of ours, so they never need a version's folder.
for starter in "$stage"/*.exe; do
  if x86_64-w64-mingw32-objdump -p "$starter" | sed -n 's/^\s*DLL Name: //p' | while read -r dll; do
    [ -n "$(find_dll "$dll")" ] && echo "$dll"
  done | grep -q .; then
    echo "the starter $starter loads a DLL that is not the system's" >&2
    exit 1
  fi
done
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
scripts/windows-notices.sh "$own" "$windows_prefix" "$KFM_WINDOWS_CACHE/src"

find "$stage" -name '*.exe' -print0 | xargs -0 scripts/windows-sign.sh

mkdir -p "$windows_build/packages"
zip_file=$windows_build/packages/KelvorFirmwareManager-$version-windows-x86_64.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr9 "$zip_file" .)
setup_file=$windows_build/packages/KelvorFirmwareManager-$version-windows-x86_64-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$windows_build/data/kelvor-firmware-manager.ico" \
  -DOUTFILE="$setup_file" data/windows/installer.nsi
scripts/windows-sign.sh "$setup_file"
ls -l "$zip_file" "$setup_file"
