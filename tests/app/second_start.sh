#!/usr/bin/env bash
# With a window manager and a tray running first, as on a desktop: a second
# start brings the running window back to the front, also when it was hidden
# from the tray, and ends by itself; the running instance keeps
# going with its state, which it stores once when it quits.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display
start_window_manager
start_tray
start_app
wait_for_window '^Vexlo'
wait_for_tray_icon
before=$(window_state "$win")

second_start() {
    timeout 10 "$app" >"$work/second.log" 2>&1 || { echo "the second start did not end by itself"; exit 1; }
    for _ in $(seq 1 100); do
        [[ "$(window_state "$win")" == *IsViewable ]] && break
        sleep 0.02
    done
    sleep 0.3
    [[ "$(window_state "$win" | awk '{print $3, $4}')" == "$(awk '{print $3, $4}' <<<"$before")" ]] \
        || { echo "the window changed its size: $(window_state "$win")"; exit 1; }
}

# Hidden from the tray.
open_tray_menu
pick_menu_item 2
sleep 0.2
[[ "$(window_state "$win")" == *IsUnMapped ]] || { echo "Hide left the window shown"; exit 1; }
count_stores second_start
[[ "$(window_state "$win")" == *IsViewable ]] || { echo "the second start did not show the hidden window"; exit 1; }
[[ $stores -eq 0 ]] || { echo "the second start stored the state"; exit 1; }

# Behind another window.
open_cover_window
is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
second_start
is_above "$win" "$cover" || { echo "the second start did not bring the window to the front"; exit 1; }
[[ $(( $(active_window) )) == $(( win )) ]] || { echo "the window is not active after the second start"; exit 1; }

kill -0 "$pid" || { echo "the running instance ended"; exit 1; }
[[ -n "$(tray_icons)" ]] || { echo "the running instance lost its tray icon"; exit 1; }
title=$(xdotool getwindowname "$win")
[[ "$title" == Vexlo* ]] || { echo "unexpected title after the second start: $title"; exit 1; }

count_stores quit_from_tray
[[ $stores -eq 1 ]] || { echo "the running instance stored the state $stores times"; exit 1; }
echo "window $before came back twice; one store at quit"
