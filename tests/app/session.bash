# Shared by the application tests: runs the built application with a temporary
# HOME on the current X display (or a private Xvfb when there is none) and puts
# back the common settings store if the run touched it.
# Usage: source this file with the application path as $1 after "set -euo pipefail".

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

app=$1
work=$(mktemp -d)
common=/var/Korvel/Vexlo/Vexlo.conf
backup=""
if [[ -e "$common" ]]; then
    backup="$work/common-backup.conf"
    cp -p "$common" "$backup"
fi
created_common_dir=0
[[ -d /var/Korvel ]] || created_common_dir=1

pid=""
helper_pids=()
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    for helper in "${helper_pids[@]}"; do kill "$helper" 2>/dev/null || true; done
    if [[ -n "$backup" ]]; then
        cp -p "$backup" "$common"
    elif [[ $created_common_dir -eq 1 ]]; then
        rm -rf /var/Korvel 2>/dev/null || true
    else
        rm -f "$common" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"

start_app() {
    # A store left from an earlier run must not stand in for this run's save.
    rm -f "$common" 2>/dev/null || true
    "$app" >"$work/app.log" 2>&1 &
    pid=$!
}

# Sets win to the first window whose name matches the pattern, or fails.
wait_for_window() {
    win=""
    for _ in $(seq 1 200); do
        win=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
        [[ -n "$win" ]] && return 0
        sleep 0.05
    done
    echo "no window named like '$1' appeared"
    cat "$work/app.log"
    exit 1
}

quit_with_ctrl_q() {
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
    xdotool key --clearmodifiers ctrl+q
    wait_for_exit
}

# A private X server for this test alone, so that a tray or a window manager
# started for it reaches no other test; the screen size may be given (WxH).
own_display() {
    local file="$work/display" size=${1:-1920x1080}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
    helper_pids+=($!)
    for _ in $(seq 1 100); do
        [[ -s "$file" ]] && break
        sleep 0.05
    done
    [[ -s "$file" ]] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$file")"
}

start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    helper_pids+=($!)
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "openbox did not start"
    exit 1
}

# trayer's options; a test may set others, or none for trayer's defaults.
tray_options=(--edge top --align right --widthtype request --height 24 --SetDockType true
              --transparent false)
start_tray() {
    trayer "${tray_options[@]}" >"$work/trayer.log" 2>&1 &
    helper_pids+=($!)
    for _ in $(seq 1 100); do
        panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n 1 || true)
        [[ -n "$panel" ]] && { sleep 0.2; return 0; }
        sleep 0.05
    done
    echo "trayer did not start"
    exit 1
}

# The application's icons docked in the tray, one line "x y" (centre) each.
tray_icons() {
    xwininfo -tree -id "$panel" 2>/dev/null \
        | awk '/\("Vexlo" "Vexlo"\)/ { split($NF, a, "+"); split($(NF-1), s, "[x+]"); \
                                       print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2) }'
}

# Sets tray_x and tray_y to the application's tray icon, or fails.
wait_for_tray_icon() {
    local found=""
    for _ in $(seq 1 100); do
        found=$(tray_icons | head -n 1)
        [[ -n "$found" ]] && break
        sleep 0.05
    done
    [[ -n "$found" ]] || { echo "no tray icon docked"; cat "$work/app.log"; exit 1; }
    read -r tray_x tray_y <<<"$found"
}

menu_is_open() {
    local w
    for w in $(xdotool search --name '^menu$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}

# Clicks the tray icon and waits for its menu.
open_tray_menu() {
    xdotool mousemove "$tray_x" "$tray_y" click 1
    for _ in $(seq 1 100); do
        menu_is_open && return 0
        sleep 0.02
    done
    echo "the tray menu did not open"
    exit 1
}

# Picks item n (1 = first) of the open menu with the keyboard.
pick_menu_item() {
    local keys=()
    for _ in $(seq 1 "$1"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    for _ in $(seq 1 100); do
        menu_is_open || return 0
        sleep 0.02
    done
    echo "the menu stayed open"
    exit 1
}

# Prints "x y width height map-state" of a window.
window_state() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3}
                             END {print x, y, w, h, m}'
}

# Whether window $1 is stacked above window $2, as the window manager says
# (its list runs from the bottom up).
is_above() {
    local a b order
    a=$(( $1 ))
    b=$(( $2 ))
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g')
    local pos=0 pos_a=-1 pos_b=-1 id
    for id in $order; do
        [[ $(( id )) == "$a" ]] && pos_a=$pos
        [[ $(( id )) == "$b" ]] && pos_b=$pos
        pos=$(( pos + 1 ))
    done
    (( pos_a >= 0 && pos_b >= 0 && pos_a > pos_b ))
}
active_window() {
    xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }'
}

# Counts the stores of the common settings file while a command runs:
# watches its folder, runs "$@", and sets stores to the number of times the
# file was replaced.
count_stores() {
    local folder log
    folder=$(dirname "$common")
    mkdir -p "$folder"
    log="$work/stores.log"
    inotifywait -m -e moved_to -e close_write --format '%e %f' "$folder" >"$log" 2>"$work/inotify.err" &
    local watcher=$!
    helper_pids+=($watcher)
    for _ in $(seq 1 100); do
        grep -q 'Watches established' "$work/inotify.err" 2>/dev/null && break
        sleep 0.02
    done
    "$@"
    sleep 0.3
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    stores=$(grep -c "MOVED_TO $(basename "$common")\$" "$log" || true)
}

# Waits for the application to end by itself and checks its exit code.
wait_for_exit() {
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the application did not quit"
        exit 1
    fi
    wait "$pid" || { echo "the application exited with an error"; cat "$work/app.log"; exit 1; }
    pid=""
}

quit_from_tray() {
    open_tray_menu
    pick_menu_item 3
    wait_for_exit
}

# Opens another window above the others and sets cover to it.
open_cover_window() {
    xmessage -geometry 600x400+700+300 "cover" &
    helper_pids+=($!)
    cover=""
    for _ in $(seq 1 100); do
        cover=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true)
        [[ -n "$cover" ]] && break
        sleep 0.05
    done
    [[ -n "$cover" ]] || { echo "no covering window"; exit 1; }
    sleep 0.3
}

# The open menu's window, or nothing.
open_menu_window() {
    local w
    for w in $(xdotool search --name '^menu$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && { echo "$w"; return 0; }
    done
}

# Picks item n (1 = first) of the open menu of $2 items (3 unless given) with
# the mouse, as a user does: over the item, press, release.
pick_menu_item_with_mouse() {
    local n=$1 items=${2:-3} menu mx my mw mh
    menu=$(open_menu_window)
    [[ -n "$menu" ]] || { echo "no menu open to pick from"; exit 1; }
    read -r mx my mw mh _ <<<"$(window_state "$menu")"
    local ix=$(( mx + mw / 2 )) iy=$(( my + (2 * n - 1) * mh / (2 * items) )) step
    # A hand comes to rest over the item: the menu lights an item under a
    # pointer that has stayed there, and a release elsewhere picks nothing.
    for step in 6 4 2 0; do
        xdotool mousemove $(( ix - step )) "$iy"
        sleep 0.05
    done
    xdotool mousedown 1
    xdotool mouseup 1
    for _ in $(seq 1 100); do
        menu_is_open || return 0
        sleep 0.02
    done
    echo "the menu stayed open after a click on item $n"
    exit 1
}
