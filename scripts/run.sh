#!/usr/bin/env bash
# Sets up, builds and starts Quorvane.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh" "$top/build" -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF
exec "$top/build/mainwindow/quorvane" "$@"
