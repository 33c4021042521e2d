#!/usr/bin/env bash
# Runs one benchmark by name: builds only what it needs, then runs it under Wine. Benchmarks print
# figures; they are not tests and never fail on a number.
# Usage: bash scripts/bench.sh NAME    (NAME: trace, camera_hook, curve, aiming, dump)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

names="trace camera_hook curve aiming dump"
name=${1:-}
if [ -z "$name" ] || ! grep -qw -- "$name" <<<"$names"; then
  echo "usage: bash scripts/bench.sh NAME, with NAME one of: $names" >&2
  exit 2
fi

bash scripts/setup.sh
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j2 --target "${name}_bench" OrvaneDesktopKeeper
warm_wine
trap stop_wine EXIT
# The curve benchmark starts the stand-in game, whose first window in a new prefix is slow to settle.
[ "$name" = curve ] && warm_windows
wine "$BUILD_DIR/benchmarks/${name}_bench.exe"
