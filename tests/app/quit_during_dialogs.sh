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
    for _ in $(seq 1 50); do menu_is_open && break; sleep 0.05; done
    local keys=()
    for _ in $(seq 1 "$3"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    for _ in $(seq 1 60); do
        (( $(count_windows "$4") > before )) && { sleep 0.3; return 0; }
        sleep 0.05
    done
    echo "no window like '$4' opened"
    exit 1
}

about_box() { open_from_menu 20 12 3 '^Vexlo v0\.76$'; }
file_chooser() { open_from_menu 20 12 1 '^Save Settings$'; }
rename_entry() {
    # The no-card veil goes first; then the first jingle pad's menu.
    xdotool windowactivate --sync "$win"
    xdotool key --clearmodifiers ctrl+alt+shift+t
    sleep 0.8
    open_from_menu 107 370 2 '^Rename for jingle 1$'
}

ctrl_q() { xdotool key --clearmodifiers ctrl+q; wait_for_exit; }
close_button() { wmctrl -i -c "$win"; wait_for_exit; }

for dialog in about_box file_chooser rename_entry; do
    for way in ctrl_q close_button; do
        start_app
        wait_for_window '^Vexlo v0\.76 '
        sleep 0.5
        "$dialog"
        count_stores "$way"
        echo "$dialog, $way: stores $stores"
        [[ $stores -eq 1 ]] || { echo "$dialog, $way stored the state $stores times"; exit 1; }
    done
done
