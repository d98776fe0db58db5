#!/usr/bin/env bash
# Builds the screenshot helper and saves docs/vornelpad.png, docs/vornelpad-lone-breaks.png,
# docs/vornelpad-long-line.png and docs/vornelpad-changes.png from a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/../../.."
cmake --build build --target pad_screenshot vornelpad
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/converter/window/pad_screenshot "$PWD" docs/vornelpad.png
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/converter/window/pad_screenshot "$PWD" \
  docs/vornelpad-lone-breaks.png --lone-breaks
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/converter/window/pad_screenshot "$PWD" \
  docs/vornelpad-long-line.png --long-line
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/converter/window/pad_screenshot "$PWD" \
  docs/vornelpad-changes.png --changes
