#!/usr/bin/env bash
# The main job: builds the plug-in and the stand-in game, runs the game with the plug-in in its folder
# for a few seconds under Wine, prints the log the plug-in wrote, and ends with a one-line verdict.
# The verdict comes from the stand-in's exit code, its results file and the plug-in's log, never from
# stray lines of the emulator (those stay in wine-stderr.txt in the run folder).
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
results="$game/results.csv"
log="$game/orvane-raw-mouse-fix.log"
echo "[main] running the stand-in game with the plug-in in $game (about half a minute under emulation)"
code=0
timeout 600 wine "$BUILD_DIR/standin/app/OrvaneStandin.exe" --game-dir "Z:$game" --mouse-const 3,1 --seconds 6 \
  --keep-alive-ms 1000 --results "Z:$results" >"$game/standin-output.txt" 2>"$game/wine-stderr.txt" </dev/null \
  || code=$?

echo "[main] ---- $log ----"
if [ -f "$log" ]; then cat "$log"; else echo "(no log was written)"; fi
echo "[main] ----"

problems=()
case "$code" in
  0) ;;
  124) problems+=("the stand-in did not end within 600 s and was stopped") ;;
  *) problems+=("the stand-in exited with code $code") ;;
esac
if grep -h "OrvaneStandin: error:" "$game/standin-output.txt" "$game/wine-stderr.txt" >"$game/errors.txt" 2>/dev/null; then
  problems+=("the stand-in reported: $(head -n 1 "$game/errors.txt")")
fi
# Complete: the frame count of the summary matches the number of frame lines.
if [ ! -f "$results" ]; then
  problems+=("no results file was written")
elif ! awk -F, '/^summary,frames,/ { want = $3 + 0 } /^[0-9]+,/ { got++ } END { exit !(want > 0 && got == want) }' \
       "$results"; then
  problems+=("the results file is incomplete")
fi
if [ ! -f "$log" ]; then
  problems+=("the plug-in wrote no log")
elif ! grep -q "detach: process exit" "$log"; then
  problems+=("the plug-in's log has no 'detach: process exit' line (the process did not end cleanly)")
fi

if [ ${#problems[@]} -gt 0 ]; then
  for p in "${problems[@]}"; do echo "[main] problem: $p"; done
  echo "[main] emulator and Wine messages: $game/wine-stderr.txt"
  echo "[main] FAILED: the game run with the plug-in did not complete cleanly (see the problems above)."
  exit 1
fi
fix_line=$(grep -o "fix: [^:]*installed" "$log" | head -n 1 || true)
echo "[main] OK: the stand-in game ran $(awk -F, '/^summary,frames,/ { print $3 + 0 }' "$results") frames with the plug-in and ended cleanly${fix_line:+ (${fix_line})}."
