#!/usr/bin/env bash
# Takes the documentation's pictures on virtual screens of 1366 x 768 (docs/main-window.png,
# docs/stepping.png, docs/editor.png, docs/screen.png) and 1920 x 1080
# (docs/main-window-1920.png, docs/screen-1920.png): the main window during a battle of
# four shipped warriors, the same window while stepping, a warrior's editor, and the
# whole screen. With openbox installed the windows get their frames, as on a desktop.
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$top/build"}

QUORVANE_BUILD_TARGET=main_window_screenshot "$top/scripts/setup.sh" "$build_dir"

# A settings file of its own, so the pictures show the standard settings and layout.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
take() { # SCREEN [SUFFIX]
    xvfb-run -a -s "-screen 0 $1x24" bash -c '
        if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi
        "$0" "$@"' "$build_dir/tests/mainwindow/main_window_screenshot" "$top/docs" "${@:2}"
}
take 1366x768
take 1920x1080 -1920
