#!/usr/bin/env bash
# Fuzzes every fuzz target (fuzz/*_fuzz.cc), or those named, each for the
# given number of seconds (default 60):
#
#   scripts/fuzz.sh [seconds] [target...]     e.g. scripts/fuzz.sh 300 url
#
# Builds the targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $PELKO_FUZZ_BUILD_DIR).
# Each target starts from its committed seeds, and what it finds is kept in
# build-fuzz/fuzz-corpus/<name>/; a crashing input is written to
# build-fuzz/fuzz-findings/ and ends the run non-zero. Commit a finding, once
# mended, as a seed in fuzz/corpus/<name>/: every build replays the seeds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPython3_EXECUTABLE=/usr/bin/python3 \
  -DPELKO_FUZZ=ON

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*_fuzz.cc; do
    name=$(basename "$source" _fuzz.cc)
    targets+=("$name")
  done
fi
cmake --build "$build_dir" --target "${targets[@]/%/_fuzz}"

mkdir -p "$build_dir/fuzz-findings"
for name in "${targets[@]}"; do
  corpus="$build_dir/fuzz-corpus/$name"
  mkdir -p "$corpus"
  echo "== $name: ${seconds}s"
  # New inputs go to the first directory; the seeds are only read.
  "$build_dir/fuzz/${name}_fuzz" "$corpus" "$root/fuzz/corpus/$name" \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build_dir/fuzz-findings/${name}-"
done
