#!/usr/bin/env bash
# The main view in the running application on a 1440 x 900 screen, first bare,
# then under a window manager: the window, its title and the menu bar's menu;
# the resize rule as the X server delivers a resize: as tall as the screen but
# narrower goes back to the last size, any other size stays, as wide as the
# screen snaps to 1343 x 868 centred on the screen. Bare, also the no-card
# veil over the mixer section and Shift+Ctrl+Alt+T, which takes it away and,
# pressed again, lets it come back.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display 1440x900

size_is() { [[ "$(window_state "$win" | awk '{print $3 "x" $4}')" == "$1" ]]; }

# Resizes the window to $1 x $2 and waits until it has settled at the size
# expected, $3 x $4 (or gives up at the wait's deadline); sets x y w h.
resize_to() {
    xdotool windowsize "$win" "$1" "$2"
    # Where the window is to go elsewhere, the size asked for shows first (a
    # window manager applies it a little later); it may also pass unseen.
    [[ "$1x$2" == "$3x$4" ]] || wait_until "$(stretch 2)" size_is "$1x$2" || true
    settles_to 0.5 size_is "$3x$4" || true
    settles_to 0.3 state_unchanged || true
    read -r x y w h _ <<<"$state"
}

expect_size() {
    [[ $w == "$1" && $h == "$2" ]] || { echo "$3: window ${w}x${h}, want $1x$2"; exit 1; }
}

near() { (( $1 - $2 <= $3 && $2 - $1 <= $3 )); }

# Shift+Ctrl+Alt+T, held until the command given succeeds.
veil_toggle() {
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    hold_keys_until ctrl+alt+shift+t "$@"
}

spot_near() { spot=$(brightness 700 180); near "$spot" "$1" 3; }

check_veil() {
    local veiled unveiled back
    # The window drawn and at rest before the first look.
    settles_to 0.5 spot_unchanged || true
    veiled=$spot
    take_veil_away "$veiled" || true
    unveiled=$spot
    veil_toggle spot_near "$veiled" || true
    back=$spot
    echo "veil: $veiled, taken away: $unveiled, back: $back"
    (( unveiled > veiled + 15 )) || {
        echo "the veil did not go (focus: $(xdotool getwindowfocus 2>/dev/null), window: $win)"
        tail -n 20 "$work/app.log"
        exit 1
    }
    near "$back" "$veiled" 3 || { echo "the veil did not come back"; exit 1; }
}

run_once() {
    local label=$1 slack=$2
    start_app
    wait_for_window '^Vexlo v0\.76'
    wait_for_mapped
    settles_to 0.3 size_is 1070x687 || true
    settles_to 0.3 state_unchanged || true
    read -r x y w h _ <<<"$state"
    expect_size 1070 687 "$label: at start"
    [[ $label != bare ]] || check_veil

    # The menu bar's first name opens its menu.
    xdotool mousemove --window "$win" 20 12 click 1
    wait_for_menu "$label: the File menu did not open"
    xdotool key Escape
    wait_for_no_menu "$label: the menu stayed open"

    resize_to 1200 880 1070 687
    expect_size 1070 687 "$label: as tall as the screen"
    resize_to 1200 800 1200 800
    expect_size 1200 800 "$label: a free size"
    resize_to 1436 700 1343 868
    expect_size 1343 868 "$label: as wide as the screen"
    near $(( x + w / 2 )) 720 "$slack" && near $(( y + h / 2 )) 450 "$slack" \
        || { echo "$label: snapped window at $x,$y is not centred"; exit 1; }
    echo "$label: snapped to ${w}x${h} at $x,$y"

    quit_with_ctrl_q
}

run_once bare 1
start_window_manager
# The window manager's title bar sits above the centred view.
run_once openbox 30
