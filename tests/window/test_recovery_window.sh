#!/usr/bin/env bash
# The recovery copy through the real window, several programs at once, one of them killed:
#   A has unsaved work (typed into the welcome note); B starts and closes while A runs, and
#   neither offers nor deletes A's copy; A is killed with kill -9; C offers A's copy and
#   restores it on Return. C is killed too and its copy damaged: D offers it, the restore
#   fails, the copy is kept under a name that is not offered again, and E offers nothing.
# Each program is build/launcher/orvane in its own process on an Xvfb display of its own, with
# temporary XDG data and config folders; input is real (xdotool). With ORVANE_SHOTS=FOLDER the
# offer, the restored work and the failed restore are saved there as screenshots.
# Usage: test_recovery_window.sh PATH-TO-ORVANE
set -euo pipefail

app=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -n "${ORVANE_SHOTS:-}" ] && import -window root "$ORVANE_SHOTS/recovery-failure.png" || true
    exit 1
}

# A display of its own: Xvfb writes its number to file descriptor 3.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND QT_SCALE_FACTOR
copies="$XDG_DATA_HOME/Orvane/Orvane Robot Programmer"

# Starts a program; sets PID and WINDOW, once its window shows and its start-up has run.
start() {
    "$app" >>"$work/app.log" 2>&1 &
    PID=$!
    pids+=("$PID")
    WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --pid "$PID" | head -n1) ||
        fail "no window for $1"
    sleep 2.5   # the questions are made after the first frame; a loaded machine takes longer
}

title() { xdotool getwindowname "$1"; }

# Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
request_close() { python3 "$(dirname "$0")/request_close.py" "$1"; }

# Whether the process ends within $2 seconds.
ends_within() {
    for _ in $(seq $(($2 * 20))); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}

shot() { [ -n "${ORVANE_SHOTS:-}" ] && import -window root "$ORVANE_SHOTS/$1.png" || true; }

# --- A: unsaved work, typed into the welcome note ----------------------------------------------
start A
A=$PID
WA=$WINDOW
xdotool mousemove --window "$WA" 600 860 click 1
sleep 0.3
xdotool key --window "$WA" ctrl+End
xdotool type --window "$WA" --delay 20 " Lost work"
sleep 0.3
[[ "$(title "$WA")" == *"•" ]] || fail "A does not show unsaved changes: $(title "$WA")"
for _ in $(seq 200); do
    grep -qs "Lost work" "$copies"/*.orvane && break
    sleep 0.05
done
copyA=$(grep -ls "Lost work" "$copies"/*.orvane) || fail "A wrote no recovery copy"

# --- B starts and closes while A runs ----------------------------------------------------------
start B
B=$PID
[[ "$(title "$WINDOW")" != *"•" ]] || fail "B opened A's work: $(title "$WINDOW")"
request_close "$WINDOW"
ends_within "$B" 10 || fail "B did not close: it waits for an answer about A's live copy"
grep -qs "Lost work" "$copyA" || fail "B deleted A's copy"
[ "$(ls "$copies"/*.orvane | wc -l)" -eq 1 ] || fail "copies left: $(ls "$copies")"

# --- A is killed; C offers its copy and restores it on Return ----------------------------------
kill -9 "$A"
wait "$A" 2>/dev/null || true
start C
C=$PID
WC=$WINDOW
shot recovery-offer
request_close "$WC"
! ends_within "$C" 2 || fail "C closed without an answer to the offer"
xdotool key --window "$WC" Return
sleep 0.5
[[ "$(title "$WC")" == *"•" ]] || fail "C did not restore the work as unsaved: $(title "$WC")"
shot recovery-restored
[ ! -e "$copyA" ] || fail "A's copy is still offered after the restore"
copyC=$(grep -ls "Lost work" "$copies"/*.orvane) || fail "C's own copy does not hold the restored work"

# --- C is killed, its copy damaged: D cannot restore it and keeps it ---------------------------
kill -9 "$C"
wait "$C" 2>/dev/null || true
sed -i 's/"nextBlockId": 1/"nextBlockId": 0/' "$copyC"
start D
D=$PID
xdotool key --window "$WINDOW" Return
sleep 0.5
shot recovery-failed
kept=$(grep -ls '"nextBlockId": 0' "$copies"/*.orvane) || fail "the copy that failed to restore was not kept"
[ ! -e "$copyC" ] || fail "the copy that failed to restore is still offered"
[[ "$(title "$WINDOW")" != *"•" ]] || fail "D took on work it could not restore"
request_close "$WINDOW"
ends_within "$D" 10 || fail "D did not close"

# --- E: nothing is offered, the kept copy stays ------------------------------------------------
start E
E=$PID
request_close "$WINDOW"
ends_within "$E" 10 || fail "E did not close: something was offered"
[ -e "$kept" ] || fail "the kept copy went"
echo "recovery through the window: ok"
