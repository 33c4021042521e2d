#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine, four test programs at a
# time. Arguments after the options go to ctest (e.g. -R PATTERN).
#   --under-load   keep both cores busy with real emulated work while the tests run: two loops of
#                  stand-in game runs with the plug-in, frames unpaced, in the second Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

under_load=0
if [ "${1:-}" = "--under-load" ]; then
  under_load=1
  shift
fi

load_pids=()
load_stop="$BUILD_DIR/load/stop"

# One loop of game runs until the stop file appears; each run has the plug-in installed and plays
# 200000 frames of mouse motion as fast as the emulated process can (some tens of seconds).
load_loop() {
  local dir="$BUILD_DIR/load/$1"
  standin_game_folder "$dir" '[Fix]\r\nDiagnostics=1\r\n'
  while [ ! -e "$load_stop" ]; do
    in_second_wine standin_play "$dir" /dev/null - --mouse-const 7,-3 --frame-sleep-ms 0 --frames 200000 \
      --game-start-after-load-ms 500 || true
  done
}

start_load() {
  echo "[load] two loops of stand-in game runs keep both cores busy"
  mkdir -p "$BUILD_DIR/load"
  rm -f "$load_stop"
  load_loop 1 &
  load_pids+=($!)
  load_loop 2 &
  load_pids+=($!)
}

# The loops end at the stop file; the game run each one is in ends with the second prefix's server.
stop_load() {
  [ ${#load_pids[@]} -eq 0 ] && return
  touch "$load_stop"
  kill "${load_pids[@]}" 2>/dev/null || true
  wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}

prepare_run
prepare_test_wines
trap 'stop_load; stop_wine' EXIT
if [ "$under_load" = 1 ]; then start_load; fi
# Four at a time: much of a game test's time is the game's own waiting, so two more tests keep both
# cores busy. The tests that need the focus take one of the two display lanes each.
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 -j4 \
  --resource-spec-file "$BUILD_DIR/display-lanes.json" "$@"
