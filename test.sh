#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and GUI tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the settings-file fuzzer for a minute,
# the Debian package check, then every level (unit, gui, e2e) in the dev build.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --tests

cmake --preset asan
cmake --build --preset asan --target unit_tests gui_tests
ctest --preset asan -L 'unit|gui' -j2

tests/fuzz/run-fuzz.sh
tests/package/check-package.sh

cmake --preset dev
cmake --build --preset dev
ctest --preset dev
