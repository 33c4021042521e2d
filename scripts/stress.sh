#!/usr/bin/env bash
# The stress harness: hostile INI files through the plug-in's readers, a hotkey storm with the INI
# rewritten under it, installation while frames run at full rate, a saturated trace, and the hostile
# object-dump scenes, each inside the stand-in game. Prints what it tried, how often and what failed;
# exits 1 on any crash, hang, value out of range or lost key press.
#   bash scripts/stress.sh            the default sizes (2,000 INI files, 20 installations, ...)
#   bash scripts/stress.sh --full     10,000 INI files and longer runs
#   bash scripts/stress.sh --short    a few seconds of each row (the test suite's form)
#   --no-build                        use the build as it is (the test suite builds first)
#   --build-dir DIR                   the build to use (default: build/ or $ORVANE_BUILD_DIR)
#   --only ROW[,ROW...]               run only these rows (ini-fuzz, hotkey-storm, install-during-frames,
#                                     trace-soak, dump-scenes)
set -uo pipefail
cd "$(dirname "$0")/.."

size=default
prepare=1
build_dir=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --full) size=full ;;
    --short) size=short ;;
    --no-build) prepare=0 ;;
    --build-dir) build_dir="$2"; shift ;;
    --only) only=",$2,"; shift ;;
    *) echo "usage: bash scripts/stress.sh [--short|--full] [--no-build] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$build_dir" ] && export ORVANE_BUILD_DIR="$build_dir"
source scripts/env.sh
if [ "$prepare" = 1 ]; then
  prepare_run
else
  warm_wine
fi

case "$size" in
  short)   ini_files=200;   presses=6;   installs=1;  soak_ms=4000;  markers=2;  scenes="realistic short-slots below-90" ;;
  default) ini_files=2000;  presses=60;  installs=20; soak_ms=30000; markers=20; scenes=all ;;
  full)    ini_files=10000; presses=233; installs=20; soak_ms=120000; markers=60; scenes=all ;;
esac
# Every dump scene but the heavy ones, from the stand-in's table of scenes (its rows read
# {"NAME", shape, heavy}).
if [ "$scenes" = all ]; then
  scenes=$(sed -n 's/^ *{"\([a-z0-9-]*\)", .*, false},$/\1/p' standin/host/DumpSceneKinds.cpp | tr '\n' ' ')
fi

work=$(mktemp -d /tmp/orvane-stress.XXXXXX)
# The Wine server stays up when the test suite runs this: the suite's other tests share it.
if [ "$prepare" = 1 ]; then trap 'rm -rf "$work"; stop_wine' EXIT; else trap 'rm -rf "$work"' EXIT; fi
RUN_LIMIT=$STANDIN_RUN_LIMIT  # seconds: a run longer than this is a hang

wanted() { [ -z "$only" ] || [[ "$only" == *",$1,"* ]]; }
rows=()
failed_total=0
row() {  # name, what, tried, failed, note
  rows+=("$(printf '%-22s %-44s %8s %7s  %s' "$1" "$2" "$3" "$4" "$5")")
  failed_total=$((failed_total + $4))
}

# A game folder with the plug-in and an INI; echoes its path.
game_folder() {
  local dir="$work/$1"
  standin_game_folder "$dir" "$2"
  echo "$dir"
}

# A failing row's folder is kept for a look, under the build: stress-failed/NAME (an older copy replaced);
# echoes where.
keep_failed() {
  local kept="$BUILD_DIR/stress-failed/$1"
  rm -rf "$kept" && mkdir -p "$BUILD_DIR/stress-failed" && cp -r "$2" "$kept" 2>/dev/null
  echo "$kept"
}

# Runs the stand-in in a game folder; leaves its output in out.txt, its exit code in exit.txt.
play() {
  local dir="$1"; shift
  standin_play "$dir" "$dir/out.txt" - --verbose "$@"
  echo $? >"$dir/exit.txt"
}
exit_of() { cat "$1/exit.txt"; }
# A run ended cleanly: exit 0, or the stand-in logged its last frame and the plug-in its "process exit"
# detach before the emulated process returned another code while it was torn down (seen under qemu
# after long unpaced runs, with nothing in the output). That code is shown in the row's note. A run that
# the emulator itself ended ("qemu: uncaught target signal", exit 139) never ended cleanly: it says so.
ended_cleanly() {
  [ "$(exit_of "$1")" = 0 ] && return 0
  if [ "$(exit_of "$1")" = 139 ] || grep -aq 'qemu: uncaught target signal' "$1/out.txt"; then
    echo "[stress]   $1: ended by the emulator (exit $(exit_of "$1"), qemu: uncaught target signal)" >&2
    return 1
  fi
  grep -aq 'exit: [0-9]* frames' "$1/out.txt" && log_of "$1" | grep -q '\] detach: process exit'
}
log_of() { cat "$1/orvane-raw-mouse-fix.log" 2>/dev/null | tr -d '\r'; }

