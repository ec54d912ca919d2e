#!/usr/bin/env bash
# Configures and builds the project into build/ (or $PELKO_BUILD_DIR).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_BUILD_DIR:-"$root/build"}

# Debian's interpreter, named explicitly: the first python3 on PATH may be
# another one without the Debian packages. Debug information is line tables
# only: enough for stack traces and profiles, and a quarter less build time
# and a quarter of the disk that full debug information takes.
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build "$build_dir"
