#!/usr/bin/env bash
# The tray icon is big enough to see and to hit (at least 16 x 16 pixels) in
# trayer, with the options the other tests use and with trayer's defaults;
# it is painted, a click inside it opens its menu, and it keeps its size after.
set -euo pipefail
source "$(dirname "$0")/session.bash"

# Sets icon to the icon's window in the tray and icon_w, icon_h, icon_x,
# icon_y to its size and place, all empty while there is none.
read_icon() {
    read -r icon icon_w icon_h icon_x icon_y < <(xwininfo -tree -id "$panel" 2>/dev/null \
        | awk '/\("Vexlo" "Vexlo"\)/ { split($(NF-1), s, "[x+]"); split($NF, a, "+");
                                       print $1, s[1], s[2], a[2], a[3]; exit }') || true
}

# Whether the icon lies wholly inside the tray's window, which clips it.
icon_inside_tray() {
    local px py pw ph
    read -r px py pw ph _ <<<"$(window_state "$panel")"
    (( icon_x >= px && icon_y >= py && icon_x + icon_w <= px + pw && icon_y + icon_h <= py + ph ))
}

# Number of colours in the icon's window: 1 while nothing is drawn in it.
icon_colours() {
    import -window "$icon" -format '%k' info: 2>/dev/null || echo 0
}

# Waits up to 10 s for a painted icon of at least 16 x 16, or fails.
wait_for_visible_icon() {
    local deadline=$(( SECONDS + 10 ))
    while :; do
        read_icon
        if [[ -n "${icon:-}" ]] && (( icon_w >= 16 && icon_h >= 16 )) && icon_inside_tray \
            && (( $(icon_colours) > 1 )); then
            return 0
        fi
        (( SECONDS < deadline )) || break
        sleep 0.05
    done
    echo "$1: the tray icon is ${icon_w:-?} x ${icon_h:-?} at ${icon_x:-?},${icon_y:-?} with $(icon_colours) colours" \
         "in a tray of $(window_state "$panel"), not a painted 16 x 16 or more inside the tray"
    exit 1
}

check_in_tray() {
    own_display
    start_tray
    start_app
    wait_for_window '^Vexlo'
    wait_for_visible_icon "$1"
    echo "$1: tray icon ${icon_w} x ${icon_h} at ${icon_x},${icon_y}"
    # Where a user aims: well inside the icon, not on a middle line.
    tray_x=$(( icon_x + 4 ))
    tray_y=$(( icon_y + icon_h - 5 ))
    open_tray_menu
    xdotool key Escape
    menu_closed() { ! menu_is_open; }
    wait_until "$wait_limit" menu_closed || true
    menu_is_open && { echo "$1: Escape left the menu open"; exit 1; }
    wait_for_visible_icon "$1, after the menu"
    quit_from_tray
}

check_in_tray "the tests' options"
tray_options=()
check_in_tray "trayer's defaults"
