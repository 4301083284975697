#!/usr/bin/env bash
# Ctrl+Q and the window's close (sent by the window manager) while the File
# menu's About box or its file chooser is open above the main window: the
# application ends as from the main window, with the state stored once.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display 1440x900
start_window_manager

count_windows() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | wc -l; }

# Opens the File menu and picks its item n (1 = first) with the keyboard;
# waits for a window named like $2 besides the main one.
open_from_file_menu() {
    local before
    before=$(count_windows "$2")
    xdotool mousemove --window "$win" 20 12 click 1
    for _ in $(seq 1 50); do menu_is_open && break; sleep 0.05; done
    local keys=()
    for _ in $(seq 1 "$1"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    for _ in $(seq 1 60); do
        (( $(count_windows "$2") > before )) && { sleep 0.3; return 0; }
        sleep 0.05
    done
    echo "no window like '$2' opened"
    exit 1
}

ctrl_q() { xdotool key --clearmodifiers ctrl+q; wait_for_exit; }
close_button() { wmctrl -i -c "$win"; wait_for_exit; }

# About: item 3; the box is named like the application. The chooser: item 1.
for dialog in "3 ^Vexlo v0\.76\$" "1 ^Save Settings\$"; do
    read -r item pattern <<<"$dialog"
    for way in ctrl_q close_button; do
        start_app
        wait_for_window '^Vexlo v0\.76 '
        sleep 0.5
        open_from_file_menu "$item" "$pattern"
        count_stores "$way"
        echo "item $item, $way: stores $stores"
        [[ $stores -eq 1 ]] || { echo "item $item, $way stored the state $stores times"; exit 1; }
    done
done
