#!/usr/bin/env bash
# Builds the fuzzers with clang (core only, no Qt) and runs each over its seed corpus and then
# for a while longer: the settings file for the given seconds, the remote sessions' relay
# protocol and messages for VISLAMP_REMOTE_FUZZ_SECONDS (default 20). Exits non-zero when a
# fuzzer finds a fault.
#
#   tests/fuzz/run-fuzz.sh [seconds]     default 60; VISLAMP_FUZZ_BUILD_DIR picks the build dir
#
# New inputs go to <build>/fuzz-corpus, so the checked-in seeds stay as they are; a crashing
# input is kept in <build>/fuzz-artifacts/ and can be replayed by passing it to the fuzzer.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${VISLAMP_FUZZ_BUILD_DIR:-$source_dir/build-fuzz}"
seconds="${1:-60}"
compiler="$(command -v clang++ || command -v clang++-14)"
# Coverage for the libraries under test; the fuzzer target adds libFuzzer itself.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
flags+=" -fsanitize-coverage-ignorelist=$source_dir/tests/fuzz/coverage-ignorelist.txt"

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVISLAMP_CORE_ONLY=ON -DVISLAMP_BUILD_TESTS=OFF -DVISLAMP_BUILD_FUZZERS=ON
cmake --build "$build_dir" --target settings_file_fuzzer remote_fuzzer -- -j2

mkdir -p "$build_dir/fuzz-corpus" "$build_dir/remote-fuzz-corpus" "$build_dir/fuzz-artifacts"
# Every input is saved with fsync; a memory file system keeps that from dominating the run.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
"$build_dir/tests/fuzz/settings_file_fuzzer" \
  -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -dict="$source_dir/tests/fuzz/settings.dict" \
  -artifact_prefix="$build_dir/fuzz-artifacts/" \
  "$build_dir/fuzz-corpus" "$source_dir/tests/fuzz/corpus"
"$build_dir/tests/fuzz/remote_fuzzer" \
  -max_total_time="${VISLAMP_REMOTE_FUZZ_SECONDS:-20}" -timeout=10 -print_final_stats=1 \
  -dict="$source_dir/tests/fuzz/remote.dict" \
  -artifact_prefix="$build_dir/fuzz-artifacts/" \
  "$build_dir/remote-fuzz-corpus" "$source_dir/tests/fuzz/remote-corpus"
