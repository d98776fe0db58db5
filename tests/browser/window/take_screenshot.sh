#!/usr/bin/env bash
# Builds the screenshot helper and saves docs/vornelnav.png from a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build --target nav_screenshot
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/browser/window/nav_screenshot "$PWD" docs/vornelnav.png
