#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (or $PELKO_SANITIZE_BUILD_DIR), runs every C++ test
# with ctest, then the Python tests against that build. Any sanitizer report
# fails the test that met it; exits non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_SANITIZE_BUILD_DIR:-"$root/build-sanitize"}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPython3_EXECUTABLE=/usr/bin/python3 \
  -DPELKO_SANITIZE=address,undefined
cmake --build "$build_dir"

# Guard-page death tests expect the raw SIGSEGV, which AddressSanitizer's
# own handler would turn into a report; the interpreter that binding tests
# embed keeps its objects to the end, which is no leak of ours. Python's own
# allocator hands out memory LeakSanitizer does not scan, so what only
# Python objects point to (pybind11's function records) would read as
# leaked: the interpreter allocates with malloc instead.
export ASAN_OPTIONS="handle_segv=0"
export PYTHONMALLOC=malloc
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

# An interpreter that was not built with the sanitizers loads the modules:
# the sanitizer runtimes must come first, and the C++ standard library with
# them, so that AddressSanitizer finds the exception functions it wraps.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
preload=""
for library in libasan.so libubsan.so libstdc++.so; do
  preload+="$("$compiler" -print-file-name="$library") "
done
LD_PRELOAD="$preload" PELKO_BUILD_DIR="$build_dir" \
  /usr/bin/python3 -m pytest -p no:cacheprovider "$root/tests"
