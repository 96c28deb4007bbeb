#!/usr/bin/env bash
# Includes run one way, from the entry points down to the texts (docs/ARCHITECTURE.md): each
# layer includes only itself and the layers the table below lets it. The core (lightbar/,
# artwork/, toolkit/, texts/, remote/) outside the files named for a platform (*Posix.cpp,
# *Win32.cpp) includes nothing else but the C++ standard library (and what EXTRA names), so that every host builds it unchanged and no
# platform call hides in the window's logic. Every folder of program sources must be a layer
# here, so a new folder or a move shows up in this table.
#   layer-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# Layer, then the layers it may include besides itself.
export LAYERS='
texts
toolkit        texts
lightbar       toolkit texts
artwork        lightbar toolkit texts
tools/textgen
tools/artgen   artwork lightbar toolkit texts
tools/xshot    tools/artgen toolkit texts
dialogs        lightbar toolkit texts
qthost         qtremote remote dialogs artwork lightbar toolkit texts
app            qthost remote dialogs lightbar toolkit texts
winhost        artwork lightbar toolkit texts
winapp         winhost lightbar toolkit texts
remote         lightbar toolkit texts
qtremote       remote
'
export CORE='lightbar artwork toolkit texts remote'
# Headers beyond the standard library that one core layer may use: the remote sessions' crypto.
export EXTRA='
remote sodium.h
'

# Crossings the table forbids that are still to be moved to a layer both sides may use.
# This list may only shrink: an entry that no longer happens fails the check too.
export KNOWN='
'

export STANDARD='algorithm array atomic bit cassert cerrno charconv chrono cmath compare concepts cstddef cstdint cstdio cstdlib cstring exception filesystem fstream functional initializer_list iterator limits map memory new numbers numeric optional ranges span sstream stdexcept string string_view system_error tuple type_traits utility variant vector'

# The folders at the top of the tree: an include that starts with one of them is the project's.
export TOP
TOP=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f ')

# Every program source, then every include line of them, in one pass each.
sources=$(find . -path ./tests -prune -o -path './build*' -prune -o -path './.*' -prune -o \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
{
  sed 's/^/SOURCE /' <<<"$sources"
  # shellcheck disable=SC2086 # one argument per file
  grep -HE '^[[:space:]]*#[[:space:]]*include' $sources || true
} | awk '
function words(text, into,    n, i, list) {
  n = split(text, list, /[[:space:]]+/)
  for (i = 1; i <= n; i++) if (list[i] != "") into[list[i]] = 1
}
# The longest layer the path lies in, or "" for none.
function layer_of(path,    name, best) {
  best = ""
  for (name in layers)
    if (index(path, name "/") == 1 && length(name) > length(best)) best = name
  return best
}
function fail(message) { print message; failed = 1 }
BEGIN {
  n = split(ENVIRON["LAYERS"], rows, "\n")
  for (i = 1; i <= n; i++) {
    if (split(rows[i], cells, /[[:space:]]+/) == 0 || cells[1] == "") continue
    layers[cells[1]] = 1
    for (j = 2; j in cells; j++) if (cells[j] != "") allowed[cells[1], cells[j]] = 1
    delete cells
  }
  words(ENVIRON["CORE"], core)
  words(ENVIRON["STANDARD"], standard)
  words(ENVIRON["TOP"], top)
  n = split(ENVIRON["EXTRA"], rows, "\n")
  for (i = 1; i <= n; i++) if (split(rows[i], cells, /[[:space:]]+/) == 2) extra[cells[1], cells[2]] = 1
  n = split(ENVIRON["KNOWN"], rows, "\n")
  for (i = 1; i <= n; i++) if (rows[i] != "") known[rows[i]] = 1
}
$1 == "SOURCE" {
  if (layer_of($2) == "") fail($2 ": its folder is no layer of tests/checks/layer-includes.sh; add it to the table")
  next
}
{
  file = $0; sub(/:.*/, "", file)
  header = $0; sub(/^[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", header)
  header = substr(header, 2); sub(/[>"].*/, "", header)
  from = layer_of(file)
  if (from == "") next
  first = header; sub(/\/.*/, "", first)
  if (header ~ /\// && first in top) {
    to = layer_of(header)
    if (to == from || (from, to) in allowed) next
    if ((file ": " header) in known) { seen[file ": " header] = 1; next }
    if (to == "") fail(file ": includes " header ", which is in no layer a program file may use")
    else fail(file ": includes " header ", but " from "/ may not include " to "/")
    next
  }
  if (!(from in core) || file ~ /(Posix|Win32)\.cpp$/ || header in standard || (from, header) in extra) next
  fail(file ": includes " header ", which is not the C++ standard library")
}
END {
  for (entry in known) if (!(entry in seen))
    fail(entry ": no longer happens; remove it from the known crossings")
  if (failed) exit 1
  print "every layer includes only itself, the layers below it and (the core) the standard library"
}'
