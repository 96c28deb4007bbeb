#!/usr/bin/env bash
# Installs what is missing, builds, checks the Debian package, and runs every test level (unit, gui, e2e).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev
tests/package/check-package.sh
ctest --preset dev