# --- 1. INI fuzz through the plug-in's own readers -----------------------------------------------------
if wanted ini-fuzz; then
echo "[stress] INI fuzz: $ini_files files"
/usr/bin/python3 scripts/stress_ini.py "$work/ini" "$ini_files"
# One run limit for every 2,000 files: the 10,000 of --full took longer than one limit on a machine at load 25,
# which is slowness, not a hang.
timeout "$((RUN_LIMIT * (ini_files / 2000 + 1)))" wine "$BUILD_DIR/tests/stress_ini_reader.exe" "Z:$work/ini" >"$work/ini.txt" 2>&1 </dev/null
code=$?
summary=$(grep -a '^ini-fuzz:' "$work/ini.txt" | tr -d '\r' | tail -n 1)
bad=$(echo "$summary" | sed -n 's/.* \([0-9]*\) out of range/\1/p')
if [ "$code" -ne 0 ] && [ "$code" -ne 1 ]; then bad=$((${bad:-0} + 1)); summary="exit $code (crash or hang) $summary"; fi
if [ "${bad:-1}" != 0 ]; then
  summary="$summary; kept in $(keep_failed ini-fuzz "$work/ini")"
  cp "$work/ini.txt" "$BUILD_DIR/stress-failed/ini-fuzz/" 2>/dev/null
fi
row ini-fuzz "files read by the plug-in's readers" "$ini_files" "${bad:-1}" "$summary"
fi

# --- 2. Hotkey storm with INI rewrites during frames ------------------------------------------------------
if wanted hotkey-storm; then
echo "[stress] hotkey storm: $presses presses"
dir=$(game_folder storm '[Probe]\r\nMonitorSeconds=5\r\n[Sensitivity]\r\nGlobal=1.5\r\n')
keys=(0x77 0x75 0x78 0x79)  # ToggleFix, ReloadIni, GlobalDown, GlobalUp
args=()
# Keys from 10 s on: the image is built and the plug-in's monitor polls by then, however slow the start.
# Each key stays down until a poll of the plug-in has seen it (as a player holds a key until the game
# reacts): on a loaded machine a 120 ms press can fall between two passes of the monitor, which reads the
# key's state as it is now, and no polling reader could act on it.
for ((i = 0; i < presses; i++)); do args+=(--key-hold "${keys[$((i % 4))]}@$((10000 + i * 300)):120"); done
storm_ms=$((10000 + presses * 300 + 2000))
( # half-written INI files under the running game, as an editor saving over and over would leave them
  end=$((SECONDS + storm_ms / 1000 + 30)); n=0
  while [ $SECONDS -lt $end ] && [ ! -f "$dir/exit.txt" ]; do
    n=$((n + 1))
    printf '[Sensitivity]\r\nGlobal=%s\r\nX=1e99\r\n[AutoCamera]\r\nFollowBehind=' "$((n % 7 + 1))" > "$dir/orvane-raw-mouse-fix.ini"
    sleep 0.05
    printf '[Sensitivity]\r\nGlob' > "$dir/orvane-raw-mouse-fix.ini"
    sleep 0.05
  done
  echo "$n" > "$work/rewrites.txt"
) &
rewriter=$!
play "$dir" --mouse-const 3,-2 --frame-sleep-ms 2 --run-ms "$storm_ms" --keys-up-after-poll "${args[@]}"
wait "$rewriter"
# Every press must be acted on in the longer forms; the short form (inside the test suite) only requires
# that no action is doubled or made up. The judge names each lost press and who lost it.
storm=$(/usr/bin/python3 scripts/storm_check.py "$dir" "$presses" "$size")
lost=${storm%%|*}
ended_cleanly "$dir" || lost=$((lost + 1))
note="${storm#*|}, $(cat "$work/rewrites.txt" 2>/dev/null || echo 0) rewrites, exit $(exit_of "$dir")"
[ "$lost" != 0 ] && note="$note; kept in $(keep_failed hotkey-storm "$dir")"
row hotkey-storm "presses during frames, INI rewritten" "$presses" "$lost" "$note"
echo "[stress] hotkey-storm folder $dir:"
ls -l "$dir" | sed 's/^/[stress]   /'
fi

