#!/usr/bin/env bash
# Runs the system's main job: a Python host drives the push-notification
# manager against loopback services and prints the notifications that
# arrive. Builds first. Extra arguments go to the demo (--verbose prints the
# module's log lines too).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELKO_BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The module from the build, the reference host and the loopback services
# from tests/. The demo bounds each of its waits; the timeout is a backstop.
PYTHONPATH="$build_dir/python:$root/tests" \
  timeout 300 /usr/bin/python3 "$root/tests/demo.py" "$@"
