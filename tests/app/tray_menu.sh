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
    # Within a second: picked with the mouse, the unmap once waited in the
    # framework's output buffer for seconds.
    wait_until "$(stretch 1)" window_is_unmapped "$win" || { echo "$1: Hide left the window shown"; exit 1; }
    open_tray_menu
    pick "$1" 1
    wait_for_mapped "$win" "$1: Show did not show the window"
}

# Dismissed without a choice.
open_tray_menu
xdotool key Escape
wait_for_no_menu "Escape left the menu open"
window_is() { [[ "$(window_state "$win")" == "$1" ]]; }
stays_for 0.5 window_is "$before" || { echo "dismissing changed the window: $(window_state "$win")"; exit 1; }
kill -0 "$pid" || { echo "dismissing ended the application"; exit 1; }

hide_and_show mouse
# Mapped again, the window may still be on its way to its place.
settles_to 0.5 window_is "$before" || { echo "Show did not restore the window in place: $(window_state "$win")"; exit 1; }

# The framework raises a window through the window manager, which also
# places a window that is mapped again by its own rules: from here on only
# the size is the same.
start_window_manager
open_cover_window
is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
size_before=$(window_state "$win" | awk '{print $3, $4}')
size_is() { [[ "$(window_state "$win" | awk '{print $3, $4}')" == "$1" ]]; }
for way in mouse keyboard; do
    hide_and_show "$way"
    settles_to 0.5 size_is "$size_before" || { echo "$way: Show changed the size"; exit 1; }
    wait_until "$wait_limit" is_above "$win" "$cover" || { echo "$way: the window is not in front after Show"; exit 1; }
    wait_until "$wait_limit" is_active "$win" || { echo "$way: the window is not active after Show"; exit 1; }
    xdotool windowactivate --sync "$cover" 2>/dev/null || true
    wait_until "$wait_limit" is_above "$cover" "$win" || { echo "$way: the covering window did not come back on top"; exit 1; }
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