# --- 3. Installation while frames run at full rate -----------------------------------------------------------
if wanted install-during-frames; then
echo "[stress] installation during frames: $installs runs"
bad=0
for ((i = 0; i < installs; i++)); do
  dir=$(game_folder "install-$i" '[Probe]\r\nMonitorSeconds=1\r\n')
  # Frames unpaced but bounded: the stand-in keeps a record of every frame in its little address space.
  play "$dir" --load-asi-after-frames $((20 + i * 7)) --frame-sleep-ms 0 --frames 40000 --run-ms 12000 --mouse-const 3,-2
  if ! ended_cleanly "$dir" || ! log_of "$dir" | grep -q '\] fix: installed: ' ||
     ! grep -aq 'exit: [0-9]* frames' "$dir/out.txt"; then
    bad=$((bad + 1))
    echo "[stress]   install run $i failed (exit $(exit_of "$dir")); kept in $(keep_failed "install-$i" "$dir")" >&2
  fi
done
row install-during-frames "plug-in loaded while frames run, no pacing" "$installs" "$bad" "hooks go in during frames"
fi

# --- 4. Saturated-trace soak ------------------------------------------------------------------------------------
if wanted trace-soak; then
echo "[stress] saturated trace: ${soak_ms} ms"
dir=$(game_folder soak '[Probe]\r\nMonitorSeconds=1\r\n[Fix]\r\nDiagnostics=1\r\n[Dev]\r\nTrace=1\r\nMarkerKey=F7\r\n')
args=()
# Held 800 ms: under emulation one monitor pass that formats a batch of the saturated ring takes a few
# hundred ms (a few ms on a real PC); a pass must never take longer than that.
for ((i = 0; i < markers; i++)); do args+=(--key-hold "0x76@$((10000 + i * soak_ms / markers)):800"); done
# Sized in time, not frames: frames unpaced from the fix's installation until the run's end (the frame count
# is only a bound, above what the emulation runs in that time), each with 16 mouse reports per axis, so 35
# records a frame: far more than the monitor writes, so the ring stays full for the whole soak while the
# markers are pressed. The run ends right after its last frame: the final flush at the process's end counts
# everything not yet written in one drop line, so every pushed record is written or counted as dropped.
reports=16
run_ms=$((10000 + soak_ms + 2000))
# The diagnostics rhythm is judged by the log times: the plug-in keeps the real counter (--clock wall).
play "$dir" --clock wall --frames-after-log "fix: installed" --mouse-const 16,-16 --mouse-reports "$reports" --frame-sleep-ms 0 \
  --frames "$((run_ms * 10))" --run-ms "$run_ms" --keys-up-after-poll "${args[@]}"
soak=$(/usr/bin/python3 scripts/trace_soak_check.py "$dir" "$markers" "$size" "$reports")
bad=${soak%%|*}
ended_cleanly "$dir" || bad=$((bad + 1))
note="${soak#*|}, exit $(exit_of "$dir")"
[ "$bad" != 0 ] && note="$note; kept in $(keep_failed trace-soak "$dir")"
row trace-soak "trace on, frames unpaced, marker presses" "$markers" "$bad" "$note"
fi

# --- 5. Hostile object-dump scenes ------------------------------------------------------------------------------
if wanted dump-scenes; then
echo "[stress] dump scenes: $(echo $scenes | wc -w)"
bad=0; tried=0
for scene in $scenes; do
  tried=$((tried + 1))
  # The timed dump comes on the first monitor pass after 1 s of the start-up watch (or the first pass after
  # the watch, when no pass of the watch came after 1 s). A watch of 60 s keeps the start-up watch's
  # lines out of the way, and the last frame waits for the dump's line (the stand-in ends
  # after its last frame), however long a scene that claims millions of names or objects takes to read.
  dir=$(game_folder "dump-$scene" '[Probe]\r\nMonitorSeconds=60\r\n[Dev]\r\nObjectDump=1\r\nObjectDumpAtSeconds=1\r\n')
  play "$dir" --dump-scene "$scene" --frames 60 --frame-after-log "59@dev: object dump"
  # Judged like the other rows' runs: exit 0, or the last frame and the plug-in's detach logged before the
  # emulated process returned another code on its way out.
  if ! ended_cleanly "$dir" || ! log_of "$dir" | grep -Eq 'dev: object dump (written|FAILED) in [0-9]+ ms: '; then
    bad=$((bad + 1))
    # The stand-in's own error line, if any, says why (a game window that could not be created among them).
    echo "[stress]   dump scene $scene failed (exit $(exit_of "$dir")); kept in $(keep_failed "dump-$scene" "$dir");" \
      "$(grep -a 'OrvaneStandin: error:' "$dir/out.txt" | head -n 1)" >&2
  fi
done
row dump-scenes "timed dump of each hostile scene" "$tried" "$bad" "every dump written or FAILED with its line"
fi

echo
printf '%-22s %-44s %8s %7s  %s\n' row "what" tried failed note
for line in "${rows[@]}"; do echo "$line"; done
echo
if [ "$failed_total" -ne 0 ]; then
  echo "stress: FAILED ($failed_total)"
  exit 1
fi
echo "stress: every row 0 failed"
