#!/usr/bin/env bash
# Installs what Quorvane needs from Debian's packages (only what is missing),
# then configures and builds it.
#
#   scripts/setup.sh [BUILD_DIR] [extra cmake arguments...]
#
# QUORVANE_BUILD_TARGET, when set, builds that target only (default: everything).
# With -DQUORVANE_MPI=ON among the cmake arguments (or already set so in BUILD_DIR),
# quorvane-battle is built as an MPI program too, and Open MPI is installed for it.
#
# Runs as root or, for a user, through sudo. Quick when everything is there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)

# Every Debian package the project builds, runs or tests with.
packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libgl-dev
    librtaudio-dev libasound2-dev libsndfile1-dev libcli11-dev
    pulseaudio pulseaudio-utils xvfb xauth
    fonts-dejavu-core
    librsvg2-bin file dpkg-dev desktop-file-utils appstream lintian
)

# Only for the MPI build of quorvane-battle.
mpi_packages=(openmpi-bin libopenmpi-dev)

# Whether the cmake arguments (the last -DQUORVANE_MPI wins) or, without one, the
# build folder's cache ask for the MPI build.
wants_mpi() {
    local build_dir=$1 value="" arg
    shift
    for arg in "$@"; do
        case "$arg" in
        -DQUORVANE_MPI=* | -DQUORVANE_MPI:BOOL=*) value=${arg#*=} ;;
        esac
    done
    if [ -z "$value" ] && [ -f "$build_dir/CMakeCache.txt" ]; then
        value=$(sed -n 's/^QUORVANE_MPI:BOOL=//p' "$build_dir/CMakeCache.txt")
    fi
    case "${value^^}" in
    ON | 1 | TRUE | YES | Y) return 0 ;;
    *) return 1 ;;
    esac
}

missing_packages() {
    local pkg
    for pkg in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            printf '%s\n' "$pkg"
    done
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "setup: packages are missing and neither root nor sudo is available" >&2
        exit 1
    fi
}

install_missing_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_dir=${1:-"$top/build"}
[ $# -gt 0 ] && shift

if wants_mpi "$build_dir" "$@"; then
    packages+=("${mpi_packages[@]}")
fi
install_missing_packages
cmake -S "$top" -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" ${QUORVANE_BUILD_TARGET:+--target "$QUORVANE_BUILD_TARGET"}
