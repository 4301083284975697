#!/usr/bin/env bash
# Starts the built application, checks its window, quits it with Ctrl+Q and
# finds the state tree in the properties file. Runs with a temporary HOME and
# puts back the common store file if the run touched it.
set -euo pipefail
source "$(dirname "$0")/session.bash"

start_app
wait_for_window '^Vexlo'

title=$(xdotool getwindowname "$win")
[[ "$title" == Vexlo* ]] || { echo "unexpected title: $title"; exit 1; }

geometry=$(xwininfo -id "$win")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
echo "window '$title' ${width}x${height} at ${x},${y}"
[[ "$width" == 1070 && "$height" == 687 ]] || { echo "wrong size"; exit 1; }
screen_w=$(xwininfo -root | awk '/Width:/ {print $2}')
screen_h=$(xwininfo -root | awk '/Height:/ {print $2}')
expected_x=$(( (screen_w - 1070 + 1) / 2 ))
expected_y=$(( (screen_h - 687 + 1) / 2 ))
[[ "$x" == "$expected_x" && "$y" == "$expected_y" ]] || { echo "not centred (want $expected_x,$expected_y)"; exit 1; }

# One instance only: a second start gives way to the running one.
timeout "$wait_limit" "$app" >"$work/second.log" 2>&1 || { echo "second instance did not end by itself"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the first instance ended"; exit 1; }

quit_with_ctrl_q

store=""
for candidate in "$common" "$HOME/Korvel/Vexlo/Vexlo.conf"; do
    if [[ -f "$candidate" ]] && grep -q 'name="state"' "$candidate"; then
        store=$candidate
        break
    fi
done
[[ -n "$store" ]] || { echo "no saved state found"; exit 1; }
grep -q '2025.0321' "$store" || { echo "saved state lacks its version"; exit 1; }
echo "state saved in the properties file"
