#!/usr/bin/env bash
# Saving through the real window: the program runs on a virtual X display (Xvfb) and is driven
# with real key presses and clicks (xdotool). After each step it is killed (SIGKILL, nothing is
# saved on the way out), and the project files on disk show what the step saved.
#
#   test_save_window.sh PROGRAM PROJECT
#     PROGRAM  the built program (build/launcher/orvane)
#     PROJECT  a project with one Axis-1 block whose target is 135°
#
# 1. An angle typed without Return is saved by Ctrl+S, and by Save in the question Ctrl+N asks.
# 2. Save As onto another existing project asks before replacing it: Cancel keeps the file,
#    Replace replaces it.
#
# The window is 1480 × 920 at the top left of the screen; the clicks are at places of that
# layout: the Blocks button of the rail, the first row of the block list, and the ANGLE field.
set -euo pipefail

program=$1 project=$2

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid='' app_pid=''
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    [ -s "$work/xvfb.log" ] && sed 's/^/  X server: /' "$work/xvfb.log" >&2
    [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null && echo "  the X server has ended" >&2
    exit 1
}

# A home of its own: settings, recent projects and recovery copies stay in the scratch folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

# Xvfb picks a free display and writes its number to the file on descriptor 3.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

# until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
until_true() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

window=''
title() { xdotool getwindowname "$window" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
find_window() {
    window=$(xdotool search --onlyvisible --name '^Orvane Robot Programmer – ' 2>/dev/null | head -n1)
    [ -n "$window" ]
}

# Whether the window shows the application's icon to the desktop.
has_icon() {
    xprop -id "$window" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) ='
}

start() {
    "$program" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    until_true 20 find_window || fail "no window"
    xdotool windowfocus --sync "$window"
    sleep 1
}

kill_program() {
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=''
}

click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.3
}

keys() {
    xdotool key --delay 60 "$@"
    sleep 0.4
}

typed() {
    xdotool type --delay 60 "$1"
    sleep 0.3
}

angle_in() {
    sed -n 's/.*"targetAngle": *\([0-9.]*\).*/\1/p' "$1"
}

prefix="Orvane Robot Programmer – Tolvek-Arm Demo – "

# Selects the block in Blocks and types `angle` into ANGLE, without Return.
type_angle() {
    click 46 172    # Blocks
    click 200 203   # the block, in the list
    click 805 271   # ANGLE
    keys ctrl+a
    typed "$1"
}

# 1. What is typed is saved, with Ctrl+S and through the question of Ctrl+N.
cp "$project" "$work/one.orvane"
start "$work/one.orvane"
title_is "${prefix}one.orvane" || fail "title: $(title)"
# The window's icon is set once its first frame is out.
until_true 5 has_icon || fail "the window has no icon"
type_angle 100
keys ctrl+s
until_true 5 title_is "${prefix}one.orvane" || fail "after Ctrl+S: $(title)"
kill_program
[ "$(angle_in "$work/one.orvane")" = 100 ] ||
    fail "Ctrl+S saved $(angle_in "$work/one.orvane"), not the typed 100"

start "$work/one.orvane"
type_angle 80
keys ctrl+n    # the typed angle is an unsaved change: the question comes
keys Return    # Save
until_true 5 title_is "${prefix}Untitled" || fail "after Ctrl+N and Save: $(title)"
kill_program
[ "$(angle_in "$work/one.orvane")" = 80 ] ||
    fail "Save in the question saved $(angle_in "$work/one.orvane"), not the typed 80"

# 2. Save As onto another project asks first.
cp "$project" "$work/two.orvane"
start "$work/one.orvane"
type_angle 60
keys Return
keys ctrl+shift+s
sleep 0.5      # the save panel is made on first use
keys ctrl+a
typed two
keys Return    # the question "Replace two.orvane?"
keys Escape    # Cancel: back in the panel
keys Escape    # the panel closes
title_is "${prefix}one.orvane •" || fail "after a cancelled Save As: $(title)"
kill_program
[ "$(angle_in "$work/two.orvane")" = 135 ] || fail "two.orvane was replaced without asking"
[ "$(angle_in "$work/one.orvane")" = 80 ] || fail "one.orvane changed"

start "$work/one.orvane"
type_angle 60
keys Return
keys ctrl+shift+s
sleep 0.5      # the save panel is made on first use
keys ctrl+a
typed two
keys Return    # the question
keys Return    # Replace
until_true 5 title_is "${prefix}two.orvane" || fail "after Replace: $(title)"
kill_program
[ "$(angle_in "$work/two.orvane")" = 60 ] || fail "Replace did not replace two.orvane"
[ "$(angle_in "$work/one.orvane")" = 80 ] || fail "one.orvane changed"

echo "PASS"
