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

# Resizes the window and waits until it has settled; sets x y w h.
resize_to() {
    xdotool windowsize "$win" "$1" "$2"
    local last="" now
    for _ in $(seq 1 40); do
        sleep 0.1
        now=$(window_state "$win")
        [[ "$now" == "$last" ]] && break
        last=$now
    done
    read -r x y w h _ <<<"$now"
}

expect_size() {
    [[ $w == "$1" && $h == "$2" ]] || { echo "$3: window ${w}x${h}, want $1x$2"; exit 1; }
}

near() { (( $1 - $2 <= $3 && $2 - $1 <= $3 )); }

# The brightness (sum of red, green and blue) of the window's pixel at x y.
brightness() {
    local ox oy
    read -r ox oy _ <<<"$(window_state "$win")"
    import -window root -crop "1x1+$(( ox + $1 ))+$(( oy + $2 ))" -depth 8 txt:- \
        | awk -F'[(),]' 'NR == 2 { print $2 + $3 + $4 }'
}

veil_toggle() {
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    # Alt is seen only when it goes down before Shift.
    xdotool key --clearmodifiers ctrl+alt+shift+t
    sleep 0.8
}

check_veil() {
    # A spot of the mixer section's background, between its controls.
    local veiled unveiled back
    veiled=$(brightness 700 180)
    veil_toggle
    unveiled=$(brightness 700 180)
    veil_toggle
    back=$(brightness 700 180)
    echo "veil: $veiled, taken away: $unveiled, back: $back"
    (( unveiled > veiled + 15 )) || { echo "the veil did not go"; exit 1; }
    near "$back" "$veiled" 3 || { echo "the veil did not come back"; exit 1; }
}

run_once() {
    local label=$1 slack=$2
    start_app
    wait_for_window '^Vexlo v0\.76'
    sleep 0.3
    read -r x y w h _ <<<"$(window_state "$win")"
    expect_size 1070 687 "$label: at start"
    [[ $label != bare ]] || check_veil

    # The menu bar's first name opens its menu.
    xdotool mousemove --window "$win" 20 12 click 1
    for _ in $(seq 1 50); do menu_is_open && break; sleep 0.05; done
    menu_is_open || { echo "$label: the File menu did not open"; exit 1; }
    xdotool key Escape
    for _ in $(seq 1 50); do menu_is_open || break; sleep 0.05; done
    menu_is_open && { echo "$label: the menu stayed open"; exit 1; }

    resize_to 1200 880
    expect_size 1070 687 "$label: as tall as the screen"
    resize_to 1200 800
    expect_size 1200 800 "$label: a free size"
    resize_to 1436 700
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
