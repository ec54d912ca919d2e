#!/usr/bin/env bash
# Builds the concurrency stress tests under ThreadSanitizer, in a build
# directory of their own (build-tsan/, or $PELKO_TSAN_BUILD_DIR), and runs
# them repeatedly. Not part of the default test run.
#
# Debian's abseil is not instrumented, so the sanitizer cannot see its
# mutexes order anything: only tests whose cross-thread ordering comes from
# the code under test run here (lock-free readers beside one writer).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_TSAN_BUILD_DIR:-"$root/build-tsan"}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-3}

cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPython3_EXECUTABLE=/usr/bin/python3 \
  -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build_dir" -j "$jobs" --target util_gtl_lockfree_hashtable_test

TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  "$build_dir/util/util_gtl_lockfree_hashtable_test" \
  --gtest_filter='LockFreeHashTableTest.ReadersRunBesideAWriter' \
  --gtest_repeat=20
