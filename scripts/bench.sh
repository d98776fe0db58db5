#!/usr/bin/env bash
# Builds what the benchmark needs, generates its data, times vornel against python and perl,
# checks that every output is byte-identical and prints the table with the targets.
# Options are passed on to bench/run_benchmarks.py (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VORNEL_BENCH_BUILD:-build}
cmake -S . -B "$build_dir" -G Ninja -DVORNEL_WERROR=ON >/dev/null
cmake --build "$build_dir" --target vornel vornel_benchgen vornel_page_bench \
  vornel_library_strings_bench vornel_python >/dev/null
status=0
/usr/bin/python3 bench/run_benchmarks.py --build "$build_dir" "$@" || status=1
# The library and the Python module: short strings one call each, and the headline.
/usr/bin/python3 bench/library_bench.py --build "$build_dir" || status=1
exit $status
