#!/usr/bin/env bash
# The window's close button (sent by the window manager), Ctrl+Q and the File
# menu's Quit end the application as the tray's "Quit" does: exit code 0, the
# state stored once, no window of the application left.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display
start_window_manager

close_button() {
    wmctrl -i -c "$win"
    wait_for_exit
}
ctrl_q() {
    xdotool windowactivate --sync "$win"
    hold_keys_until ctrl+q app_quit_or_hid || true
    wait_for_exit
}

menu_quit() {
    xdotool mousemove --window "$win" 20 12 click 1
    wait_for_menu
    xdotool key Down Down Down Down Down Return
    wait_for_exit
}

for way in close_button ctrl_q menu_quit; do
    start_app
    wait_for_window '^Vexlo'
    wait_for_mapped
    wait_until "$wait_limit" is_active "$win" || { echo "the window did not take the focus"; exit 1; }
    count_stores "$way"
    echo "$way: stores $stores"
    [[ $stores -eq 1 ]] || { echo "$way stored the state $stores times"; exit 1; }
    grep -q '2025.0321' "$common" || { echo "$way: stored state lacks its version"; exit 1; }
    left=$(xwininfo -root -tree | grep -c '("Vexlo" "Vexlo")' || true)
    [[ $left -eq 0 ]] || { echo "$way left $left windows of the application"; exit 1; }
done
