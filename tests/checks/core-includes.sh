#!/usr/bin/env bash
# The core (lightbar/, toolkit/) is plain C++: outside the files named for a platform
# (*Posix.cpp, *Win32.cpp) it includes only the C++ standard library and its own headers,
# so that every host builds it unchanged and no platform call hides in the window's logic.
#   core-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

standard='algorithm|array|atomic|bit|cassert|cerrno|charconv|chrono|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|exception|filesystem|fstream|functional|initializer_list|iterator|limits|memory|new|numbers|numeric|optional|ranges|span|sstream|stdexcept|string|string_view|system_error|tuple|type_traits|utility|variant|vector'

status=0
for file in $(find lightbar toolkit -name '*.h' -o -name '*.cpp' | sort); do
  case "$file" in *Posix.cpp|*Win32.cpp) continue ;; esac
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    case "$header" in
      lightbar/*|toolkit/*) continue ;;
    esac
    if ! grep -qxE "$standard" <<<"$header"; then
      echo "$file: includes <$header>, which is not the C++ standard library"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done
[ $status -eq 0 ] && echo "lightbar/ and toolkit/ include only the standard library outside their platform files"
exit $status
