#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and GUI tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the settings-file fuzzer for a minute (and the
# remote sessions' fuzzer for 20 seconds),
# the Debian package check, then every level (unit, gui, e2e) in the dev build; then the
# Windows build: cross-built for x86_64 and i686, its unit tests and end-to-end tests
# under Wine, its packages and installer.
set -euo pipefail
cd "$(dirname "$0")"

# Each stage's start, with the seconds since the command began: where the time goes.
stage() { printf '\n=== %s (at %d s)\n' "$1" "$SECONDS"; }

stage "installing what is missing"
scripts/install-deps.sh --tests --windows

stage "sanitizer build and tests"
cmake --preset asan
cmake --build --preset asan --target unit_tests remote_tests gui_tests artgen
ctest --preset asan -L 'unit|gui' -j2

stage "fuzzers and the Debian package"
tests/fuzz/run-fuzz.sh
tests/package/check-package.sh

stage "dev build and every level"
cmake --preset dev
cmake --build --preset dev
# Two at a time, the end-to-end tests too (each has its own X server, home and servers).
ctest --preset dev -j2

stage "Windows builds, packages and tests under Wine"
# Windows: the x86_64 build with its unit tests under Wine, the i686 build (inspected
# only: 32-bit code cannot run here), the packages, then the end-to-end tests under Wine.
cmake --preset win64
cmake --build --preset win64 --target all windows_packages
ctest --preset win64
cmake --preset win32
cmake --build --preset win32 --target vislamp windows_packages
tests/package/check-windows-build.sh build
cmake --preset win64-e2e
cmake --build --preset win64-e2e
ctest --preset win64-e2e
stage "done"
