#!/usr/bin/env bash
# Makes the Windows package: KelvorFirmwareManager-<version>-windows-x86_64.zip, the program folder
# the update client installs on Windows (unpack anywhere and run kelvor-firmware-manager.exe). It holds
# both programs, every DLL they load (found by following their imports), the Qt plugins for the
# window system, styles and TLS, all stripped, and the notices and licence texts of those libraries
# (THIRD-PARTY-NOTICES.txt, licenses/). Ends up in build-windows/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-build.sh -DBUILD_TESTING=OFF
command -v zip >/dev/null || { echo "zip is missing (apt-get install zip)" >&2; exit 1; }

stage=$windows_build/stage
rm -rf "$stage" && mkdir -p "$stage"
cmake --install "$windows_build" --component portable --prefix "$stage" >/dev/null
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
  tls/qschannelbackend.dll tls/qcertonlybackend.dll; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$windows_prefix/plugins/$plugin" "$stage/$plugin"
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
queue=("$stage"/*.exe "$stage"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  binary=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -f "$stage/$dll" ] && continue
    source_dll=$(find_dll "$dll")
    [ -n "$source_dll" ] || continue
    cp "$source_dll" "$stage/$dll"
    queue+=("$stage/$dll")
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
scripts/windows-notices.sh "$stage" "$windows_prefix" "$KFM_WINDOWS_CACHE/src"

version=$(awk '{print $2}' "$stage/KelvorFirmwareManager.install")
mkdir -p "$windows_build/packages"
zip_file=$windows_build/packages/KelvorFirmwareManager-$version-windows-x86_64.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr9 "$zip_file" .)
ls -l "$zip_file"
