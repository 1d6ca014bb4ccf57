#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the main window in its two looks, as a real X server shows them: a virtual
# screen (Xvfb) with openbox, the application started from a private home folder with a
# video, the whole screen taken with ImageMagick's import.
#
#   scripts/shots-desktop-look.sh OUTPUT_FOLDER [VIDEO] [KINOCLIP]
#
# Writes OUTPUT_FOLDER/
#   skin.png           no preferences: the application's own skin
#   desktop-dark.png   "Use the desktop's look" on, -style Fusion, and a dark desktop theme:
#                      the colour scheme, an 11-point font and the Adwaita icons of a
#                      kdeglobals file, read by Qt's own KDE platform theme
#                      (XDG_CURRENT_DESKTOP=KDE); no code of ours is told about it
#   desktop-plain.png  "Use the desktop's look" on, nothing else: Qt's default style,
#                      palette and font on a desktop without a theme
set -eu
out=${1:?usage: shots-desktop-look.sh OUTPUT_FOLDER [VIDEO] [KINOCLIP]}
video=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${3:-$here/build/src/startup/kinoclip}
mkdir -p "$out"
work=$(mktemp -d)
wm= server=
trap 'kill $wm $server 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.2; done
display=:$(cat "$work/display")
DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

# shoot NAME PREFERENCES KDEGLOBALS ARGS...: starts the application in a fresh home, waits
# for it to settle, takes the screen and closes it.
shoot() {
  name=$1; prefs=$2; kde=$3; shift 3
  home=$work/$name
  mkdir -p "$home/.local/share/Morvane/kcp" "$home/.config" "$home/run"
  chmod 700 "$home/run"
  [ -n "$prefs" ] && printf '%s\n' "$prefs" >"$home/.local/share/Morvane/kcp/preferences.ini"
  if [ -n "$kde" ]; then
    printf '%s\n' "$kde" >"$home/.config/kdeglobals"
    desktop=KDE
  else
    desktop=
  fi
  env -i PATH="$PATH" HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$home/run" XDG_CURRENT_DESKTOP="$desktop" KDE_SESSION_VERSION=5 "$bin" "$@" ${video:+"$video"} &
  app=$!
  sleep 8
  DISPLAY=$display import -silent -window root "$out/$name.png"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

on='[Appearance]
UseDesktopLook=true'

dark='[General]
font=DejaVu Sans,11,-1,5,50,0,0,0,0,0
fixed=DejaVu Sans Mono,11,-1,5,50,0,0,0,0,0

[Icons]
Theme=Adwaita

[Colors:Window]
BackgroundNormal=42,46,50
BackgroundAlternate=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177
ForegroundLink=29,153,243

[Colors:View]
BackgroundNormal=27,30,32
BackgroundAlternate=35,38,41
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:Button]
BackgroundNormal=49,54,59
BackgroundAlternate=42,46,50
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=255,255,255

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241'

shoot skin '' ''
shoot desktop-dark "$on" "$dark" -style Fusion
shoot desktop-plain "$on" ''
ls "$out"
