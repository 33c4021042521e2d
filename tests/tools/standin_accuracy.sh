#!/bin/sh
# The plug-in's raw camera in the stand-in game at a sensitivity other than 1 (INI values and the game's
# slider): the accuracy report must find no yaw drift over a mixed mouse script, and the trace plot must
# draw the trace the plug-in wrote during that run.
set -eu
build_dir=$1
source_dir=$2
BUILD_DIR=$build_dir
. "$source_dir/scripts/standin-run.sh"
run="$build_dir/tests/standin-accuracy"
standin_game_folder "$run" \
  '[Probe]\r\nMonitorSeconds=1\r\nModuleListAtSeconds=0\r\n[Sensitivity]\r\nGlobal=1.7\r\nX=0.6\r\nY=0.45\r\n[Dev]\r\nTrace=1\r\n'
/usr/bin/python3 "$source_dir/scripts/mouse_script.py" "$run/mouse.txt" --length short --seed 5
code=0
standin_play "$run" "$run/standin-output.txt" - --mouse "Z:$run/mouse.txt" --slider 1.25 --frame-sleep-ms 0 \
  --game-start-after-load-ms 1500 --keep-alive-ms 300 --results "Z:$run/results.csv" || code=$?
if [ "$code" -ne 0 ] || [ ! -f "$run/results.csv" ]; then
  echo "the stand-in run failed (exit code $code); its output:"; cat "$run/standin-output.txt"; exit 1
fi
grep -q "fix: installed" "$run/orvane-raw-mouse-fix.log" || { echo "the fix was not installed:"; cat "$run/orvane-raw-mouse-fix.log"; exit 1; }
/usr/bin/python3 "$source_dir/scripts/accuracy_report.py" "raw=$run/results.csv" --global 1.7 --x 0.6 --y 0.45 \
  --slider 1.25 --out-dir "$run" --require-exact raw
/usr/bin/python3 "$source_dir/scripts/trace_plot.py" "$run/orvane-trace.csv" -o "$run/trace.png" | tee "$run/trace-plot.txt"
grep -q "kind 2: [1-9]" "$run/trace-plot.txt" || { echo "the trace holds no GetTweakYaw records"; exit 1; }
[ -s "$run/trace.png" ] || { echo "no trace plot was written"; exit 1; }
