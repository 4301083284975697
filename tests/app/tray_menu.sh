#!/usr/bin/env bash
# The tray icon under a real tray (trayer), its items picked with the mouse
# and with the keyboard: dismissing the menu changes nothing; "Hide" then
# "Show" brings the window back in place and, with a
# window manager (openbox) to raise it, in front; "Quit" ends the application
# with one store of the state, as the close button does.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display
start_tray

start_app
wait_for_window '^Vexlo'
wait_for_tray_icon
before=$(window_state "$win")
echo "window: $before, tray icon at $tray_x,$tray_y"
[[ "$before" == *IsViewable ]] || { echo "window not shown"; exit 1; }

# Each pick with the mouse ($1 = mouse) or the keyboard.
pick() {
    if [[ $1 == mouse ]]; then pick_menu_item_with_mouse "$2"; else pick_menu_item "$2"; fi
}

hide_and_show() {
    open_tray_menu
    pick "$1" 2
    sleep 0.2
    [[ "$(window_state "$win")" == *IsUnMapped ]] || { echo "Hide left the window shown"; exit 1; }
    open_tray_menu
    pick "$1" 1
    for _ in $(seq 1 100); do
        [[ "$(window_state "$win")" == *IsViewable ]] && break
        sleep 0.02
    done
    sleep 0.2
}

# Dismissed without a choice.
open_tray_menu
xdotool key Escape
for _ in $(seq 1 50); do menu_is_open || break; sleep 0.02; done
menu_is_open && { echo "Escape left the menu open"; exit 1; }
sleep 0.2
[[ "$(window_state "$win")" == "$before" ]] || { echo "dismissing changed the window: $(window_state "$win")"; exit 1; }
kill -0 "$pid" || { echo "dismissing ended the application"; exit 1; }

hide_and_show mouse
[[ "$(window_state "$win")" == "$before" ]] || { echo "Show did not restore the window in place: $(window_state "$win")"; exit 1; }

# The framework raises a window through the window manager, which also
# places a window that is mapped again by its own rules: from here on only
# the size is the same.
start_window_manager
open_cover_window
is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
size_before=$(window_state "$win" | awk '{print $3, $4}')
for way in mouse keyboard; do
    hide_and_show "$way"
    [[ "$(window_state "$win" | awk '{print $3, $4}')" == "$size_before" ]] || { echo "$way: Show changed the size"; exit 1; }
    is_above "$win" "$cover" || { echo "$way: the window is not in front after Show"; exit 1; }
    [[ $(( $(active_window) )) == $(( win )) ]] || { echo "$way: the window is not active after Show"; exit 1; }
    xdotool windowactivate --sync "$cover" 2>/dev/null || true
done

# Quit: the same end as the close button, with one store.
quit_from_tray_with_mouse() {
    open_tray_menu
    pick_menu_item_with_mouse 3
    wait_for_exit
}
count_stores quit_from_tray_with_mouse
echo "stores at quit: $stores"
[[ $stores -eq 1 ]] || { echo "the state was stored $stores times"; exit 1; }
grep -q '2025.0321' "$common" || { echo "stored state lacks its version"; exit 1; }
[[ -z "$(tray_icons)" ]] || { echo "the tray icon outlived the application"; exit 1; }
