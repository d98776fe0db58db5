#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz/ and runs each one:
# first its seed corpus in fuzz/corpus/TARGET, then new inputs for SECONDS seconds (default
# 60). New inputs go to build-fuzz/corpus/TARGET, never into the repository. A finding (a
# crash, a sanitizer report, a hang or a failed check) prints the input and makes the script
# fail once every target has run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(converter_dictionary_fuzzer browser_dictionary_fuzzer codec_fuzzer
    replace_text_fuzzer engine_fuzzer utf8_check_fuzzer command_line_fuzzer)
fi

build_dir=build-fuzz
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVORNEL_FUZZ=ON -DVORNEL_BUILD_GUI=OFF \
  -DVORNEL_BUILD_TESTS=OFF -DVORNEL_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target's run: its log, and a file TARGET.failed when it found something.
run_target() {
  local target=$1
  local work=$build_dir/corpus/$target
  local findings=$build_dir/findings/$target
  mkdir -p "$work" "$findings"
  rm -f "$build_dir/$target.failed"
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/" "$work" \
    "fuzz/corpus/$target" > "$build_dir/$target.log" 2>&1 || touch "$build_dir/$target.failed"
}

# The targets run side by side, one per core (a fuzzer works on one thread).
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  run_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  echo "== $target: ${seconds}s"
  if [ -f "$build_dir/$target.failed" ]; then
    tail -n 60 "$build_dir/$target.log"
    for input in "$build_dir/findings/$target"/*; do
      [ -f "$input" ] || continue
      echo "-- input $input:"
      od -A d -c "$input" | head -n 40
    done
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build_dir/$target.log" | tail -n 2
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no findings"
