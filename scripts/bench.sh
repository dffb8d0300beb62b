#!/usr/bin/env bash
# Runs the benchmarks of a build folder; each case is repeated and compared by median.
set -euo pipefail
build=${1:-build-bench}
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT
"$(dirname "$0")/../bench/footprint/make_screenshot.sh" "$shot"
# Times on a shared machine mean little without its load beside them.
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors)"
VELAMO_SCREENSHOT_PNG="$shot" "$build/bench/velamo_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "${@:2}"
bench/footprint/desktop_bench.sh "$build"
bench/footprint/wayland_bench.sh "$build"
bench/footprint/copy_back_bench.sh "$build"
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
