#!/usr/bin/env bash
# Ctrl+Q and the window's close (sent by the window manager) while the File
# menu's About box or its file chooser, or a jingle's rename entry, is open
# above the main window: the application ends as from the main window, with
# the state stored once.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display 1440x900
start_window_manager

count_windows() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | wc -l; }

# Clicks at x y of the window, picks item n (1 = first) of the menu that opens
# with the keyboard, and waits for a window named like $4 besides the main one.
open_from_menu() {
    local before
    before=$(count_windows "$4")
    xdotool mousemove --window "$win" "$1" "$2" click 1
    wait_for_menu
    pick_menu_item "$3"
    more_windows() { (( $(count_windows "$1") > $2 )); }
    wait_until "$wait_limit" more_windows "$4" "$before" || { echo "no window like '$4' opened"; exit 1; }
    # The keys that follow go to the new window once it has the focus.
    local dialog
    dialog=$(xdotool search --onlyvisible --name "$4" 2>/dev/null | grep -vx "$(( win ))" | tail -n 1)
    wait_until "$wait_limit" is_active "$dialog" || { echo "the window like '$4' did not take the focus"; exit 1; }
}

about_box() { open_from_menu 20 12 3 '^Vexlo v0\.76$'; }
file_chooser() { open_from_menu 20 12 1 '^Save Settings$'; }
rename_entry() {
    # The no-card veil goes first; then the first jingle pad's menu.
    local veiled
    settles_to 0.5 spot_unchanged || true
    veiled=$spot
    xdotool windowactivate --sync "$win"
    take_veil_away "$veiled" || { echo "the veil did not go"; exit 1; }
    open_from_menu 107 370 2 '^Rename for jingle 1$'
}

ctrl_q() { hold_keys_until ctrl+q app_quit_or_hid || true; wait_for_exit; }
close_button() { wmctrl -i -c "$win"; wait_for_exit; }

for dialog in about_box file_chooser rename_entry; do
    for way in ctrl_q close_button; do
        start_app
        wait_for_window '^Vexlo v0\.76 '
        wait_for_mapped
        wait_until "$wait_limit" is_active "$win" || { echo "the window did not take the focus"; exit 1; }
        "$dialog"
        count_stores "$way"
        echo "$dialog, $way: stores $stores"
        [[ $stores -eq 1 ]] || { echo "$dialog, $way stored the state $stores times"; exit 1; }
    done
done
