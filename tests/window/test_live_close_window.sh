#!/usr/bin/env bash
# Closing the window while Live drives the arm: the real program on a virtual X display (Xvfb),
# real clicks and keys (xdotool), and the emulated Uno (uno_board) at the end of its port, whose
# record shows every write to the servo driver.
#
#   test_live_close_window.sh PROGRAM UNO_BOARD PROJECT LIBRARIES
#     PROGRAM    the built program (build/launcher/orvane)
#     UNO_BOARD  the emulated Uno (build/tests/board/uno_board)
#     PROJECT    a project with one Axis-1 block, 90° → 135° in its first 0.19 s
#     LIBRARIES  the sketchbook's libraries (the PWM driver library the live firmware builds with)
#
# Each time, the switch in the Timeline header is clicked, the live firmware uploaded through
# the offer the switch makes (the board runs a firmware for other settings), and the ruler
# clicked at 1 s, so that Axis-1 is driven to its target. Then:
# 1. hold: an unsaved change, the window manager's close: the question comes and Live goes on
#    while it is asked; Save closes, the program ends and nothing is written to the servos after.
# 2. release: the window destroyed from outside (xdotool windowclose) with an unsaved change:
#    the program ends, every channel goes full-off at once, and the change stays in the
#    recovery copy.
# 3. release, nothing unsaved: the window manager's close ends the program, and every channel
#    goes full-off at once (before the board's 500 ms watchdog could have released them).
#
# The window is 1480 × 920 at the top left of the screen; the clicks are at places of that
# layout: the Blocks button of the rail, the block list, the ANGLE field, the right end of the
# Timeline header (the switch, then the offer's button) and the ruler.
set -euo pipefail

program=$1 uno_board=$2 project=$3 libraries=$4

for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$uno_board" ] || { echo "SKIP: no emulated Uno (scripts/install-deps.sh)"; exit 77; }

work=$(mktemp -d)
xvfb_pid='' app_pid='' board_pid=''
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -n "${ORVANE_SHOTS:-}" ] && import -window root "$ORVANE_SHOTS/live-close-failure.png" || true
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    [ -f "$work/board.rec" ] && tail -n 30 "$work/board.rec" | sed 's/^/  board: /' >&2
    exit 1
}

# A home of its own: settings, recovery copies and the sketchbook stay in the scratch folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/Arduino" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$libraries" "$HOME/Arduino/libraries"
unset WAYLAND_DISPLAY QT_QUICK_BACKEND QT_SCALE_FACTOR
copies="$XDG_DATA_HOME/Orvane/Orvane Robot Programmer"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

# The board: its port listed for the program, its record in board.rec.
port=$work/ttyUNO
export ORVANE_EXTRA_PORTS=$port
"$uno_board" --link "$port" --record "$work/board.rec" >"$work/board.log" 2>&1 &
board_pid=$!

until_true() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
until_true 10 test -e "$port" || fail "the board gave no port"

# The project for a setting: "hold" or "release" when the live link falls silent.
project_for() {
    python3 - "$project" "$work/$1.orvane" "$port" "$1" <<'EOF'
import json, sys
source, target, port, setting = sys.argv[1:]
project = json.load(open(source))
project["robot"]["liveSilenceRelease"] = setting == "release"
project["port"] = port
json.dump(project, open(target, "w"), indent=2)
EOF
}

window=''
find_window() {
    window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1)
    [ -n "$window" ]
}

start() {
    "$program" "$1" >>"$work/app.log" 2>&1 &
    app_pid=$!
    until_true 30 find_window || fail "no window"
    xdotool windowfocus --sync "$window"
    sleep 2.5   # the start-up's questions come after the first frame
}

click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.3
}

keys() {
    xdotool key --delay 60 "$@"
    sleep 0.4
}

# The record's lines after line `mark`.
since() { tail -n +"$(($1 + 1))" "$work/board.rec"; }
lines() { wc -l <"$work/board.rec"; }
written_since() { since "$1" | grep -q " pwm $2 0 $3\$"; }

# Whether Axis-1 (channel 0) was driven away from its start (90°: 307 ticks) after line `mark`.
axis1_moved() { since "$1" | grep -q ' pwm 0 0 [0-9]*$' && ! since "$1" | grep ' pwm 0 ' | tail -n1 | grep -q ' 307$'; }

