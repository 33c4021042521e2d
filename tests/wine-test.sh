#!/bin/sh
# Runs one test command for CTest and passes its output on when it has ended. Wine starts background
# processes (its desktop process, when a program first needs one) that inherit the output of the
# program that caused them and outlive it; holding CTest's pipe they would make CTest wait for ever,
# so the command writes to a file instead.
#   --second  run in the second Wine prefix, on the second display (scripts/env.sh). Tests that show a
#             game window but press no keys run there: under Xvfb a new window takes the foreground by
#             itself, which must never happen to a test that sends keys in the main prefix meanwhile.
#   --foreground  a test that needs the keyboard focus: it runs in the display lane CTest gave it from
#             the resource spec file (display-lanes.json): lane 1 is the main prefix and display, lane 2
#             the third prefix on the third display. No two such tests ever share a lane.
#             Without those variables (CTest started by hand) the command runs in the main prefix.
set -u
if [ "${1:-}" = "--second" ]; then
  shift
  if [ -n "${ORVANE_WINEPREFIX2:-}" ]; then export WINEPREFIX="$ORVANE_WINEPREFIX2"; fi
  # Scripts that source env.sh take the display from ORVANE_DISPLAY.
  if [ -n "${ORVANE_DISPLAY2:-}" ]; then export DISPLAY="$ORVANE_DISPLAY2" ORVANE_DISPLAY="$ORVANE_DISPLAY2"; fi
elif [ "${1:-}" = "--foreground" ]; then
  shift
  case "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" in
    id:2,*)
      if [ -n "${ORVANE_WINEPREFIX3:-}" ] && [ -n "${ORVANE_DISPLAY3:-}" ]; then
        # Scripts that source env.sh take the display from ORVANE_DISPLAY.
        export WINEPREFIX="$ORVANE_WINEPREFIX3" DISPLAY="$ORVANE_DISPLAY3" ORVANE_DISPLAY="$ORVANE_DISPLAY3"
      fi
      ;;
  esac
fi
output=$(mktemp)
"$@" >"$output" 2>&1 </dev/null
code=$?
cat "$output"
rm -f "$output"
exit "$code"
