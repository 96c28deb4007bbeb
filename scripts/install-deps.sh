#!/usr/bin/env bash
# Installs the Debian packages Vislamp needs to build, run and test, if any is missing.
# Every package is named: recommended packages are not installed, so nothing comes by accident.
#   install-deps.sh [--tests] [EXTRA_PACKAGE...]   --tests adds what the test command needs
set -euo pipefail

packages=(
  # build
  cmake ninja-build make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev zlib1g-dev
  # the end-of-row tones: the PulseAudio client library (PipeWire serves it too)
  libpulse-dev
  # a Japanese font: without one every caption draws as empty boxes
  fonts-vlgothic fontconfig
  # a virtual display for machines without one, what the demo drives it with, and xshot's Xlib
  xvfb xauth x11-utils xdotool libx11-dev
)
test_packages=(
  libgtest-dev googletest
  # the end-to-end tests drive the program through XTest
  libxtst-dev
  # and record its tones from a private sound server's null sink
  pulseaudio pulseaudio-utils
  # the fuzzer: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the Debian package: dpkg-shlibdeps finds its Depends; lintian, file and appstreamcli check it
  dpkg-dev lintian file appstream
)
if [ "${1:-}" = "--tests" ]; then
  shift
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
