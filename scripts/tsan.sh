#!/usr/bin/env bash
# Builds the Qt-free tests that start threads with ThreadSanitizer into build-tsan/ (or the
# folder given as $1) and runs them: the engine's two-thread first scan, BackgroundJob,
# Convert with its work on another thread, the batch conversion's piece pipeline and the output
# file's sync in the background, and the library's threads sharing one dictionary. Any race
# report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-tsan}
tests=(vornel_replacement_tests background_job_test browser_engine_tests piece_pipeline_tests
  background_sync_tests libvornel_tests)
# Only the tests of a program that start threads, where the others would only cost time.
declare -A filters=([libvornel_tests]="*Thread*")

cmake -S . -B "$build_dir" -G Ninja -DVORNEL_WERROR=ON -DVORNEL_TSAN=ON -DVORNEL_BUILD_GUI=OFF \
  -DVORNEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${tests[@]}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Each program runs in as many shards as there are cores, side by side (GoogleTest splits its
# tests among them): in one process the engine's tests take minutes under ThreadSanitizer.
shards=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=0
for test in "${tests[@]}"; do
  binary=$(find "$build_dir/tests" -type f -name "$test" -perm -u+x | head -n 1)
  echo "== $test (ThreadSanitizer, $shards shards)"
  pids=()
  for ((shard = 0; shard < shards; shard++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$binary" --gtest_brief=1 \
      "--gtest_filter=${filters[$test]:-*}" \
      > "$logs/$shard.log" 2>&1 &
    pids+=($!)
  done
  for shard in "${!pids[@]}"; do
    wait "${pids[$shard]}" || failed=1
    cat "$logs/$shard.log"
  done
done
exit $failed
