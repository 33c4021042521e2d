#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
# Arguments go to ctest: bash scripts/run-tests.sh -R report_tools runs the tests whose names match.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
prepare_run
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 "$@"
