#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/env.sh
build_all
warm_wine
trap stop_wine EXIT
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200
