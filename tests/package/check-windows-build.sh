#!/usr/bin/env bash
# Checks the Windows executables and packages without running them (32-bit code cannot run
# here): a GUI-subsystem PE of the right machine that imports only DLLs every Windows has,
# and zips that hold the program, README and LICENSE.
#   check-windows-build.sh [BUILD_ROOT]      (default build/; needs win64 and win32 built)
set -euo pipefail
root="${1:-$(dirname "$0")/../../build}"
# Windows' own system DLLs (msvcrt.dll is the system's C runtime, not a compiler runtime).
allowed='ADVAPI32.dll|COMCTL32.dll|GDI32.dll|KERNEL32.dll|msvcrt.dll|ole32.dll|SHELL32.dll|USER32.dll|WINMM.dll'
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

check_executable() {
  local objdump="$1" exe="$2" format="$3"
  [ -f "$exe" ] || { fail "$exe is missing"; return; }
  local headers
  headers=$("$objdump" -p "$exe")
  grep -q "file format $format" <<<"$headers" || fail "$exe is not $format"
  grep -qE '^Subsystem[[:space:]]+0+2[[:space:]]' <<<"$headers" || fail "$exe is not a GUI program"
  local dlls
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -u)
  [ -n "$dlls" ] || fail "$exe imports nothing"
  while IFS= read -r dll; do
    grep -qixE "$allowed" <<<"$dll" || fail "$exe imports $dll, which not every Windows has"
  done <<<"$dlls"
  echo "$exe: $(stat -c %s "$exe") bytes; imports $(tr '\n' ' ' <<<"$dlls")"
}

# The resources as windres writes them back, with its escapes of letters (L"\x8f1d", "\351")
# turned into UTF-8 text.
resources_as_text() {
  "$1" "$2" -O rc 2>/dev/null | perl -CO -pe 's/\\x([0-9a-fA-F]{1,4})/chr(hex $1)/ge; s/\\([23][0-7]{2})/chr(oct $1)/ge; s/L"/"/g'
}

source_root="$(dirname "$0")/../.."
# The catalogue's languages, in its order, and the text of an id in a language's .po file.
languages=$(sed -n 's/^set(VislampLanguages \(.*\))$/\1/p' "$source_root/texts/CMakeLists.txt")
catalogue_text() {
  awk -v id="msgctxt \"$2\"" '$0 == id { found = 1 } found && /^msgstr "/ { print; exit }' "$source_root/texts/$1.po" |
    sed 's/^msgstr "\(.*\)"$/\1/; s/\\"/"/g'
}
# Windows' language ids, as the version record's blocks are named.
declare -A language_ids=([ja]=0411 [en]=0409 [de]=0407 [nl]=0413 [fr]=040C [es]=0C0A)

# The version record, read back from the executable's resources: one block of Unicode strings
# per language of the catalogue, with its texts, and the list of them, Japanese first.
check_version_record() {
  local windres="$1" exe="$2" resources
  resources=$(resources_as_text "$windres" "$exe") || { fail "cannot read the resources of $exe"; return; }
  local expected
  for expected in 'FILEVERSION 1, 0, 0, 0' 'PRODUCTVERSION 1, 0, 0, 0' \
      'VALUE "FileDescription", "輝点を画面の左右に往復運動させます。"' 'VALUE "Comments", "これはフリーソフトです。"' \
      '"MAINICON" 14' '"CURSOR_1" 12' '"CURSOR_2" 12' 'LANGUAGE 17, 1'; do
    grep -qF "$expected" <<<"$resources" || fail "$exe: no $expected in its resources"
  done
  local language id block translations=""
  for language in $languages; do
    id=${language_ids[$language]:-}
    [ -n "$id" ] || { fail "no Windows language id for $language in $0"; continue; }
    translations+="${translations:+, }0x$(sed 's/^0*//' <<<"${id,,}"), 1200"
    block=$(awk -v name="BLOCK \"${id}04B0\"" '$1 " " $2 == name { inside = 1 } inside { print } inside && $1 == "END" { exit }' <<<"$resources")
    [ -n "$block" ] || { fail "$exe: no version block for $language"; continue; }
    for expected in 'FileVersion", "1.0.0.0' 'ProductVersion", "1.0' 'ProductName", "Vislamp' 'InternalName", "Vislamp' \
        'OriginalFilename", "vislamp.exe' "Comments\", \"$(catalogue_text "$language" VersionComments)" \
        "FileDescription\", \"$(catalogue_text "$language" VersionFileDescription)" \
        "LegalCopyright\", \"$(catalogue_text "$language" AboutCopyright)"; do
      grep -qF "VALUE \"$expected\"" <<<"$block" || fail "$exe: the $language version block has no $expected\""
    done
  done
  grep -qE "VALUE \"Translation\", $translations\$" <<<"$resources" ||
    fail "$exe: its version record's languages are not $translations"
}

check_zip() {
  local zip="$1" folder
  folder=$(basename "$zip" .zip)
  [ -f "$zip" ] || { fail "$zip is missing"; return; }
  local listing
  listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
  [ "$listing" = "$folder/ $folder/LICENSE.txt $folder/README.txt $folder/vislamp.exe " ] ||
    fail "$zip holds: $listing"
  # The README is for Windows users: Notepad's line ends, no developers' Markdown.
  local unpacked readme archive
  archive=$(realpath "$zip") # before the cd: the zip's path may be relative
  unpacked=$(mktemp -d)
  (cd "$unpacked" && cmake -E tar xf "$archive" "$folder/README.txt")
  readme="$unpacked/$folder/README.txt"
  ! grep -qv $'\r$' "$readme" || fail "$zip: README.txt has lines without CRLF"
  ! grep -qE '^(```|#+ |\|)' "$readme" || fail "$zip: README.txt is Markdown"
  rm -rf "$unpacked"
}

check_executable x86_64-w64-mingw32-objdump "$root/win64/winapp/vislamp.exe" pei-x86-64
check_executable i686-w64-mingw32-objdump "$root/win32/winapp/vislamp.exe" pei-i386
check_version_record x86_64-w64-mingw32-windres "$root/win64/winapp/vislamp.exe"
check_version_record i686-w64-mingw32-windres "$root/win32/winapp/vislamp.exe"
check_zip "$root/win64/packages/vislamp-1.0.0-win64.zip"
check_zip "$root/win32/packages/vislamp-1.0.0-win32.zip"
[ -f "$root/win64/packages/vislamp-1.0.0-win64-setup.exe" ] || fail "the installer is missing"
[ $status -eq 0 ] && echo "Windows executables and packages: 7 passed, 0 failed"
exit $status
