#!/usr/bin/env bash
# Takes the documentation's pictures (docs/main-window.png, docs/editor.png,
# docs/screen.png) on a virtual 1366 x 768 screen: the main window during a battle of
# four shipped warriors, a warrior's editor, and the whole screen.
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$top/build"}

QUORVANE_BUILD_TARGET=main_window_screenshot "$top/scripts/setup.sh" "$build_dir"

# A settings file of its own, so the pictures show the standard settings.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
xvfb-run -a -s "-screen 0 1366x768x24" \
    "$build_dir/tests/mainwindow/main_window_screenshot" "$top/docs"
