#!/usr/bin/env bash
# Builds the application and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "orvetta-position: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session, or under xvfb-run" >&2
    exit 1
fi
exec build/app/src/app/orvetta-position "$@"
