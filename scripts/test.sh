#!/usr/bin/env bash
# Sets up, builds and runs every test.
#
#   scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
#
# Tests that play sound get a private PulseAudio server with a null sink, so
# that nothing reaches a loudspeaker and no desktop session is needed. GUI
# tests run on Qt's offscreen platform.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$top/build-tests"}
[ $# -gt 0 ] && shift

"$top/scripts/setup.sh" "$build_dir" "$@"

# shellcheck source=scripts/audio-server.sh
source "$top/scripts/audio-server.sh"
start_private_audio_server
trap stop_private_audio_server EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j2 ${CTEST_ARGS:-}
