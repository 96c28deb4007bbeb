#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vislamp on this display.
# Without a display it runs a short demo on a virtual one and saves screenshots.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/release/app/vislamp
fi
echo "No display here: running the demo on a virtual display."
exec scripts/demo.sh build/release/app/vislamp build/release/tools/xshot/xshot build/release/screenshots
