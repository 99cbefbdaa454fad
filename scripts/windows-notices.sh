#!/usr/bin/env bash
# Writes the third-party notices of a Windows program folder: THIRD-PARTY-NOTICES.txt names, for every
# DLL of others in the folder, the library it belongs to, its version, its licence and the Debian
# source package it was built from; licenses/ holds each library's copyright file and the complete
# texts of the licences those files name. Everything comes from the toolchain's own sources and
# packages, so the notices change when a library does. A DLL that belongs to no known library stops
# the script, so nothing ships without its notice.
# Usage: scripts/windows-notices.sh <program folder> <toolchain prefix> <toolchain source folder>
set -euo pipefail
stage=$1
prefix=$2
sources=$3

# The DLLs the toolchain built, by the Debian source package they come from.
library_of() {
  case "$1" in
    Qt6*.dll | q*.dll) echo qt6-base ;;
    libcurl*.dll) echo curl ;;
    libarchive*.dll) echo libarchive ;;
    libsodium*.dll) echo libsodium ;;
    libzlib*.dll | zlib1.dll) echo zlib ;;
    *) return 1 ;;
  esac
}

# Licences of copyright files that do not say theirs in Debian's machine-readable form.
fallback_licence() {
  case "$1" in
    gcc-mingw-w64) echo "GPL-3 with the GCC Runtime Library Exception 3.1" ;;
    *) echo "see its copyright file" ;;
  esac
}

# The Debian package that installed a DLL of the mingw runtime.
system_package_of() {
  local folder
  for folder in /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib; do
    [ -f "$folder/$1" ] && dpkg -S "$folder/$1" 2>/dev/null | cut -d: -f1 && return 0
  done
  return 1
}

notices=$stage/THIRD-PARTY-NOTICES.txt
licenses=$stage/licenses
rm -rf "$licenses" && mkdir -p "$licenses/common"

declare -A files_of version_of copyright_of upstream_of
while IFS= read -r dll; do
  name=$(basename "$dll")
  relative=${dll#"$stage"/}
  if library=$(library_of "$name") && [ -d "$sources/$library" ]; then
    version_of[$library]=$(dpkg-parsechangelog -l "$sources/$library/debian/changelog" -S Version)
    copyright_of[$library]=$sources/$library/debian/copyright
  elif owner=$(system_package_of "$name"); then
    library=$(dpkg-query -W -f='${source:Package}' "$owner")
    version_of[$library]=$(dpkg-query -W -f='${source:Version}' "$owner")
    copyright_of[$library]=/usr/share/doc/$owner/copyright
  else
    echo "windows-notices: no notice for $relative: add its library to scripts/windows-notices.sh" >&2
    exit 1
  fi
  files_of[$library]+="${files_of[$library]:+, }${relative//\//\\}"
done < <(find "$stage" -iname '*.dll' | sort)

{
  echo "Kelvor Firmware Manager for Windows: software of others in this folder"
  echo
  echo "The DLLs below are libraries of others, each under its own licence. Each library's"
  echo "copyright file, with its copyright notices and licence terms, is in the folder \"licenses\";"
  echo "the complete texts of the licences those files name (GPL, LGPL, ...) are in \"licenses\\common\"."
  echo
  echo "Each was built, for this program, from Debian's source package named below, which holds its"
  echo "complete source: on Debian, \"apt-get source NAME=VERSION\"; or from"
  echo "https://snapshot.debian.org/package/NAME/VERSION/. Libraries under the LGPL may be replaced by"
  echo "your own build of the same version: put its DLLs in place of these."
  for library in $(printf '%s\n' "${!files_of[@]}" | sort); do
    copyright=${copyright_of[$library]}
    upstream=$(sed -n 's/^Upstream-Name: *//p' "$copyright" | head -n1)
    # The licence of the stanza for all files, in Debian's machine-readable copyright format.
    licence=$(awk '/^Files: *\*$/ {all = 1; next} all && /^License:/ {sub(/^License: */, ""); print; exit}
                   /^$/ {all = 0}' "$copyright")
    [ -n "$licence" ] || licence=$(fallback_licence "$library")
    cp "$copyright" "$licenses/$library.txt"
    echo
    echo "${upstream:-$library}"
    echo "  Files:   ${files_of[$library]}"
    echo "  Licence: $licence"
    echo "  Source:  Debian source package $library, version ${version_of[$library]}"
    echo "  Notices: licenses\\$library.txt"
    if [ "$library" = qt6-base ] &&
      grep -q '^#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$' \
        "$sources/qt6-base/src/plugins/platforms/windows/qwindowsintegration.cpp"; then
      echo "  Changed: in src/plugins/platforms/windows/qwindowsintegration.cpp, the line"
      echo "           \"#if QT_CONFIG(directwrite3)\" reads \"#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)\","
      echo "           so that Qt builds without Direct2D; nothing else."
    fi
  done
} | sed 's/$/\r/' >"$notices"

# The complete licence texts the copyright files point at on a Debian system.
grep -oh '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' "$licenses"/*.txt | sort -u |
  while read -r text; do
    [ -f "$text" ] && sed 's/$/\r/' "$(readlink -f "$text")" >"$licenses/common/$(basename "$text").txt"
  done
for file in "$licenses"/*.txt; do sed -i 's/\r*$/\r/' "$file"; done
echo "Notices for $(printf '%s\n' "${!files_of[@]}" | wc -l) libraries: $notices"
