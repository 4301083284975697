#!/usr/bin/env bash
# The smallest size the window manager (openbox) is told is the smallest the
# window keeps: the hints say 856 x 578, and a window dragged by its corner to
# as small as the window manager lets it stays at that size instead of
# springing back.
set -euo pipefail
source "$(dirname "$0")/session.bash"

factor=${VEXLO_TIME_FACTOR:-1}
own_display
start_window_manager
start_app
wait_for_window '^Vexlo'

hinted_minimum() { xprop -id "$win" WM_NORMAL_HINTS 2>/dev/null | awk '/minimum size:/ { print $5 "x" $7 }'; }
size() { window_state "$win" | awk '{ print $3 "x" $4 }'; }
# Waits until the window's size has not changed for a second; sets settled.
settle() {
    local deadline=$(( SECONDS + 10 * factor )) last="" same=0 now
    while (( same < 10 )); do
        (( SECONDS < deadline )) || { echo "the window never settled (last $last)"; exit 1; }
        sleep 0.1
        now=$(size)
        if [[ "$now" == "$last" ]]; then same=$(( same + 1 )); else same=0; last=$now; fi
    done
    settled=$last
}

deadline=$(( SECONDS + 10 * factor ))
until xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
    (( SECONDS < deadline )) || { echo "openbox never framed the window"; exit 1; }
    sleep 0.05
done
settle
hints=$(hinted_minimum)
echo "hinted minimum: $hints, window at $settled"
[[ "$hints" == 856x578 ]] || { echo "the window manager is told a minimum of $hints, the window keeps 856x578"; exit 1; }

# Drag the frame's bottom-right corner far up and left, as a user does.
read -r x y w h _ <<<"$(window_state "$win")"
read -r _ right _ bottom <<<"$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
xdotool mousemove $(( x + w + right - 1 )) $(( y + h + bottom - 1 ))
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( x + w - step * 60 )) $(( y + h - step * 40 ))
    sleep 0.05
done
xdotool mouseup 1
settle
echo "dragged small: $settled"
[[ "$settled" == "$(hinted_minimum)" ]] || { echo "dragged to the smallest, the window settles at $settled, not at the hinted $(hinted_minimum)"; exit 1; }
quit_with_ctrl_q
