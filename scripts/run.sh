#!/usr/bin/env bash
# Runs the system's main job: a Python host driving the push-notification
# manager against loopback services. Builds first.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "Built the schemas and the base runtime. The push-notification manager"
echo "and the pelko Python module are not built yet, so there is no host to run."
