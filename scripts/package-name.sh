#!/bin/sh
# Prints the player package's file name (OrvaneRawMouseFix-<version>-win32.zip) as the configured build
# dir's CPack set-up names it, so that no script writes the version by hand.
# Usage: sh scripts/package-name.sh BUILD_DIR
set -eu
config="$1/CPackConfig.cmake"
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$config" 2>/dev/null || true)
[ -n "$name" ] || { echo "package-name: no CPACK_PACKAGE_FILE_NAME in $config (configure the build first)" >&2; exit 1; }
echo "$name.zip"
