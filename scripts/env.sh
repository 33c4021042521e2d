# Sourced by the scripts: the Wine prefix, quiet Wine and the Xvfb display that setup.sh prepares.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-orvane}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export DISPLAY="${ORVANE_DISPLAY:-:77}"
# A second prefix on a display of its own: tests that show a game window without pressing keys run
# there (tests/wine-test.sh --second), beside tests that need the keyboard focus in the main one.
export ORVANE_WINEPREFIX2="${ORVANE_WINEPREFIX2:-$WINEPREFIX-2}"
export ORVANE_DISPLAY2="${ORVANE_DISPLAY2:-:$(( ${DISPLAY#:} + 100 ))}"
# A third prefix on a third display: the second lane for tests that need the keyboard focus, so that two
# of them run at once without sharing a display (tests/wine-test.sh --foreground).
export ORVANE_WINEPREFIX3="${ORVANE_WINEPREFIX3:-$WINEPREFIX-3}"
export ORVANE_DISPLAY3="${ORVANE_DISPLAY3:-:$(( ${DISPLAY#:} + 200 ))}"
BUILD_DIR="${ORVANE_BUILD_DIR:-$(pwd)/build}"
# standin_game_folder and standin_play: the stand-in runs of the scripts.
source "$(dirname "${BASH_SOURCE[0]}")/standin-run.sh"

build_all() {
  echo "[build] configuring and building in $BUILD_DIR"
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD_DIR" -j2
}

# Runs a command in the second prefix, on the second display.
in_second_wine() { WINEPREFIX="$ORVANE_WINEPREFIX2" DISPLAY="$ORVANE_DISPLAY2" "$@"; }
# Runs a command in the third prefix, on the third display.
in_third_wine() { WINEPREFIX="$ORVANE_WINEPREFIX3" DISPLAY="$ORVANE_DISPLAY3" "$@"; }

# Wine's services must start before anything else uses the server, with their output discarded:
# started by a test under CTest, they would inherit CTest's pipe and keep it open for ever.
warm_wine() {
  echo "[wine] starting the Wine server and services ($WINEPREFIX)"
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# The first window a new prefix shows sets up fonts and the display driver, slowly and with more memory
# than a game process has to spare under emulation: let a throw-away stand-in run take that cost.
warm_windows() {
  echo "[wine] showing one stand-in window to settle the display driver ($DISPLAY)"
  local empty="$BUILD_DIR/warm-up"
  mkdir -p "$empty"
  standin_play "$empty" /dev/null - --frames 1 --run-ms 2000 || true
}

stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  in_second_wine wineserver -k >/dev/null 2>&1 || true
  in_third_wine wineserver -k >/dev/null 2>&1 || true
}

# What both main scripts do first: install what is missing, build, and bring Wine and its display up
# (stopped again when the calling script exits).
prepare_run() {
  bash scripts/setup.sh
  build_all
  warm_wine
  trap stop_wine EXIT
  warm_windows
}

# The same for the second and third prefixes, which only the tests use, both at once.
prepare_test_wines() {
  (in_second_wine warm_wine && in_second_wine warm_windows) &
  local second=$!
  in_third_wine warm_wine
  in_third_wine warm_windows
  wait "$second"
}
