#!/usr/bin/env bash
# Installs and prepares everything the build and the tests need, on a machine that has nothing yet.
# Idempotent: every step checks first and is skipped when already done.
set -euo pipefail

say() { printf '[setup] %s\n' "$*"; }

export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# python3-matplotlib draws the accuracy report and the trace plot (scripts/*.py run with the system python3).
PKGS_NATIVE="g++-mingw-w64-i686 cmake wine wine64 wine64-preloader xvfb xdotool doctest-dev python3-matplotlib"
PKGS_I386="wine32:i386 wine32-preloader:i386"

missing=()
for p in $PKGS_NATIVE $PKGS_I386; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  say "step 1/4: installing ${#missing[@]} Debian packages (${missing[*]})"
  say "         on a fresh machine this downloads about 3 GB and takes about 3-5 minutes"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" \
    | grep -E '^(Unpacking|Setting up) ' | awk 'NR % 40 == 1 { print "[setup]   ... " $0 }' || true
  # grep/awk only thin the output; check the install really happened.
  for p in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || { say "package $p did not install"; exit 1; }
  done
else
  say "step 1/4: Debian packages already installed"
fi

# Debian 12's own qemu-user (7.2) shares one GDT between all threads of an emulated process, so threads
# take over each other's TEB and stack; version 8 fixed that. bookworm-backports carries 10.
say "step 2/4: qemu-user 8 or later from bookworm-backports, and its binfmt registration"
qemu_major() { { qemu-i386-static --version 2>/dev/null || true; } | sed -n 's/.*version \([0-9]*\)\..*/\1/p' | head -n 1; }
major=$(qemu_major)
if [ -z "$major" ] || [ "$major" -lt 8 ]; then
  backports=/etc/apt/sources.list.d/orvane-bookworm-backports.sources
  if [ ! -f "$backports" ]; then
    printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $SUDO tee "$backports" >/dev/null
  fi
  $SUDO apt-get update -q >/dev/null
  $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user-static >/dev/null
  major=$(qemu_major)
  if [ -z "$major" ] || [ "$major" -lt 8 ]; then say "qemu-user-static 8 or later did not install"; exit 1; fi
fi
say "         $(qemu-i386-static --version | head -n 1)"
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
entry=/proc/sys/fs/binfmt_misc/qemu-i386
# With flag F the kernel keeps the interpreter file it opened at registration: after the package replaced
# that file, the entry still runs the old binary until it is registered again.
if [ -e "$entry" ]; then
  if ! grep -qx 'interpreter /usr/bin/qemu-i386-static' "$entry" \
     || [ "$(cat /var/lib/orvane-qemu-registered 2>/dev/null)" != "$(stat -L -c %i:%Y /usr/bin/qemu-i386-static)" ]; then
    echo -1 | $SUDO tee "$entry" >/dev/null
    say "         removed the old registration"
  fi
fi
if [ ! -e "$entry" ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    | $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
  stat -L -c %i:%Y /usr/bin/qemu-i386-static | $SUDO tee /var/lib/orvane-qemu-registered >/dev/null
  say "         registered /usr/bin/qemu-i386-static"
else
  say "         already registered for this interpreter"
fi

# An Xvfb server on the display, unless one runs there already.
start_display() {
  local display_num=$1
  local n="${display_num#:}"
  local lock_pid
  lock_pid=$(tr -d ' ' 2>/dev/null < "/tmp/.X${n}-lock" || true)
  if [ -n "$lock_pid" ] && kill -0 "$lock_pid" 2>/dev/null; then
    say "         Xvfb already running on $display_num"
    return
  fi
  # A lock or socket left by an Xvfb that is gone would stop a new one from starting.
  rm -f "/tmp/.X${n}-lock" "/tmp/.X11-unix/X${n}"
  (setsid Xvfb "$display_num" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &)
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${n}" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X${n}" ] || { say "Xvfb did not start on $display_num"; exit 1; }
  say "         started Xvfb on $display_num"
}

# A 32-bit Wine prefix with the settings the tests need, created once; WINEPREFIX and DISPLAY name it.
prepare_prefix() {
  local changed_registry=0
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "         creating the 32-bit Wine prefix $WINEPREFIX (about a minute under emulation)"
    wineboot --init >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 || true
    [ -f "$WINEPREFIX/system.reg" ] || { say "Wine prefix creation failed"; exit 1; }
  else
    say "         Wine prefix $WINEPREFIX already exists"
  fi
  # A crashing test program must end, not wait for ever in Wine's interactive debugger.
  if grep -q '"Debugger"="winedbg' "$WINEPREFIX/system.reg" 2>/dev/null; then
    say "         turning off Wine's crash debugger"
    changed_registry=1
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 </dev/null || true
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1 </dev/null || true
  fi
  # The stand-in game loads a d3d9.dll of its own; Wine would otherwise substitute its builtin one,
  # whose 20 MB of Direct3D do not fit beside the stand-in's image under emulation.
  if ! grep -q 'AppDefaults\\\\OrvaneStandin.exe\\\\DllOverrides' "$WINEPREFIX/user.reg" 2>/dev/null; then
    say "         the stand-in game uses its own d3d9.dll"
    changed_registry=1
    wine reg add 'HKCU\Software\Wine\AppDefaults\OrvaneStandin.exe\DllOverrides' /v d3d9 /t REG_SZ /d native /f \
      >/dev/null 2>&1 </dev/null || true
  fi
  # Registry changes reach the prefix's files only when the server saves them on its way out.
  if [ "$changed_registry" = 1 ]; then timeout 120 wineserver -w >/dev/null 2>&1 || true; fi
}

# The prefixes and displays: the main pair, the second and the third (scripts/env.sh).
source "$(dirname "$0")/env.sh"
export WINEDEBUG=-all
say "step 3/4: Xvfb displays"
start_display "$DISPLAY"
start_display "$ORVANE_DISPLAY2"
start_display "$ORVANE_DISPLAY3"
say "step 4/4: Wine prefixes"
# Wine records a failed display driver in the prefix: never start it without one.
prepare_prefix
(export WINEPREFIX="$ORVANE_WINEPREFIX2" DISPLAY="$ORVANE_DISPLAY2"; prepare_prefix)
(export WINEPREFIX="$ORVANE_WINEPREFIX3" DISPLAY="$ORVANE_DISPLAY3"; prepare_prefix)

say "done"
