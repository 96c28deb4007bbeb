#!/usr/bin/env bash
# Tests read the window through what it shows, what it asks of the host and its named
# queries; tests/support/FormProbe.h, which opens the window's fields, is left to the files
# below that still use it. A new file that includes it, directly or through a header that
# does, fails this check; so does a listed file that no longer includes it, so the list only
# shrinks.
#   form-probe-users.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

users='
tests/bench/BenchForm.cpp
tests/bench/BenchForm.h
tests/bench/MicroBench.cpp
tests/bench/PaintArea.cpp
tests/bench/PresentStep.cpp
tests/fuzz/SettingsFileFuzzer.cpp
tests/support/FormProbe.cpp
tests/unit/PaintTest.cpp
tests/unit/RandomInputTest.cpp
'

# Every include line of the tree's sources as "file header", once.
includes=$(find . -path './build*' -prune -o -path './.*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  sed -E 's|^\./||; s|^([^:]+):[^"]*"([^"]+)".*|\1 \2|')

# The files that reach the probe: those including it, then those including one of them, until
# no more come. A header included by its bare name is found beside the file that includes it.
reach=$(awk '
  { file[NR] = $1; header[NR] = $2 }
  END {
    reached["tests/support/FormProbe.h"] = 1
    do {
      grown = 0
      for (i = 1; i <= NR; i++) {
        path = header[i]
        if (path !~ /\//) { dir = file[i]; sub(/[^\/]*$/, "", dir); path = dir path }
        if ((path in reached) && !(file[i] in reached)) { reached[file[i]] = 1; grown = 1 }
      }
    } while (grown)
    delete reached["tests/support/FormProbe.h"]
    for (f in reached) print f
  }' <<<"$includes" | sort)

listed=$(sed '/^$/d' <<<"$users" | sort)
new=$(comm -13 <(echo "$listed") <(echo "$reach"))
gone=$(comm -23 <(echo "$listed") <(echo "$reach"))
for f in $new; do
  echo "$f: reaches tests/support/FormProbe.h; test through Screen(), the fake host's recordings and the window's queries instead"
done
for f in $gone; do
  echo "$f: no longer reaches tests/support/FormProbe.h; remove it from the list in tests/checks/form-probe-users.sh"
done
[ -z "$new$gone" ] || exit 1
echo "$(wc -l <<<"$listed") files reach the window's fields through tests/support/FormProbe.h, none new"
