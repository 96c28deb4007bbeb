#!/usr/bin/env bash
# The core (lightbar/, artwork/, toolkit/, texts/) is plain C++: outside the files named for a platform
# (*Posix.cpp, *Win32.cpp) it includes only the C++ standard library and its own headers,
# so that every host builds it unchanged and no platform call hides in the window's logic.
#   core-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

standard='algorithm|array|atomic|bit|cassert|cerrno|charconv|chrono|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|exception|filesystem|fstream|functional|initializer_list|iterator|limits|memory|new|numbers|numeric|optional|ranges|span|sstream|stdexcept|string|string_view|system_error|tuple|type_traits|utility|variant|vector'

# One pass over every file: each include line as "file: header", then everything that is
# neither the core's own nor the standard library's.
files=$(find lightbar artwork toolkit texts \( -name '*.h' -o -name '*.cpp' \) ! -name '*Posix.cpp' ! -name '*Win32.cpp' | sort)
offenders=$(grep -HE '^[[:space:]]*#[[:space:]]*include' $files |
  sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1: \2/' |
  grep -vE ": (lightbar/|artwork/|toolkit/|texts/)" | grep -vE ": ($standard)\$" || true)
if [ -n "$offenders" ]; then
  sed -E 's/: (.*)$/: includes <\1>, which is not the C++ standard library/' <<<"$offenders"
  exit 1
fi
echo "lightbar/, artwork/, toolkit/ and texts/ include only the standard library outside their platform files"
