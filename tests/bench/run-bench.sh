#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs every one of them on a private
# Xvfb at 1920x1080. Not part of ctest: these are figures, not pass/fail checks.
#   tests/bench/run-bench.sh             every figure (about 46 minutes)
#   tests/bench/run-bench.sh --long      the memory figure over 10 minutes of sweeping instead of 1, and
#                                        sound against light over 10 minutes at level 6 (drift)
#   tests/bench/run-bench.sh --quick     fewer and shorter runs, to try the benchmarks out
# Then the same at 3840x2160 and 7680x4320 (CPU, steps, launch, memory, damage).
#   tests/bench/run-bench.sh --realtime  the screen benchmarks (and so Xvfb and the program, which
#                                        inherit it) under SCHED_FIFO: on a machine busy with other
#                                        work this stands in for the idle machine the goals assume
# Results: build/release/bench-results.txt (and the terminal).
set -euo pipefail
cd "$(dirname "$0")/../.."

memory_seconds=60; cpu_runs=5; step_runs=3; launches=15; scale=1; priority=()
avsync_passes=500; avsync_long=0
bench=build/release/tests/bench
results=build/release/bench-results.txt

note() { echo "$*" | tee -a "$results"; }
load() { note "# load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
# A benchmark that fails is noted and the others still run.
run() { "$@" 2>&1 | tee -a "$results" || note "# FAILED: $*"; }
screen() { run "${priority[@]}" "$bench/bench_screen" "$@"; }

# Other work on the machine shows in every timing figure: wait a while for a quiet moment
# (not under --realtime, which is for a machine that does not get quiet).
wait_for_quiet() {
  for _ in $(seq 30); do
    awk '{ exit !($1 < 1.0) }' /proc/loadavg && return
    echo "waiting for the load average to fall below 1.0 (now $(cut -d' ' -f1 /proc/loadavg))"
    sleep 10
  done
}

parse_arguments() {
  for argument in "$@"; do
    case "$argument" in
      --long) memory_seconds=600; avsync_long=1 ;;
      --quick) memory_seconds=20; cpu_runs=1; step_runs=1; launches=5; scale=4; avsync_passes=50 ;;
      --realtime) priority=(chrt --fifo 10) ;;
      *) echo "usage: $0 [--long] [--quick] [--realtime]" >&2; exit 2 ;;
    esac
  done
}

build() {
  scripts/install-deps.sh libxtst-dev libxext-dev libxdamage-dev libbenchmark-dev pulseaudio
  cmake --preset release -DVISLAMP_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build --preset release
}

core_benchmarks() {
  run "$bench/bench_paint_area"
  run "$bench/bench_paint_area" 300 3840 2160
  run "$bench/bench_paint_area" 300 7680 4320
  run "$bench/bench_present_step"
  [ ! -x "$bench/bench_micro" ] || run "$bench/bench_micro" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
}

cpu_benchmarks() {
  screen cpu --level 10 --runs "$cpu_runs" --seconds 10
  screen cpu --level 1 --runs "$cpu_runs" --seconds 10
  screen cpu --idle --runs "$cpu_runs" --seconds 10
  note "# a bare Qt window with the same 10 ms timer (bench_bare_window): the floor under the CPU figure"
  for _ in $(seq "$cpu_runs"); do
    "${priority[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" "$bench/bench_bare_window" 10 2>/dev/null |
      tee -a "$results" || note "# FAILED: bench_bare_window"
  done
}

step_benchmarks() {
  screen steps --level 10 --runs "$step_runs" --seconds $((20 / scale))
  screen steps --level 6 --runs "$step_runs" --seconds $((30 / scale))
  screen steps --level 1 --runs "$step_runs" --seconds $((60 / scale))
}

launch_benchmarks() {
  screen launch --runs "$launches"
  note "# the same starts of a bare Qt window (bench_bare_window): the floor under the launch figure"
  screen launch --runs "$launches" --program "$bench/bench_bare_window"
  note "# the first Ctrl+S of a session to the first lamp: no bus, and a portal still starting or silent"
  for service in none portal-late portal-never; do
    screen first-lamp --runs "$launches" --service "$service"
  done
}

# Sound against light (about 22 minutes for 500 passes): tone onsets on a null sink against the
# screen, and the CPU that sound adds at level 10.
avsync_benchmarks() {
  run "${priority[@]}" "$bench/bench_avsync" --passes "$avsync_passes"
  [ "$avsync_long" -eq 0 ] || run "${priority[@]}" "$bench/bench_avsync" --levels 6 --seconds 600 --starts 1
  run "${priority[@]}" "$bench/bench_avsync" cpu --runs "$cpu_runs" --seconds 10
}

# A remote session's command latency through a local relay (about 30 seconds).
remote_benchmarks() {
  run "${priority[@]}" "$bench/bench_remote_latency" 100
}

# What grows with the screen: a step should cost what the bar's width costs, the start what
# the screen's area costs.
large_screen_benchmarks() {
  for size in 3840x2160 7680x4320; do
    load; note "# screen $size"
    screen damage --seconds 10 --screen "$size"
    screen cpu --level 10 --runs "$cpu_runs" --seconds 10 --screen "$size"
    screen steps --level 10 --runs "$step_runs" --seconds $((20 / scale)) --screen "$size"
    screen launch --runs "$launches" --screen "$size"
    screen launch --runs "$launches" --program "$bench/bench_bare_window" --screen "$size"
    screen memory --runs 1 --seconds 20 --screen "$size"
  done
}

# Everything runs from here, so that editing this file while it runs cannot change what runs.
main() {
  parse_arguments "$@"
  build
  [ ${#priority[@]} -gt 0 ] || wait_for_quiet
  : >"$results"
  note "# Vislamp benchmarks, $(date -u +%Y-%m-%dT%H:%MZ), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)${priority:+, screen benchmarks under ${priority[*]}}"
  load; core_benchmarks
  load; screen damage --seconds 10
  cpu_benchmarks
  load; step_benchmarks
  load; launch_benchmarks
  load; screen memory --runs 1 --seconds "$memory_seconds"
  load; avsync_benchmarks
  load; remote_benchmarks
  large_screen_benchmarks
  load
}

main "$@"
