#!/usr/bin/env bash
# Cross-builds libsodium for the Windows build from Debian's own source package, at the version
# of the Linux build's libsodium-dev, with the mingw-w64 toolchain: a static library under the
# build directory, never a prebuilt binary from elsewhere. Does nothing when that version is
# already there. Needs a deb-src entry in apt's sources for the same archive as the deb one
# (not yet part of the Windows build: it takes minutes on a fresh machine).
#   scripts/build-sodium-windows.sh PREFIX [x86_64|i686]
set -euo pipefail

prefix="$(realpath -m "$1")"
host="${2:-x86_64}-w64-mingw32"
version="$(dpkg-query -W -f='${Version}' libsodium-dev)"
if [[ -f "$prefix/lib/libsodium.a" && "$(cat "$prefix/debian-version" 2>/dev/null)" == "$version" ]]; then
  exit 0
fi

work="$prefix.source"
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"
# apt checks the source package against the archive's signed index; dpkg-source unpacks it.
apt-get source -qq --only-source "libsodium=$version" >/dev/null
cd libsodium-*/
# Debian's package regenerates the build system (autoreconf) rather than shipping it.
autoreconf -fi >/dev/null 2>&1
# Position independence and the stack protector need runtime support mingw does not ship.
./configure -q --host="$host" --prefix="$prefix" --disable-shared --enable-static \
  --disable-ssp --disable-pie CC="$host-gcc-posix" >/dev/null
make -s -j2 >/dev/null
make -s install >/dev/null
echo "$version" >"$prefix/debian-version"
rm -rf "$work"