# Live on through the switch, the live firmware uploaded from its offer, then the ruler at 1 s:
# Axis-1 is driven to its target there.
go_live_and_scrub() {
    local mark
    mark=$(lines)
    click 1408 574  # the switch, "Live off"
    sleep 5         # the board does not answer as live: the offer comes
    click 1420 574  # "Upload live firmware"
    until_true 90 written_since "$mark" 3 307 || fail "Live did not drive the arm"
    mark=$(lines)
    click 313 643   # the ruler at 1 s
    until_true 10 axis1_moved "$mark" || fail "the scrub did not drive Axis-1"
    sleep 1         # at the rated speed
}

# Whether the program ends within `seconds`.
ends_within() {
    local end=$((SECONDS + $1))
    while kill -0 "$app_pid" 2>/dev/null; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.05
    done
    wait "$app_pid" 2>/dev/null || true
    app_pid=''
}

# Every channel full-off after line `mark`, the first at most `limit_us` after the port closed.
check_released() {
    local mark=$1 limit_us=$2
    until_true 5 bash -c "tail -n +$((mark + 1)) '$work/board.rec' | grep -c ' pwm [0-3] 0 4096\$' |
                          grep -qx 4" || fail "not every channel went full-off after the close"
    since "$mark" | awk -v limit="$limit_us" '
        $2 == "serial-close" && !closed { closed = $1 }
        $2 == "pwm" && $5 == 4096 && !first { first = $1 }
        END {
            if (!closed) { print "the port was not closed"; exit 1 }
            if (first - closed > limit) {
                printf "the release came %d µs after the close\n", first - closed; exit 1
            }
        }' || fail "every channel went full-off only later: the board's watchdog, not the close"
}

prefix="Orvane Robot Programmer – Tolvek-Arm Demo – "
title() { xdotool getwindowname "$window" 2>/dev/null; }

# Types `angle` into the block's ANGLE, with Return: an unsaved change.
change_angle() {
    click 46 172    # Blocks
    click 200 203   # the block, in the list
    click 805 271   # ANGLE
    keys ctrl+a
    xdotool type --delay 60 "$1"
    keys Return
    [[ "$(title)" == *" •" ]] || fail "the change is not shown as unsaved: $(title)"
}

# 1. Hold: the question first, Live on while it is asked; after Save nothing more is written.
project_for hold
start "$work/hold.orvane"
change_angle 100
go_live_and_scrub
python3 "$(dirname "$0")/request_close.py" "$window"
sleep 1.5
kill -0 "$app_pid" 2>/dev/null || fail "the window closed without asking about the change"
mark=$(lines)
sleep 1
since "$mark" | grep -q " serial-close" && fail "the port was closed while the question was open"
since "$mark" | grep -q " pwm .* 4096\$" && fail "the servos were released while the question was open"
keys Return     # Save
ends_within 10 || fail "the program did not end after Save"
grep -q '"targetAngle": 100' "$work/hold.orvane" || fail "Save did not save the change"
since "$mark" | grep -q " serial-close" || fail "the port stayed open"
sleep 1.5
since "$mark" | grep -q " pwm " && fail "the arm was written after the close, with the hold setting"

# 2. Release, the window destroyed from outside with an unsaved change.
project_for release
start "$work/release.orvane"
change_angle 120
go_live_and_scrub
mark=$(lines)
xdotool windowclose "$window"
ends_within 10 || fail "the program went on without its window"
check_released "$mark" 250000
grep -qs '"targetAngle": 120' "$copies"/*.orvane || fail "the unsaved change is not in a recovery copy"
grep -q '"targetAngle": 135' "$work/release.orvane" || fail "the project was saved without asking"
rm -f "$copies"/*

# 3. Release, nothing unsaved: the window manager's close ends it at once.
start "$work/release.orvane"
click 46 172    # Blocks
mark=$(lines)
click 1408 574  # the switch: the board runs this robot's live firmware now
until_true 10 written_since "$mark" 3 307 || fail "Live did not drive the arm"
mark=$(lines)
click 313 643   # the ruler at 1 s
until_true 10 written_since "$mark" 0 409 || fail "the scrub did not drive Axis-1 to 409"
sleep 0.5
mark=$(lines)
python3 "$(dirname "$0")/request_close.py" "$window"
ends_within 10 || fail "the program did not end on the window manager's close"
check_released "$mark" 250000

echo "PASS"
