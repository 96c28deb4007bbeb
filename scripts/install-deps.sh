#!/usr/bin/env bash
# Installs the Debian packages Vislamp needs to build, run and test, if any is missing.
# Every package is named: recommended packages are not installed, so nothing comes by accident.
#   install-deps.sh [--tests] [--windows] [EXTRA_PACKAGE...]
#     --tests adds what the test command needs; --windows what the Windows build and its
#     tests under Wine need (the test command asks for both)
set -euo pipefail

packages=(
  # build
  cmake ninja-build make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev zlib1g-dev
  # the end-of-row tones: the PulseAudio client library (PipeWire serves it too)
  libpulse-dev
  # keeping the screen awake (QtDBus is in qt6-base-dev; the X screen saver), and on native
  # Wayland the idle-inhibit protocol: its XML and scanner, and Qt's platform interface for the
  # window's wl_surface
  libxss-dev libwayland-dev wayland-protocols qt6-base-private-dev
  # shortcuts by the keyboard layout: xkbcommon, and the layouts it reads
  libxkbcommon-dev libxkbcommon-x11-dev xkb-data
  # the screen surface shown from memory shared with the X server
  libxcb1-dev libxcb-shm0-dev
  # a Japanese font: without one every caption draws as empty boxes
  fonts-vlgothic fontconfig
  # a virtual display for machines without one, what the demo drives it with, and xshot's Xlib
  xvfb xauth x11-utils xdotool libx11-dev
  # remote sessions: the key exchange and the sealed messages; the relay over Qt's WebSocket
  libsodium-dev qt6-websockets-dev
)
test_packages=(
  libgtest-dev googletest
  # the end-to-end tests drive the program through XTest
  libxtst-dev
  # and record its tones from a private sound server's null sink
  pulseaudio pulseaudio-utils
  # a private session bus for the fake screen-saver service, other keyboard layouts, a window manager
  dbus-daemon x11-xkb-utils openbox
  # the desktop matrix: the window managers (and Xfce's panel) the program is tried under
  icewm xfwm4 xfce4-panel i3-wm
  # and GNOME's and KDE's window managers and compositors, on X11 and nested Wayland, and sway
  mutter kwin-x11 kwin-wayland sway
  # monitors added, removed and made primary on the private X server (xrandr); a Wayland
  # compositor with a panel, and Qt's Wayland platform to show the program on it
  x11-xserver-utils weston qt6-wayland
  # the fuzzer: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the Debian package: dpkg-shlibdeps finds its Depends; lintian, file and appstreamcli check it
  dpkg-dev lintian file appstream
  # the relay the remote-session tests start on 127.0.0.1 with the shipped configuration, and
  # the certificate authority they make for it
  nats-server openssl
)
windows_packages=(
  # the cross compilers (posix threading: std::thread in the timer) and their binutils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  # GoogleTest's sources, cross-built for the Windows tests
  googletest
  # Wine runs the x86_64 build (never wine32: it breaks wine64, and 32-bit code cannot run here)
  wine wine64
  # the NSIS installer (the zip is made by cmake itself)
  nsis
  # libsodium cross-built from Debian's source package (scripts/build-sodium-windows.sh):
  # apt-get source unpacks it, autoreconf regenerates its build system
  dpkg-dev autoconf automake libtool
  # the end-to-end tests under Wine drive Xvfb through XTest and read its cursor through XFixes
  xvfb xauth libx11-dev libxtst-dev libxfixes-dev libgtest-dev
  # and record its tones from a private sound server's null sink (Wine's PulseAudio driver is in libwine)
  pulseaudio pulseaudio-utils
)
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) packages+=("${test_packages[@]}") ;;
    --windows) packages+=("${windows_packages[@]}") ;;
    *) break ;;
  esac
  shift
done
packages+=("$@")

# One query for all: one per package takes seconds on a busy machine.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${packages[@]}" 2>/dev/null \
  | sed -n 's/:install ok installed$//p' | tr '\n' ' ' || true) "
missing=()
for package in "${packages[@]}"; do
  [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
