#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
prepare_run
# A test program is run a second time only if the first run failed: under qemu-user, Wine now and
# then crashes in its own thread handling, which says nothing about the code under test.
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 --repeat until-pass:2
