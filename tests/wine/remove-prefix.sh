#!/usr/bin/env bash
# Ends the Wine server of a test prefix and removes the prefix.
#   remove-prefix.sh PREFIX_DIRECTORY
set -euo pipefail
prefix="$1"
WINEPREFIX="$prefix" wineserver --kill 2>/dev/null || true
WINEPREFIX="$prefix" wineserver --wait 2>/dev/null || true
rm -rf "$prefix"
