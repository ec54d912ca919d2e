#!/usr/bin/env bash
# Sets up a machine, builds the project and runs every test. Exits non-zero on
# any failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_BUILD_DIR:-"$root/build"}

# The set-up script's own test needs nothing installed.
"$root/scripts/install-deps_test.sh"
"$root/scripts/install-deps.sh"
# Before the slow build, so that an include across the layers or an
# unformatted file fails at once.
/usr/bin/python3 "$root/scripts/check_layers.py" "$root"
"$root/scripts/check_format_test.sh"
"$root/scripts/check_format.sh"
"$root/scripts/build.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

# The Python tests, with Debian's interpreter and pytest. pytest exits
# non-zero when a test fails and also when it collects none.
PELKO_BUILD_DIR="$build_dir" /usr/bin/python3 -m pytest -p no:cacheprovider \
  "$root/tests"
