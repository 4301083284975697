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

size_is() { [[ "$(window_state "$win" | awk '{print $3, $4}')" == "$(awk '{print $3, $4}' <<<"$before")" ]]; }

second_start() {
    timeout "$wait_limit" "$app" >"$work/second.log" 2>&1 || { echo "the second start did not end by itself"; exit 1; }
    wait_for_mapped "$win" "the second start did not show the window"
    stays_for 0.5 size_is || { echo "the window changed its size: $(window_state "$win")"; exit 1; }
}

# Hidden from the tray.
open_tray_menu
pick_menu_item 2
wait_for_unmapped "$win" "Hide left the window shown"
count_stores second_start
[[ $stores -eq 0 ]] || { echo "the second start stored the state"; exit 1; }

# Behind another window.
open_cover_window
is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
second_start
wait_until "$wait_limit" is_above "$win" "$cover" || { echo "the second start did not bring the window to the front"; exit 1; }
wait_until "$wait_limit" is_active "$win" || { echo "the window is not active after the second start"; exit 1; }

kill -0 "$pid" || { echo "the running instance ended"; exit 1; }
[[ -n "$(tray_icons)" ]] || { echo "the running instance lost its tray icon"; exit 1; }
title=$(xdotool getwindowname "$win")
[[ "$title" == Vexlo* ]] || { echo "unexpected title after the second start: $title"; exit 1; }

count_stores quit_from_tray
[[ $stores -eq 1 ]] || { echo "the running instance stored the state $stores times"; exit 1; }
echo "window $before came back twice; one store at quit"
