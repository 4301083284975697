#!/usr/bin/env bash
# The system's ways of ending the application keep the session: SIGTERM and
# SIGHUP end it as the close button does (exit code 0, the state stored once,
# no window left), and the loss of the X server stores the state before the
# process ends. The stored session is the one read at start (a mark put into
# the store survives); a signal before the start has read it leaves the store
# untouched.
set -euo pipefail
source "$(dirname "$0")/session.bash"

factor=${VEXLO_TIME_FACTOR:-1}
own_display
start_window_manager

# Starts the application on the store as it is.
start_on_store() {
    "$app" >"$work/app.log" 2>&1 &
    pid=$!
}

# A store of the session with a mark of its own on the state's root.
start_app
wait_for_window '^Vexlo'
quit_with_ctrl_q
grep -q '2025.0321' "$common" || { echo "no stored state to begin with"; exit 1; }
sed -i '0,/ ver="2025.0321"/s// ver="2025.0321" testMark="kept"/' "$common"
grep -q 'testMark="kept"' "$common" || { echo "could not mark the store"; exit 1; }
cp "$common" "$work/seed.conf"

# Waits until the process has ended, whatever its code, and sets code.
wait_for_end() {
    local end=$(( $(date +%s) + $(awk -v f="$factor" 'BEGIN { printf "%d", 10 * f + 0.999 }') ))
    while kill -0 "$pid" 2>/dev/null; do
        (( $(date +%s) <= end )) || { echo "the application did not end"; exit 1; }
        sleep 0.05
    done
    code=0
    wait "$pid" || code=$?
    pid=""
}

for signal in TERM HUP; do
    cp "$work/seed.conf" "$common"
    start_on_store
    wait_for_window '^Vexlo'
    ends() { kill -s "$signal" "$pid"; wait_for_end; }
    count_stores ends
    echo "SIG$signal: exit code $code, stores $stores"
    [[ $code -eq 0 ]] || { echo "SIG$signal ended the application with $code"; cat "$work/app.log"; exit 1; }
    [[ $stores -eq 1 ]] || { echo "SIG$signal stored the state $stores times"; exit 1; }
    grep -q 'testMark="kept"' "$common" || { echo "SIG$signal stored a session other than the one read"; exit 1; }
    left=$(xwininfo -root -tree | grep -c '("Vexlo" "Vexlo")' || true)
    [[ $left -eq 0 ]] || { echo "SIG$signal left $left windows of the application"; exit 1; }
done

# At once after the start: the store stays as it was, byte for byte.
cp "$work/seed.conf" "$common"
start_on_store
kill -s TERM "$pid"
wait_for_end
cmp -s "$work/seed.conf" "$common" || { echo "a signal at the start changed the store"; exit 1; }
echo "SIGTERM at once: exit code $code, store untouched"

# The X server goes away: a server of its own, ended under the application.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display2" >/dev/null 2>&1 &
xserver=$!
helper_pids+=($xserver)
wait_until "$wait_limit" test -s "$work/display2" || true
export DISPLAY=":$(tr -d '[:space:]' <"$work/display2")"
cp "$work/seed.conf" "$common"
start_on_store
wait_for_window '^Vexlo'
server_gone() { kill -s KILL "$xserver"; wait_for_end; }
count_stores server_gone
echo "X server gone: exit code $code, stores $stores"
[[ $stores -eq 1 ]] || { echo "the lost display stored the state $stores times"; cat "$work/app.log"; exit 1; }
grep -q 'testMark="kept"' "$common" || { echo "the lost display stored a session other than the one read"; exit 1; }
