#!/usr/bin/env bash
# Installs what is missing, builds the application and opens its window.
# Usage: scripts/run.sh [--build-only] [Qt option...]
#   --build-only  installs and builds, but opens no window and needs no display
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
if [ "${1:-}" = --build-only ]; then
    build_only=true
    shift
fi

# Said before anything is installed or built, which takes minutes.
if ! $build_only && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "orvetta-position: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session, or build only with '$0 --build-only', after which 'xvfb-run -a $0' opens it on a virtual screen" >&2
    exit 1
fi

scripts/install-deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app
if $build_only; then
    exit 0
fi
exec build/app/src/app/orvetta-position "$@"
