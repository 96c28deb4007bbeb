#!/usr/bin/env bash
# Makes a fresh Wine prefix for the Windows tests (Debian: wine, wine64).
#   make-prefix.sh PREFIX_DIRECTORY
# Without a window manager Wine waits about 2 s at each exit unless its windows are
# unmanaged, so the prefix says Managed=N. Debian's Wine has no Tahoma of its own and
# none of its fonts has Japanese glyphs: the UI font is replaced by VL PGothic
# (fonts-vlgothic), as a Japanese Windows would show the captions.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# No display is needed to make a prefix, and none must be used.
unset DISPLAY WAYLAND_DISPLAY
wine wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /t REG_SZ /d 'VL PGothic' /f >/dev/null 2>&1
wineserver --wait
test -f "$prefix/system.reg"
echo "Wine prefix ready: $prefix"
