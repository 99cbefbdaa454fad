#!/usr/bin/env bash
# Cross-builds the program, kelvor-fwm and the tests for 64-bit Windows (mingw-w64) and runs the tests
# under wine through ctest, widget tests on Qt's offscreen platform. The first run builds the
# toolchain (Qt and the libraries, about half an hour of two cores; see scripts/windows-toolchain.sh)
# into ~/.cache/kelvor-windows; later runs take a few minutes.
#
# The wine prefix is the build tree's own. In it, drive E: is a removable drive (a folder of the tree,
# labelled KFMSTICK) that the stick tests write to. As root, with a loop device to spare, the drive's
# volume facts come from a real FAT32 image, so that Windows reports "FAT32" as it would for a stick;
# otherwise wine reports the folder's "NTFS".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-build.sh -DBUILD_TESTING=ON

stick=$windows_build/stick
label=KFMSTICK
mkdir -p "$stick"
printf '%s\n' "$label" >"$stick/.windows-label"
ln -sfn "$stick" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /t REG_SZ /d floppy /f >/dev/null
file_system=NTFS
loop=""
if [ "$(id -u)" -eq 0 ] && command -v losetup >/dev/null && command -v mkfs.vfat >/dev/null; then
  rm -f "$windows_build/stick.img"
  mkfs.vfat -F 32 -n "$label" -C "$windows_build/stick.img" 40000 >/dev/null
  if loop=$(losetup -r -f --show "$windows_build/stick.img" 2>/dev/null); then
    ln -sfn "$loop" "$WINEPREFIX/dosdevices/e::"
    file_system=FAT32
  else
    loop=""
  fi
fi
[ -n "$loop" ] || rm -f "$WINEPREFIX/dosdevices/e::"
# The widget tests run on Qt's offscreen platform; the test of the program's end closes its real
# windows, which wine draws on an X display: a private one, with a window manager, unless there is one.
xvfb=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
  # A window manager, so that the window a test brings to the front takes the keyboard.
  command -v openbox >/dev/null && openbox >/dev/null 2>&1 &
fi
release() {
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap release EXIT
# wine reads its drive settings when its server starts. The first programs after a start wait for
# wine's own services; one small one takes that wait instead of a test's time limit.
wineserver -k 2>/dev/null || true
wine cmd /c exit >/dev/null 2>&1 || true

export KFM_WINE_STICK="E:|Z:$stick|$label|$file_system" KFM_SCRATCH_REGISTRY=1
# Offscreen Qt on Windows takes its fonts from one folder: DejaVu, which the widget tests measure
# texts in, as on Linux.
export WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu
ctest --test-dir "$windows_build" --output-on-failure -j"$(nproc)"
wineserver -w

# The packages of the same programs, and the installer as a technician and an IT department meet it.
scripts/package-windows.sh
tests/package/check-windows-installer.sh "$windows_build"
