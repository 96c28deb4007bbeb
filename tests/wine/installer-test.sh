#!/usr/bin/env bash
# The x86_64 installer under Wine: a silent install into Program Files with two Start-menu
# entries (the second starts the program with --sound), the installed program keeping its
# settings in the user's application data folder, and a silent uninstall that removes what was
# installed and leaves those settings. A running copy is closed the normal way (its settings
# written) by an install over it and by the uninstaller; one that does not close (its settings
# cannot be written) stops the uninstaller before anything is removed.
#   installer-test.sh INSTALLER.exe        (as root; Debian: wine, wine64, xvfb, xdotool)
# Program Files is not a user's to write on Windows, and root writes anywhere, so Wine runs
# as nobody here with a prefix of its own, and the installed folder is made the
# administrator's, read-only, as Windows has it.
set -euo pipefail
installer=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root to run Wine as another user"
  exit 77
fi

work=$(mktemp -d /tmp/vislamp-installer-XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  as_user wineserver --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
home="$work/home"
prefix="$home/prefix"
mkdir -p "$home"
chown nobody:nogroup "$home"
install -m 644 "$installer" "$work/setup.exe"
# nobody may not be able to enter the clone (a home folder only its owner reads): what it
# runs is copied into the test's own folder first.
install -m 755 "$here/make-prefix.sh" "$work/make-prefix.sh"

display=""
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" LANG=C.UTF-8 WINEPREFIX="$prefix" \
    WINEDEBUG=-all DISPLAY="$display" "$@"
}
fail() {
  echo "FAILED: $*"
  exit 1
}
# Polls a condition for at most $1 seconds.
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for (( i = 0; i < limit; i++ )); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
display=":$(cat "$work/display")"

as_user "$work/make-prefix.sh" "$prefix" >/dev/null
drive="$prefix/drive_c"
installed="$drive/Program Files/Vislamp"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$menu/Vislamp.lnk"
sound_shortcut="$menu/Vislamp with sound.lnk"
control_shortcut="$menu/Vislamp with control window.lnk"
settings="$drive/users/nobody/AppData/Roaming/Vislamp/Vislamp.ini"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vislamp'

as_user wine "$work/setup.exe" /S
as_user wineserver --wait
for file in vislamp.exe README.txt LICENSE.txt uninstall.exe; do
  test -f "$installed/$file" || fail "$file was not installed"
done
test -f "$shortcut" || fail "no Start-menu entry"
test -f "$sound_shortcut" || fail "no Start-menu entry with sound"
test -f "$control_shortcut" || fail "no Start-menu entry with the control window"
as_user wine reg query "$key" /v DisplayName 2>/dev/null | grep -q Vislamp || fail "no uninstall entry"

chown -R root:root "$installed"
chmod -R a-w "$installed"
DISPLAY="$display" xdotool mousemove 960 800
as_user wine 'C:\Program Files\Vislamp\vislamp.exe' &
program=$!
window_shown() { DISPLAY="$display" xdotool search --name '^VislampForm$' >/dev/null 2>&1; }
wait_for 60 window_shown || fail "the installed program never showed its window"
# A window just mapped may not have the keyboard yet: Ctrl+Q again until the program ends.
quit_program() {
  DISPLAY="$display" xdotool key ctrl+q
  wait_for 1 bash -c "! kill -0 $program 2>/dev/null"
}
wait_for 20 quit_program || fail "Ctrl+Q did not end the program"
wait "$program" || fail "the program exited with $?"
tr -d '\r' <"$settings" | grep -qx 'Pos=515' || fail "no settings in the application data folder"
test ! -e "$installed/Vislamp.ini" || fail "settings were written into Program Files"

