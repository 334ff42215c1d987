#!/usr/bin/env bash
# Builds the application, runs it on a virtual screen of its own, draws the
# line from (100, 200) to (300, 100) and the point (150, 100), asks for the
# analysis and, once the window answers "vlevo", saves it in
# docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release --target orvetta-position orvetta-e2e
mkdir -p docs
# The desktop test's first row is that use; it saves the window once it passes.
build/release/tests/e2e/orvetta-e2e --screenshot docs/screenshot.png build/release/src/app/orvetta-position \
    sideOfTheLine:left
