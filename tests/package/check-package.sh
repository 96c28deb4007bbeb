#!/usr/bin/env bash
# Builds the Debian package from the release preset and checks it the way a user meets it:
# lintian finds no error, the files are where desktops look for them, and the program run
# from the unpacked package by an unprivileged user starts on a private X server and, on
# SIGTERM, keeps its settings in ~/.config/Vislamp because /usr/bin is not its to write.
# usage: tests/package/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/release
out=$build/package

fail() {
  echo "check-package: FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# The value of KEY in [SECTION] of an INI file, with the profile rules: names match
# without regard to case, and spaces around names and values do not count.
ini_value() {
  awk -v section="$2" -v key="$3" -F= '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { gsub(/^[ \t]*\[[ \t]*|[ \t]*\][ \t]*$/, ""); current = tolower($0); next }
    current == tolower(section) {
      name = $1; gsub(/^[ \t]+|[ \t]+$/, "", name)
      if (tolower(name) == tolower(key)) { sub(/^[^=]*=[ \t]*/, ""); sub(/[ \t]+$/, ""); print; exit }
    }' "$1"
}

# ---- build ---------------------------------------------------------------------------------
echo "== package: building from the release preset"
cmake --preset release >/dev/null
cmake --build --preset release --target vislamp
rm -f "$out"/vislamp_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null

# The Debian version is the first three parts of the version record (1.0.0.0 gives 1.0.0).
version=$(cache_value CMAKE_PROJECT_VERSION | cut -d. -f1-3)
deb=$out/vislamp_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "expected $deb; cpack made: $(ls "$out")"
echo "== package: $deb"

# ---- lintian -------------------------------------------------------------------------------
# Root is fine here: lintian only reads the package, and its warning about root would be noise.
lintian --fail-on error --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian reports errors"

# ---- control fields and files ----------------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-vlgothic libqt6widgets6 libc6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

work=$(mktemp -d)
chmod 755 "$work" # the unprivileged user must reach the unpacked tree
cleanup() {
  if [ -n "${app:-}" ]; then kill -KILL "$app" 2>/dev/null || true; fi
  if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

# One id names the desktop entry, its icon and the AppStream component.
desktops=("$root"/usr/share/applications/*.desktop)
[ ${#desktops[@]} -eq 1 ] && [ -f "${desktops[0]}" ] || fail "expected one desktop entry: ${desktops[*]}"
desktop=${desktops[0]}
id=$(basename "$desktop" .desktop)
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo is missing or not the component $id"
desktop_value() { ini_value "$desktop" "Desktop Entry" "$1"; }
[ "$(desktop_value Name)" = "Vislamp" ] || fail "desktop entry Name is '$(desktop_value Name)'"
# The version record is Japanese: the entry's Japanese comment is its description, and every
# language the program speaks has a comment of its own.
[ "$(desktop_value 'Comment[ja]')" = "$(cache_value CMAKE_PROJECT_DESCRIPTION)" ] ||
  fail "desktop entry Comment[ja] '$(desktop_value 'Comment[ja]')' is not the version record's description"
for language in de nl fr es; do
  [ -n "$(desktop_value "Comment[$language]")" ] || fail "desktop entry has no Comment[$language]"
done
[ -n "$(desktop_value Comment)" ] || fail "desktop entry has no Comment"
[ "$(desktop_value Exec)" = "vislamp" ] || fail "desktop entry Exec is '$(desktop_value Exec)'"
[ "$(desktop_value Type)" = "Application" ] || fail "desktop entry Type is '$(desktop_value Type)'"
icon=$(desktop_value Icon)
[ "$icon" = "$id" ] || fail "desktop entry Icon is '$icon', not $id"
for size in 16 32 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size px PNG"
done
appstreamcli validate --no-net "$metainfo" >/dev/null ||
  fail "AppStream metainfo is not valid: $(appstreamcli validate --no-net "$metainfo")"

# ---- the unpacked program, run by a user who may not write /usr/bin --------------------------
home=$work/home
mkdir -m 700 "$home" "$home/config" "$home/runtime"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$home"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod -R a-w "$root" # root-owned in a real installation; here the unpacking user owns it
fi

exec 3<>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for 10 test -s "$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -n1 "$work/displayfd")

env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" \
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
  "${run_as[@]}" "$root/usr/bin/vislamp" >"$work/vislamp.log" 2>&1 &
app=$!

running() { [ -e "/proc/$app" ] && [ "$(sed 's/.*) //' "/proc/$app/stat" | cut -d' ' -f1)" != Z ]; }
ended() { ! running; }
window_shown() { DISPLAY=$display xdotool search --onlyvisible --class '^Vislamp$'; }
wait_for 60 window_shown || fail "no Vislamp window within 60 s: $(cat "$work/vislamp.log")"
running || fail "the program ended after showing its window: $(cat "$work/vislamp.log")"

kill -TERM "$app"
wait_for 10 ended || fail "still running 10 s after SIGTERM"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM: $(cat "$work/vislamp.log")"

ini=$home/config/Vislamp/Vislamp.ini
[ -f "$ini" ] || fail "no $ini after SIGTERM: $(cat "$work/vislamp.log")"
for expected in Pos=515 Color=1 Num=38 Rate=6; do
  key=${expected%%=*}
  [ "$(ini_value "$ini" Pref "$key")" = "${expected#*=}" ] ||
    fail "[Pref] $key is '$(ini_value "$ini" Pref "$key")', expected ${expected#*=}; the file: $(cat "$ini")"
done
beside=$(ls -A "$root/usr/bin")
[ "$beside" = "vislamp" ] || fail "files appeared beside the executable: $beside"

echo "== package: OK (lintian clean of errors, files in place, settings written to ~/.config on SIGTERM)"
