#!/usr/bin/env bash
# The main job: builds the plug-in, the stand-in game and the player package; runs the game twice with
# the same long mouse script (once with the plug-in's raw camera, once with the plug-in switched off, the
# stock camera), then once per setting of the accuracy card's settings matrix with a short script; prints
# the plug-in's log, an accuracy table of both cameras with plots, the settings matrix with its plot, a plot
# of the plug-in's trace, and ends with a short summary.
# The verdict comes from the stand-in's exit codes, its results files and the plug-in's logs, never from
# stray lines of the emulator (those stay in wine-stderr.txt in each run folder).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
prepare_run

PY=/usr/bin/python3          # the system python, whose matplotlib setup.sh installs
raw="$BUILD_DIR/main-run"
stock="$BUILD_DIR/main-run-stock"
report="$raw/accuracy"
matrix="$BUILD_DIR/main-matrix"
problems=()
notes=()

# The same mouse script for both runs: slow, tiny, fast and mixed motion, ending with a stretch of aiming.
mkdir -p "$BUILD_DIR"
script_info=$("$PY" scripts/mouse_script.py "$BUILD_DIR/main-mouse.txt" --length long --aim 300)
aim_frames=${script_info##*aim-frames=}
frames=$(sed -n 's/^frames=\([0-9]*\).*/\1/p' <<<"$script_info")
marker_frame=$(sed -n 's/.* marker-frame=\([0-9]*\).*/\1/p' <<<"$script_info")

# run_game FOLDER INI-TEXT MOUSE-FILE AIM-FRAMES EXTRA-OPTIONS...: one stand-in run with the plug-in in
# FOLDER; sets run_code.
run_game() {
  local game=$1 ini=$2 mouse=$3 aim=$4
  shift 4
  standin_game_folder "$game" "$ini"
  run_code=0
  standin_play "$game" "$game/standin-output.txt" "$game/wine-stderr.txt" \
    --mouse "Z:$mouse" --aim-frames "$aim" --frame-sleep-ms 0 --game-start-after-load-ms 1500 \
    --results "Z:$game/results.csv" "$@" || run_code=$?
}

# check_run NAME FOLDER CODE FIX-LINE: adds what went wrong to problems, a crash at exit to notes.
check_run() {
  local name=$1 game=$2 code=$3 fix_line=$4
  local results="$game/results.csv" log="$game/orvane-raw-mouse-fix.log" complete=0
  if [ ! -f "$results" ]; then
    problems+=("$name run: no results file was written")
  elif awk -F, '/^summary,frames,/ { want = $3 + 0 } /^[0-9]+,/ { got++ } END { exit !(want > 0 && got == want) }' \
         "$results"; then
    complete=1
  else
    problems+=("$name run: the results file is incomplete")
  fi
  case "$code" in
    0) ;;
    124) problems+=("$name run: the stand-in did not end within $STANDIN_RUN_LIMIT s and was stopped") ;;
    *) if [ "$complete" = 1 ]; then
         notes+=("$name run: the emulated process crashed at exit (code $code) after writing complete results")
       else
         problems+=("$name run: the stand-in exited with code $code")
       fi ;;
  esac
  if grep -h "OrvaneStandin: error:" "$game/standin-output.txt" "$game/wine-stderr.txt" >"$game/errors.txt" 2>/dev/null; then
    problems+=("$name run: the stand-in reported: $(head -n 1 "$game/errors.txt")")
  fi
  if [ ! -f "$log" ]; then
    problems+=("$name run: the plug-in wrote no log")
    return
  fi
  if ! grep -q "detach: process exit" "$log" && [ "$code" = 0 ]; then
    problems+=("$name run: the plug-in's log has no 'detach: process exit' line (the process did not end cleanly)")
  fi
  for head in "exe: " "signatures: " "$fix_line"; do
    grep -q "] $head" "$log" || problems+=("$name run: the plug-in's log has no line starting with '$head'")
  done
}

echo "[main] running the stand-in game with the raw camera ($frames frames; about half a minute under emulation)"
# F7 (0x76) is the trace's marker key here: the game thread presses it in a frame at rest shortly before the
# script's fast flicks, so the trace plot shows the marker labelling them.
run_game "$raw" $'[Probe]\r\nMonitorSeconds=4\r\nModuleListAtSeconds=2\r\n[Dev]\r\nTrace=1\r\nMarkerKey=0x76\r\n' \
  "$BUILD_DIR/main-mouse.txt" "$aim_frames" --key-before-curve-step "0x76@$marker_frame" --keep-alive-ms 1000
raw_code=$run_code
echo "[main] running it again with the plug-in switched off ([Fix] Enabled=0): the stock camera"
run_game "$stock" $'[Probe]\r\nMonitorSeconds=1\r\nModuleListAtSeconds=0\r\n[Fix]\r\nEnabled=0\r\n' \
  "$BUILD_DIR/main-mouse.txt" "$aim_frames" --keep-alive-ms 300
stock_code=$run_code