# The entry with sound, opened as the shell opens it, starts the installed program with --sound.
# Other Wine prefixes on the machine may run a vislamp.exe too: only this prefix's count.
program_command_lines() {
  local pid
  for pid in $(pgrep -u nobody -f 'vislamp\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" &&
      tr '\0' ' ' <"/proc/$pid/cmdline" && echo
  done
}
as_user wine start /unix "$sound_shortcut"
# Wine pads a program's command line with NULs.
with_sound() { program_command_lines | grep -qE 'vislamp\.exe --sound *$'; }
wait_for 60 with_sound || fail "the entry with sound did not start vislamp.exe --sound"
wait_for 60 window_shown || fail "the program started with sound never showed its window"
no_program_left() { ! program_command_lines | grep -q .; }
quit_with_sound() {
  DISPLAY="$display" xdotool key ctrl+q
  wait_for 1 no_program_left
}
wait_for 20 quit_with_sound || fail "Ctrl+Q did not end the program started with sound"

# A running copy, started as a user starts it: in a folder the user cannot write, so that it
# keeps its settings in the application data folder. The installer and the uninstaller are the
# administrator's, who may write there.
start_program() {
  chown -R root:root "$installed"
  chmod -R a-w "$installed"
  as_user wine 'C:\Program Files\Vislamp\vislamp.exe' &
  program=$!
  wait_for 60 window_shown || fail "the installed program never showed its window"
  chown -R nobody:nogroup "$installed"
  chmod -R u+w "$installed"
}
program_ended() { ! kill -0 "$program" 2>/dev/null; }
# The uninstaller runs from a copy of itself in the temporary folder, told where the program is
# (_?=), after uninstall.exe has ended.
uninstaller_ended() { ! pgrep -u nobody -f '_\?=C:' >/dev/null; }

# A copy whose settings cannot be written stays open when asked to close: the uninstaller
# stops, with everything in place.
rm -f "$settings"
as_user mkdir "$settings"
start_program
as_user wine "$installed/uninstall.exe" /S
wait_for 90 uninstaller_ended || fail "the uninstaller never gave up on a copy that stays open"
for file in vislamp.exe README.txt LICENSE.txt uninstall.exe; do
  test -f "$installed/$file" || fail "a stopped uninstall removed $file"
done
test -f "$shortcut" || fail "a stopped uninstall removed the Start-menu entry"
as_user wine reg query "$key" /v DisplayName >/dev/null 2>&1 || fail "a stopped uninstall removed the uninstall entry"
as_user wineserver --kill 2>/dev/null || true
wait "$program" 2>/dev/null || true
rmdir "$settings"

# An install over a running copy closes it, which writes its settings, and replaces the program.
start_program
touch -d '2000-01-01' "$installed/vislamp.exe"
as_user wine "$work/setup.exe" /S || fail "the install over a running copy failed"
wait_for 20 program_ended || fail "the install left the running copy open"
wait "$program" || fail "the copy closed by the installer exited with $?"
tr -d '\r' <"$settings" | grep -qx 'Pos=515' || fail "the copy closed by the installer did not write its settings"
[ "$(stat -c %Y "$installed/vislamp.exe")" -gt "$(date -d 2001-01-01 +%s)" ] ||
  fail "the install over a running copy left the old program"

# The uninstaller, likewise, with a copy running.
rm -f "$settings"
start_program
as_user wine "$installed/uninstall.exe" /S
wait_for 60 program_ended || fail "the uninstaller left the running copy open"
wait "$program" || fail "the copy closed by the uninstaller exited with $?"
as_user timeout 120 wineserver --wait
wait_for 20 test ! -e "$installed" || fail "the installed folder is still there"
test ! -e "$shortcut" || fail "the Start-menu entry is still there"
test ! -e "$sound_shortcut" || fail "the Start-menu entry with sound is still there"
test ! -e "$control_shortcut" || fail "the Start-menu entry with the control window is still there"
if as_user wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
test -f "$settings" || fail "the uninstaller removed the user's settings"
tr -d '\r' <"$settings" | grep -qx 'Pos=515' || fail "the copy closed by the uninstaller did not write its settings"
echo "installer test: install, run, uninstall, both over a running copy: 1 passed, 0 failed"
