#!/usr/bin/env bash
# The main job: builds the plug-in and the stand-in game, runs the game with the plug-in in its folder
# for a few seconds under Wine, then prints the log the plug-in wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
prepare_run

game="$BUILD_DIR/main-run"
rm -rf "$game" && mkdir -p "$game"
cp "$BUILD_DIR/OrvaneRawMouseFix.asi" "$game/"
cat > "$game/orvane-raw-mouse-fix.ini" <<'INI'
[Probe]
MonitorSeconds=4
ModuleListAtSeconds=2
[Dev]
Trace=1
INI
echo "[main] running the stand-in game with the plug-in in $game (about half a minute under emulation)"
wine "$BUILD_DIR/standin/app/OrvaneStandin.exe" --game-dir "Z:$game" --mouse-const 3,1 --seconds 6 \
  --keep-alive-ms 1000 --results "Z:$game/results.csv" || echo "[main] the stand-in exited with $?"
echo "[main] ---- $game/orvane-raw-mouse-fix.log ----"
cat "$game/orvane-raw-mouse-fix.log"