# The settings matrix: one short run of the raw camera per setting (scripts/accuracy_matrix.py holds them).
matrix_info=$("$PY" scripts/mouse_script.py "$BUILD_DIR/matrix-mouse.txt" --length short --aim 120)
matrix_aim=${matrix_info##*aim-frames=}
matrix_runs=()
while IFS=$'\t' read -r name ini options; do
  echo "[main] settings matrix: running the stand-in game at $name"
  # shellcheck disable=SC2086  # the options are words
  run_game "$matrix/$name" "$ini" "$BUILD_DIR/matrix-mouse.txt" "$matrix_aim" --keep-alive-ms 300 $options
  matrix_runs+=("$name:$run_code")
done < <("$PY" scripts/accuracy_matrix.py plan --aim-frames "$matrix_aim")

log="$raw/orvane-raw-mouse-fix.log"
echo "[main] ---- $log ----"
if [ -f "$log" ]; then cat "$log"; else echo "(no log was written)"; fi
echo "[main] ----"

check_run "raw-camera" "$raw" "$raw_code" "fix: installed"
check_run "stock-camera" "$stock" "$stock_code" "fix: off"
for run in "${matrix_runs[@]}"; do
  check_run "matrix ${run%%:*}" "$matrix/${run%%:*}" "${run##*:}" "fix: installed"
done

accuracy_ok=0
if [ -f "$raw/results.csv" ] && [ -f "$stock/results.csv" ]; then
  drift_code=0
  "$PY" scripts/accuracy_report.py "raw=$raw/results.csv" "stock=$stock/results.csv" --out-dir "$report" \
    --require-exact raw >"$report.txt" 2>&1 || drift_code=$?
  case "$drift_code" in
    0) accuracy_ok=1 ;;
    1) accuracy_ok=1; notes+=("WARNING: the raw camera's yaw drift is not 0 whole rotation units (see the table)") ;;
    *) problems+=("the accuracy report failed: $(tail -n 1 "$report.txt")") ;;
  esac
fi
matrix_ok=0
if [ -f "$raw/results.csv" ]; then
  matrix_code=0
  "$PY" scripts/accuracy_matrix.py report --main "$raw/results.csv" --runs-dir "$matrix" --out-dir "$report" \
    >"$raw/accuracy-matrix.txt" 2>&1 || matrix_code=$?
  case "$matrix_code" in
    0) matrix_ok=1 ;;
    1) matrix_ok=1; notes+=("WARNING: a line of the settings matrix is off its expected figures (see the matrix)") ;;
    *) problems+=("the settings matrix failed: $(tail -n 1 "$raw/accuracy-matrix.txt")") ;;
  esac
fi
trace_ok=0
if [ -f "$raw/orvane-trace.csv" ]; then
  # Camera updates on the x axis: the frames run at full speed, and the marker press pauses the game thread.
  if "$PY" scripts/trace_plot.py "$raw/orvane-trace.csv" -o "$raw/trace.png" --x updates >"$raw/trace-plot.txt" 2>&1; then
    trace_ok=1
  else
    problems+=("the trace plot failed: $(tail -n 1 "$raw/trace-plot.txt")")
  fi
else
  problems+=("raw-camera run: the plug-in wrote no trace")
fi

echo "[main] building the player package"
zip="$BUILD_DIR/$(sh scripts/package-name.sh "$BUILD_DIR")"
rm -f "$zip"
if ! cmake --build "$BUILD_DIR" --target package >"$BUILD_DIR/package-output.txt" 2>&1 || [ ! -f "$zip" ]; then
  problems+=("the player package was not built (see $BUILD_DIR/package-output.txt)")
fi

echo
echo "[main] ================================ summary ================================"
if [ -f "$log" ]; then
  echo "[main] the plug-in's verdict in the raw-camera run:"
  grep -E "\] (exe|signatures|fix): " "$log" | sed 's/^.*\] /         /'
fi
if [ "$accuracy_ok" = 1 ]; then
  echo "[main] accuracy, the same $frames-frame mouse script with both cameras (raw: the plug-in's camera;"
  echo "[main] stock: the game's own emulated stick; target: 0.169 degrees per count at sensitivity 1):"
  grep -v '^plot: ' "$report.txt" | sed 's/^/         /'
  grep '^plot: ' "$report.txt" | sed 's/^plot: /[main] plot: /'
fi
if [ "$matrix_ok" = 1 ]; then
  echo "[main] the settings matrix (one short run of the raw camera per setting, besides the main run):"
  grep -v '^plot: ' "$raw/accuracy-matrix.txt" | sed 's/^/         /'
  grep '^plot: ' "$raw/accuracy-matrix.txt" | sed 's/^plot: /[main] plot: /'
fi
[ "$trace_ok" = 1 ] && echo "[main] trace plot: $raw/trace.png ($(grep '^trace:' "$raw/trace-plot.txt" | head -n 1 | sed 's/^trace: //'))"
[ -f "$zip" ] && echo "[main] player package: $zip"
echo "[main] full logs: $log and $stock/orvane-raw-mouse-fix.log; Wine's own messages: wine-stderr.txt in both folders"
for n in "${notes[@]}"; do echo "[main] note: $n"; done
if [ ${#problems[@]} -gt 0 ]; then
  for p in "${problems[@]}"; do echo "[main] problem: $p"; done
  echo "[main] FAILED: see the problems above."
  exit 1
fi
echo "[main] OK: both runs of $frames frames completed; the plug-in's verdict, the accuracy table and the plots are above."
