#!/bin/sh
# Runs a command in the second Wine prefix, on the second display (scripts/env.sh sets both up). Tests
# that show a game window but press no keys run there: under Xvfb a new window takes the foreground
# by itself, which must never happen to a test that sends keys in the main prefix at the same time.
# Without the variables (CTest started by hand, one test at a time) the command runs where it is.
set -eu
if [ -n "${ORVANE_WINEPREFIX2:-}" ]; then export WINEPREFIX="$ORVANE_WINEPREFIX2"; fi
if [ -n "${ORVANE_DISPLAY2:-}" ]; then export DISPLAY="$ORVANE_DISPLAY2"; fi
exec "$@"
