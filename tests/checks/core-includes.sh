#!/usr/bin/env bash
# The core (lightbar/, toolkit/, texts/) is plain C++: outside the files named for a platform
# (*Posix.cpp, *Win32.cpp) it includes only the C++ standard library and its own headers,
# so that every host builds it unchanged and no platform call hides in the window's logic.
# The remote-session layer (remote/) is held to the same rule, with libsodium beside it.
#   core-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

standard='algorithm|array|atomic|bit|cassert|cerrno|charconv|chrono|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|exception|filesystem|fstream|functional|initializer_list|iterator|limits|map|memory|new|numbers|numeric|optional|ranges|span|sstream|stdexcept|string|string_view|system_error|tuple|type_traits|utility|variant|vector'

# One pass over every file: each include line as "file: header", then everything that is
# neither the core's own nor the standard library's.
files=$(find lightbar toolkit texts remote \( -name '*.h' -o -name '*.cpp' \) ! -name '*Posix.cpp' ! -name '*Win32.cpp' | sort)
offenders=$(grep -HE '^[[:space:]]*#[[:space:]]*include' $files |
  sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1: \2/' |
  grep -vE ": (lightbar/|toolkit/|texts/|remote/)" | grep -vE ": ($standard|sodium\.h)\$" || true)
if [ -n "$offenders" ]; then
  sed -E 's/: (.*)$/: includes <\1>, which is not the C++ standard library/' <<<"$offenders"
  exit 1
fi
echo "lightbar/, toolkit/, texts/ and remote/ include only the standard library (remote/: and libsodium) outside their platform files"
