#!/usr/bin/env bash
# Builds the application and remakes the README's pictures from it, on a
# virtual screen of its own:
# - docs/screenshot.png: the line drawn from (100, 200) to (300, 100) and the
#   point placed at (150, 100), once the window answers "vlevo";
# - docs/coordinates.png: the coordinates dialog with a point of Kettner's
#   grid typed in, (0.5000000000000001, 0.5) against the line from (12, 12)
#   to (24, 24), where the plain formula answers "Na primce" for "vlevo".
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release --target orvetta-position orvetta-e2e
mkdir -p docs
# The desktop test's rows that are these uses save the window, or the
# dialog as it was filled in, once they pass.
e2e=build/release/tests/e2e/orvetta-e2e
program=build/release/src/app/orvetta-position
"$e2e" --screenshot docs/screenshot.png "$program" sideOfTheLine:left
"$e2e" --screenshot docs/coordinates.png "$program" "typedCoordinates:Kettner's grid, off the canvas"
