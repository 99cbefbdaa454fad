#!/usr/bin/env bash
# Builds the .deb and the .tar.gz of this build tree with CPack and checks them as a distribution
# and a technician would: the .deb's files, its computed dependencies and lintian; the .tar.gz
# unpacked into a folder of its own and run from there.
# Usage: check-packages.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/packages/kelvorfirmwaremanager_*_amd64.deb)
tgz=$(ls "$work"/packages/KelvorFirmwareManager-*-linux-x86_64.tar.gz)
version=$(dpkg-deb -f "$deb" Version)

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/kelvor-firmware-manager ./usr/bin/kelvor-fwm \
  ./usr/share/applications/org.kelvor.KelvorFirmwareManager.desktop \
  ./usr/share/mime/packages/org.kelvor.KelvorFirmwareManager.xml \
  ./usr/share/icons/hicolor/scalable/apps/kelvor-firmware-manager.svg \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kelvor-firmware-manager.png \
  ./usr/share/metainfo/org.kelvor.KelvorFirmwareManager.metainfo.xml \
  ./usr/share/man/man1/kelvor-fwm.1.gz ./usr/share/man/man1/kelvor-firmware-manager.1.gz \
  ./usr/share/doc/kelvorfirmwaremanager/copyright ./usr/share/doc/kelvorfirmwaremanager/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the .deb lacks $path"
done
# The program loads its network module from the system's library folder for it.
grep -qE '^\./usr/lib/([^/]+/)?kelvor-firmware-manager/kelvor-firmware-manager-net\.so$' <<<"$contents" ||
  fail "the .deb lacks the network module in /usr/lib/.../kelvor-firmware-manager/"
# Installed by the system's package manager, the program is never replaced by its own update client.
! grep -q "KelvorFirmwareManager.install" <<<"$contents" || fail "the .deb holds the update marker"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libqt6network6 libcurl4 libsodium23 libarchive13 qt6-qpa-plugins; do
  grep -q "\b$library\b" <<<"$depends" || fail "the .deb's Depends do not name $library: $depends"
done

if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian finds errors in the .deb"
fi
cat "$work/lintian.log"

# The archive is a per-user install: the marker and the starters at its top, the version in a folder
# of its own below "versions"; it runs from wherever it is unpacked.
mkdir "$work/somewhere else" "$work/cwd"
tar -xzf "$tgz" -C "$work/somewhere else"
folder="$work/somewhere else"
own="$folder/versions/$version"
for marker in "$folder" "$own"; do
  [ "$(cat "$marker/KelvorFirmwareManager.install")" = "KelvorFirmwareManager $version" ] ||
    fail "the archive's marker in $marker does not name version $version"
done
for program in kelvor-firmware-manager kelvor-fwm; do
  [ -x "$folder/$program" ] || fail "the archive has no starter $program at its top"
  [ -x "$own/$program" ] || fail "the archive has no $program in versions/$version"
  # A starter needs nothing but the C library: it never changes, whatever a version brings.
  ! ldd "$folder/$program" | grep -qi "qt6" || fail "the starter $program links Qt"
done
[ -f "$own/kelvor-firmware-manager-net.so" ] || fail "the archive has no network module beside the program"
[ -f "$own/share/applications/org.kelvor.KelvorFirmwareManager.desktop" ] || fail "the archive has no desktop entry"
printed=$(cd "$work/cwd" && "$folder/kelvor-fwm" --version)
[ "$printed" = "kelvor-fwm $version" ] || fail "the unpacked kelvor-fwm printed \"$printed\""
# Started through the starter, the program ran from its version's folder.
[ -f "$own/KelvorFirmwareManager.running" ] || fail "the starter did not run versions/$version/kelvor-fwm"
# The update client takes the archive as a package of this version.
mkdir "$work/release"
"$folder/kelvor-fwm" update-keygen --secret "$work/publisher.key" --public "$work/publisher.pub" >/dev/null
"$folder/kelvor-fwm" sign-update --secret "$work/publisher.key" --version "$version" \
  --package "linux-x86_64=$tgz" --out "$work/release" >/dev/null || fail "sign-update refuses the archive"
exit $failed
