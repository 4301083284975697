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

# Bounds on the product's own speed (a quit within so long, a window settled
# for so long) are multiplied by this factor; a slower build (the sanitizer
# tree) sets it. Waits for a state have a deadline of their own, long enough
# for any build: wait_limit seconds.
time_factor=${VEXLO_TIME_FACTOR:-1}
wait_limit=30

pid=""
helper_pids=()
# Whether a process has ended (a child not yet reaped counts as ended).
process_ended() {
    ! kill -0 "$1" 2>/dev/null || [[ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" == Z ]]
}

cleanup() {
    # Bash here runs the exit trap in a command substitution too once a
    # child has been ended by a signal; only the test's own shell cleans up.
    [[ $BASHPID == "$$" ]] || return 0
    local left=() p status=0
    [[ -n "$pid" ]] && { kill "$pid" 2>/dev/null || true; left+=("$pid"); }
    for helper in "${helper_pids[@]}"; do kill "$helper" 2>/dev/null && left+=("$helper"); done
    # Gone before the next test starts: an instance still on its way out
    # holds the user's lock and shows its window to the next test's search.
    all_ended() {
        local q
        for q in "${left[@]}"; do process_ended "$q" || return 1; done
    }
    wait_until "$wait_limit" all_ended || true
    for p in "${left[@]}"; do process_ended "$p" || kill -9 "$p" 2>/dev/null || true; done
    # Any other process of the application this test's starts left behind
    # (a child forked on the way to a command that never got to run it, say)
    # would hold the user's lock for every later test.
    stray_apps() {
        local q
        for q in $(pgrep -x Vexlo 2>/dev/null); do
            process_ended "$q" && continue
            tr '\0' '\n' <"/proc/$q/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && echo "$q"
        done
        return 0
    }
    no_stray_apps() { [[ -z "$(stray_apps)" ]]; }
    if ! wait_until "$wait_limit" no_stray_apps; then
        echo "a process of the application outlived the test: $(stray_apps | tr '\n' ' ')"
        for p in $(stray_apps); do kill -9 "$p" 2>/dev/null || true; done
        status=1
    fi
    if [[ -n "$backup" ]]; then
        cp -p "$backup" "$common"
    elif [[ $created_common_dir -eq 1 ]]; then
        rm -rf /var/Korvel 2>/dev/null || true
    else
        rm -f "$common" 2>/dev/null || true
    fi
    rm -rf "$work"
    return "$status"
}
trap 'cleanup || exit 1' EXIT

export HOME="$work/home"
mkdir -p "$HOME"
# The runtime folder holds the channel by which a second start reaches the
# running instance: one of this test's own, so that it reaches no instance
# another test (or another run on the machine) started.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Seconds times the factor: "stretch 1.5" prints 4.5 when the factor is 3.
stretch() { awk -v s="$1" -v f="$time_factor" 'BEGIN { printf "%g", s * f }'; }

now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $(( t / 1000 )); }
ms_of() { awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'; }

# Runs the command until it succeeds, for at most the seconds given (then
# fails): wait_until "$wait_limit" menu_is_open
wait_until() {
    local end=$(( $(now_ms) + $(ms_of "$1") ))
    shift
    until "$@"; do
        (( $(now_ms) < end )) || return 1
        sleep 0.02
    done
}

# A check that something does not happen, after a positive marker: the
# command keeps succeeding for the whole quiet period (seconds, stretched).
stays_for() {
    local end=$(( $(now_ms) + $(ms_of "$(stretch "$1")") ))
    shift
    while (( $(now_ms) < end )); do
        "$@" || return 1
        sleep 0.02
    done
    "$@"
}

# Waits, within the wait deadline, until the command has kept succeeding
# for a quiet period (seconds, stretched): a state reached and kept.
settles_to() {
    local quiet=$1 end=$(( $(now_ms) + wait_limit * 1000 ))
    shift
    while wait_until "$(( (end - $(now_ms)) / 1000 + 1 ))" "$@"; do
        stays_for "$quiet" "$@" && return 0
        (( $(now_ms) < end )) || return 1
    done
    return 1
}

# With settles_to: whether a picture taken now ("$@" FILE) agrees with the
# last one within the fuzz given ($1, "0%" for exactly); the last one is
# kept in $work/last.png. Remove that file before the first call.
picture_unchanged() {
    local fuzz=$1
    shift
    "$@" "$work/now.png"
    [[ -e "$work/last.png" \
        && "$(compare -metric AE -fuzz "$fuzz" "$work/last.png" "$work/now.png" null: 2>&1 || true)" == 0 ]] && return 0
    mv "$work/now.png" "$work/last.png"
    return 1
}

# Words NAME=value added to the application's environment (its locale, say).
app_env=()

start_app() {
    # A store left from an earlier run must not stand in for this run's save,
    # unless the test put it there for this start to read (--keep-store).
    [[ ${1:-} == --keep-store ]] || rm -f "$common" 2>/dev/null || true
    env "${app_env[@]}" "$app" >"$work/app.log" 2>&1 &
    pid=$!
    tray_answered=0
}

# Sets win to the first window whose name matches the pattern, or fails.
wait_for_window() {
    win=""
    found_window() { win=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true); [[ -n "$win" ]]; }
    wait_until "$wait_limit" found_window "$1" && return 0
    echo "no window named like '$1' appeared"
    cat "$work/app.log"
    exit 1
}

# Presses a combination (ctrl+q) as a hand does: each key down in turn, held
# until the command given succeeds or the wait's deadline passes, then let go
# in the reverse order. xdotool's "key" lets go at once: an application still
# busy with its start then reads the modifiers back from the server (the
# framework does so whenever its record of them may be stale), finds them
# already released and takes a plain letter. The keys do not repeat while held.
hold_keys_until() {
    local keys i rc=0
    IFS=+ read -ra keys <<<"$1"
    shift
    xset r off 2>/dev/null || true
    for i in "${keys[@]}"; do xdotool keydown "$i"; done
    wait_until "$wait_limit" "$@" || rc=1
    for (( i = ${#keys[@]} - 1; i >= 0; i-- )); do xdotool keyup "${keys[i]}" 2>/dev/null || true; done
    xset r on 2>/dev/null || true
    return $rc
}

app_quit_or_hid() { app_ended || ! window_is_mapped "$win"; }

quit_with_ctrl_q() {
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
    hold_keys_until ctrl+q app_quit_or_hid || true
    wait_for_exit
}

# A private X server for this test alone, so that a tray or a window manager
# started for it reaches no other test; the screen size may be given (WxH).
own_display() {
    local file="$work/display" size=${1:-1920x1080}
    # Emptied first: a test may start a second server, and the first one's
    # number must not stand in for the new one's.
    : >"$file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
    helper_pids+=($!)
    wait_until "$wait_limit" test -s "$file" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$file")"
    # A client that gives up at once when it cannot connect (openbox does)
    # comes only once the server answers.
    display_answers() { xdpyinfo >/dev/null 2>&1; }
    wait_until "$wait_limit" display_answers || { echo "Xvfb on $DISPLAY does not answer"; exit 1; }
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    helper_pids+=($!)
    wait_until "$wait_limit" wm_running && return 0
    echo "openbox did not start"
    cat "$work/openbox.log"
    exit 1
}

# trayer's options; a test may set others, or none for trayer's defaults.
tray_options=(--edge top --align right --widthtype request --height 24 --SetDockType true
              --transparent false)

# Whether a tray owns the screen's system tray selection (icons dock then).
tray_selection_owned() {
    python3 - <<'PY'
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)
PY
}

start_tray() {
    trayer "${tray_options[@]}" >"$work/trayer.log" 2>&1 &
    helper_pids+=($!)
    # The tray takes icons once it owns the system tray selection.
    tray_ready() {
        panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n 1 || true)
        [[ -n "$panel" ]] && tray_selection_owned
    }
    wait_until "$wait_limit" tray_ready && return 0
    echo "trayer did not start (panel: '$panel', running: $(kill -0 "${helper_pids[-1]}" 2>/dev/null && echo yes || echo no))"
    cat "$work/trayer.log"
    exit 1
}

# The application's icons docked in the tray, one line "x y" (centre) each.
tray_icons() {
    xwininfo -tree -id "$panel" 2>/dev/null \
        | awk '/\("Vexlo" "Vexlo"\)/ { split($NF, a, "+"); split($(NF-1), s, "[x+]"); \
                                       print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2) }'
}

# Sets tray_x and tray_y to the application's tray icon once the tray has
# stopped moving it (it lays its icons out again as they dock), or fails.
wait_for_tray_icon() {
    local found="" last=""
    found_icon() { found=$(tray_icons | head -n 1); [[ -n "$found" ]]; }
    icon_in_place() { found_icon && [[ "$found" == "$last" ]] || { last=$found; return 1; }; }
    wait_until "$wait_limit" found_icon || { echo "no tray icon docked"; cat "$work/app.log"; exit 1; }
    settles_to 0.3 icon_in_place || { echo "the tray icon did not come to rest"; exit 1; }
    read -r tray_x tray_y <<<"$found"
}

menu_is_open() {
    local w
    for w in $(xdotool search --name '^menu$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}

menu_is_closed() { ! menu_is_open; }

# Waits for a menu to show, or to be gone, or fails with the message given.
wait_for_menu() { wait_until "$wait_limit" menu_is_open || { echo "${1:-no menu opened}"; exit 1; }; }
wait_for_no_menu() { wait_until "$wait_limit" menu_is_closed || { echo "${1:-the menu stayed open}"; exit 1; }; }

# Clicks the tray icon and waits for its menu. A click in the first moments
# after the icon docked can go unanswered on a slow build (the application
# is still taking in where the tray put its icon): until the icon has
# answered once, a click without a menu is repeated, each after a second
# (stretched), within the wait deadline.
tray_answered=0
open_tray_menu() {
    local end=$(( $(now_ms) + wait_limit * 1000 ))
    xdotool mousemove "$tray_x" "$tray_y" click 1
    if (( ! tray_answered )); then
        until wait_until "$(stretch 1)" menu_is_open; do
            (( $(now_ms) < end )) || { echo "the tray menu did not open at $tray_x,$tray_y (icons: $(tray_icons))"; exit 1; }
            xdotool mousemove "$tray_x" "$tray_y" click 1
        done
        tray_answered=1
    fi
    wait_for_menu "the tray menu did not open at $tray_x,$tray_y (icons: $(tray_icons))"
}

# Picks item n (1 = first) of the open menu with the keyboard.
pick_menu_item() {
    local keys=()
    for _ in $(seq 1 "$1"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    wait_for_no_menu
}

# Prints "x y width height map-state" of a window.
window_state() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3}
                             END {print x, y, w, h, m}'
}

window_is_mapped() { [[ "$(window_state "$1" 2>/dev/null)" == *IsViewable ]]; }
window_is_unmapped() { [[ "$(window_state "$1" 2>/dev/null)" == *IsUnMapped ]]; }

# Wait for a window (default: the application's) to show or to go, or fail
# with the message given.
wait_for_mapped() {
    wait_until "$wait_limit" window_is_mapped "${1:-$win}" || { echo "${2:-window ${1:-$win} did not show}"; exit 1; }
}
wait_for_unmapped() {
    wait_until "$wait_limit" window_is_unmapped "${1:-$win}" || { echo "${2:-window ${1:-$win} did not go}"; exit 1; }
}

# Whether the application's window has kept its place, size and map state
# since the last call (which then sets state): for settles_to.
state=""
state_unchanged() {
    local now
    now=$(window_state "$win")
    [[ "$now" == "$state" ]] && return 0
    state=$now
    return 1
}

# The brightness (sum of red, green and blue) of the window's pixel at x y.
brightness() {
    local ox oy
    read -r ox oy _ <<<"$(window_state "$win")"
    import -window root -crop "1x1+$(( ox + $1 ))+$(( oy + $2 ))" -depth 8 txt:- \
        | awk -F'[(),]' 'NR == 2 { print $2 + $3 + $4 }'
}

# A spot of the main window's mixer section, between its controls (brighter
# without the no-card veil); each call sets spot to its brightness.
spot=""
spot_unchanged() { local now; now=$(brightness 700 180); [[ "$now" == "$spot" ]] || { spot=$now; return 1; }; }
spot_brighter_than() { spot=$(brightness 700 180); (( spot > $1 )); }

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
is_active() { [[ $(( $(active_window) )) == $(( $1 )) ]]; }

# Counts the stores of the common settings file while a command runs:
# watches its folder, runs "$@" (which waits for the state it brings about),
# and sets stores to the number of times the file was replaced. While the
# application still runs, a store that would come late has a quiet period
# (seconds, stretched; 0.5 unless store_quiet says otherwise) to show; then
# a marker file written into the folder, once seen, says every event before
# it has been read.
count_stores() {
    local folder log marker
    folder=$(dirname "$common")
    mkdir -p "$folder"
    log="$work/stores.log"
    marker=".count-stores-$$"
    inotifywait -m -e moved_to -e close_write --format '%e %f' "$folder" >"$log" 2>"$work/inotify.err" &
    local watcher=$!
    helper_pids+=($watcher)
    wait_until "$wait_limit" grep -q 'Watches established' "$work/inotify.err" \
        || { echo "the store's folder could not be watched"; exit 1; }
    "$@"
    # An application that has ended stores nothing more.
    [[ -z "$pid" ]] || sleep "$(stretch "${store_quiet:-0.5}")"
    : >"$folder/$marker"
    wait_until "$wait_limit" grep -q " $marker\$" "$log" || { echo "the store's folder watch fell behind"; exit 1; }
    rm -f "$folder/$marker"
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    stores=$(grep -c "MOVED_TO $(basename "$common")\$" "$log" || true)
}

app_ended() { process_ended "$pid"; }

# Waits for the application to end by itself and checks its exit code.
wait_for_exit() {
    if ! wait_until "$wait_limit" app_ended; then
        # A hidden window means the quit began and did not end.
        echo "the application did not quit (window: $(window_state "$win" 2>/dev/null || echo gone))"
        tail -n 20 "$work/app.log"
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
    found_cover() { cover=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true); [[ -n "$cover" ]]; }
    wait_until "$wait_limit" found_cover || { echo "no covering window"; exit 1; }
    wait_for_mapped "$cover" "the covering window did not show"
    # Under a window manager: until it has stacked it above the application's.
    if wm_running; then
        wait_until "$wait_limit" is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
    fi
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
    # The moves take longer than the 250 ms in which the framework takes a
    # release for the end of the press that opened the menu.
    for step in 6 4 2 0; do
        xdotool mousemove $(( ix - step )) "$iy"
        sleep 0.08
    done
    xdotool mousedown 1
    xdotool mouseup 1
    wait_for_no_menu "the menu stayed open after a click on item $n"
}

# Shift+Ctrl+Alt+T until the veil over the mixer section has gone (the spot
# at 700,180 brighter than $1 by more than 15), or fails. Every refresh of the
# view lets the veil come back at the next tick, also the start's first one,
# which a slow build may run only after the window is up: a press before it
# is undone, and is pressed again once the veil is back.
take_veil_away() {
    local veiled=$1 tries
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    for tries in 1 2 3; do
        hold_keys_until ctrl+alt+shift+t spot_brighter_than $(( veiled + 15 )) || continue
        # Gone for good only when it stays away past the next ticks.
        stays_for 1 spot_brighter_than $(( veiled + 15 )) && return 0
        wait_until "$wait_limit" spot_near_veiled "$veiled" || return 1
    done
    return 1
}
spot_near_veiled() { spot=$(brightness 700 180); (( spot - $1 <= 3 && $1 - spot <= 3 )); }
