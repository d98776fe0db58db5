#!/usr/bin/env bash
# Installs what is missing, builds, and starts vornelpad on the sample dictionaries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ -x build/converter/window/vornelpad ]; then
  exec build/converter/window/vornelpad
fi
# A build without the windows (configured with -DVORNEL_BUILD_GUI=OFF) has no vornelpad: show
# the command-line converter at work on a sample text instead.
build/cli/vornel hiragana-katakana docs/sample.txt
