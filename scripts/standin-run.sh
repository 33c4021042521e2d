# The stand-in game run from a shell script, the one way every script and shell test does it: a game
# folder with the built plug-in and an INI, and a run there with one time limit. Sourced (POSIX sh or
# bash); BUILD_DIR must name the build folder.

# Seconds a stand-in run may take before it counts as a hang and is stopped (timeout exits with 124).
# Every Windows instruction is emulated here, and the tests' own child runs get the same ten minutes.
STANDIN_RUN_LIMIT=600

# standin_game_folder DIR INI: DIR emptied, the built plug-in and the INI in it. The INI text may hold
# printf escapes such as \r\n.
standin_game_folder() {
  rm -rf "$1" && mkdir -p "$1" || return 1
  cp "$BUILD_DIR/OrvaneRawMouseFix.asi" "$1/" || return 1
  printf '%b' "$2" >"$1/orvane-raw-mouse-fix.ini"
}

# standin_play DIR OUT ERR OPTIONS...: the stand-in with --game-dir DIR and OPTIONS, its stdout into the
# file OUT and its stderr (Wine's messages included) into ERR, or into OUT as well when ERR is "-".
# Returns the stand-in's exit code.
standin_play() {
  _dir=$1 _out=$2 _err=$3
  shift 3
  if [ "$_err" = - ]; then
    timeout "$STANDIN_RUN_LIMIT" wine "$BUILD_DIR/standin/app/OrvaneStandin.exe" --game-dir "Z:$_dir" "$@" \
      >"$_out" 2>&1 </dev/null
  else
    timeout "$STANDIN_RUN_LIMIT" wine "$BUILD_DIR/standin/app/OrvaneStandin.exe" --game-dir "Z:$_dir" "$@" \
      >"$_out" 2>"$_err" </dev/null
  fi
}
