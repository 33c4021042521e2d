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
  keep_desktop
}

# Seconds the desktop keeper may take to hold the desktop (it starts the desktop process), and how many
# keepers are started when one meets a desktop that was closing.
DESKTOP_KEEPER_LIMIT=180
DESKTOP_KEEPER_TRIES=3

# The server closes a desktop a second after its last user process ended, and a game that starts while
# the desktop process is on its way out gets no display driver (every window fails, error 126). The
# keeper (standin/app/DesktopKeeper.cpp) stays a user of the desktop until stop_wine ends the server.
keep_desktop() {
  local keeper="$BUILD_DIR/standin/app/OrvaneDesktopKeeper.exe"
  if [ ! -f "$keeper" ]; then
    echo "[wine] no desktop keeper built ($keeper): the desktop process may close between runs"
    return 0
  fi
  local ready try waited
  ready=$(mktemp /tmp/orvane-desktop-keeper.XXXXXX)
  for try in $(seq 1 "$DESKTOP_KEEPER_TRIES"); do
    rm -f "$ready"
    # Its own session and no output: the desktop process it starts inherits /dev/null, never a pipe.
    (setsid wine "$keeper" "Z:$ready" >/dev/null 2>&1 </dev/null &)
    for waited in $(seq 1 "$DESKTOP_KEEPER_LIMIT"); do
      [ -s "$ready" ] && break
      sleep 1
    done
    local said
    said=$(cat "$ready" 2>/dev/null)
    echo "[wine] desktop keeper ($WINEPREFIX), try $try: ${said:-no answer within $DESKTOP_KEEPER_LIMIT s}"
    case "$said" in
      "keeping the desktop"|"another keeper holds the desktop") rm -f "$ready"; return 0 ;;
    esac
  done
  rm -f "$ready"
  return 0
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
