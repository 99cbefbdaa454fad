#!/usr/bin/env bash
# The desktop entry, the AppStream file and the man pages pass their validators, and the man page of
# kelvor-fwm describes every command and option that the program's own help lists.
# Usage: check-desktop-files.sh SOURCE_DIR BUILD_DIR KELVOR_FWM
set -euo pipefail
source_dir=$1 build_dir=$2 fwm=$3
app_id=org.kelvor.KelvorFirmwareManager
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

desktop-file-validate "$source_dir/data/$app_id.desktop" || fail "the desktop entry does not validate"
grep -qx "StartupWMClass=KelvorFirmwareManager" "$source_dir/data/$app_id.desktop" ||
  fail "the desktop entry's StartupWMClass is not the window's class"
# A setup file opens in the program: the entry takes a file and names the type the MIME file gives.
grep -qx "Exec=kelvor-firmware-manager %f" "$source_dir/data/$app_id.desktop" ||
  fail "the desktop entry does not pass the file it opens"
grep -qx "MimeType=application/x-kelvor-setup;" "$source_dir/data/$app_id.desktop" ||
  fail "the desktop entry does not name the setup file's type"
mime=$(mktemp -d)
mkdir -p "$mime/mime/packages"
cp "$source_dir/data/$app_id.xml" "$mime/mime/packages/"
if ! found=$(XDG_DATA_DIRS="$mime" update-mime-database "$mime/mime" 2>&1) || grep -qiE "warning|error" <<<"$found"; then
  fail "update-mime-database finds fault with $app_id.xml: $found"
fi
grep -q "application/x-kelvor-setup" "$mime/mime/globs2" || fail "the MIME database has no glob for .kvpf"
grep -q "Kelvor Setup File" "$mime/mime/application/x-kelvor-setup.xml" || fail "the type is not named \"Kelvor Setup File\""
rm -rf "$mime"
if ! appstreamcli validate --no-net "$build_dir/data/$app_id.metainfo.xml"; then
  appstreamcli validate --no-net --explain "$build_dir/data/$app_id.metainfo.xml" || true
  fail "the AppStream file does not validate"
fi
grep -q "<release version=\"$("$fwm" --version | cut -d' ' -f2)\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"/>" \
  "$build_dir/data/$app_id.metainfo.xml" || fail "the AppStream release is not this build's version"

for page in kelvor-fwm kelvor-firmware-manager; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$build_dir/data/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man reports on $page.1: $warnings"
  lexgrog "$build_dir/data/$page.1" >/dev/null || fail "$page.1 has no NAME section whatis can read"
done

# The page as a reader sees it, with every command's and option's name as the program spells it.
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$build_dir/data/kelvor-fwm.1" 2>/dev/null | sed 's/\x08.//g')
commands=$("$fwm" --help | sed -n 's/^  \([a-z][a-z-]*\)$/\1/p')
[ -n "$commands" ] || fail "kelvor-fwm --help lists no command"
for command in $commands; do
  # The command's subsection: its heading (indented 3) up to the next heading.
  section=$(awk -v c="$command" '/^[^ ]/ || /^   [^ ]/ { on = ($1 == c) } on' <<<"$page")
  [ -n "$section" ] || fail "the man page has no section for the command $command"
  for option in $("$fwm" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    case $option in --help | --help-all) continue ;; esac
    grep -q -- "$option\b" <<<"$section" || fail "the man page's $command section does not name $option"
  done
done
grep -q -- "--version" <<<"$page" || fail "the man page does not name --version"
exit $failed
