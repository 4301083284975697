#!/usr/bin/env bash
# A window that the window manager (openbox) maximises, on a large and on a
# small screen: maximise, restore, maximise again. After each maximise the
# application must settle: from 1.5 s to 6.5 s after it, its processor time is
# at most 1.2 times what it was before (or a tenth of a core, whichever is
# more), its resident memory grows by less than 1 MB in 10 s, and the window
# keeps one size. At the end Ctrl+Q quits within 1 s and stores the state.
set -euo pipefail
source "$(dirname "$0")/session.bash"

factor=${VEXLO_TIME_FACTOR:-1}
ticks=$(getconf CLK_TCK)

# Processor time of the application in clock ticks, and its resident memory in kB.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

wm_state() { xprop -id "$win" _NET_WM_STATE 2>/dev/null || true; }
is_maximised() { [[ "$(wm_state)" == *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* \
                   || "$(wm_state)" == *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT* ]]; }

wait_until() {
    local what=$1; shift
    local deadline=$(( SECONDS + 10 * factor ))
    until "$@"; do
        (( SECONDS < deadline )) || { echo "$label: the window never got $what"; exit 1; }
        sleep 0.05
    done
}
not_maximised() { ! is_maximised; }
window_size() { window_state "$win" | awk '{ print $3 "x" $4 }'; }

# Runs for seconds $1 to $2 after time $3 (from date +%s.%N) and sets cpu (in
# thousandths of a core), grown (kB of memory gained, per 10 s) and sizes (the
# window sizes seen, one per line, unique).
measure() {
    local from=$1 to=$2 start=$3 now c0 r0 c1 r1 seen=()
    wait_for_time "$start" "$from"
    c0=$(cpu_ticks); r0=$(rss_kb); t0=$(date +%s.%N)
    while now=$(date +%s.%N); awk -v n="$now" -v s="$start" -v t="$to" 'BEGIN { exit !(n - s < t) }'; do
        seen+=("$(window_size)")
        sleep 0.2
    done
    c1=$(cpu_ticks); r1=$(rss_kb); t1=$(date +%s.%N)
    cpu=$(awk -v c="$(( c1 - c0 ))" -v k="$ticks" -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", 1000 * c / k / (b - a) }')
    grown=$(awk -v r="$(( r1 - r0 ))" -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", r * 10 / (b - a) }')
    sizes=$(printf '%s\n' "${seen[@]}" | sort -u)
}
wait_for_time() {
    local start=$1 offset=$2 now
    while now=$(date +%s.%N); awk -v n="$now" -v s="$start" -v o="$offset" 'BEGIN { exit !(n - s < o) }'; do
        sleep 0.05
    done
}

run_on() {
    local screen=$1 baseline limit round
    label=$screen
    rm -f "$work/display"
    own_display "$screen"
    start_window_manager
    start_app
    wait_for_window '^Vexlo'
    wait_until "a size" test -n "$(window_size)"

    measure 1.5 6.5 "$(date +%s.%N)"
    baseline=$cpu
    limit=$(( baseline * 12 / 10 > 100 ? baseline * 12 / 10 : 100 ))
    echo "$label: before maximising: cpu ${baseline}/1000 of a core, memory +${grown} kB per 10 s, size $sizes"

    for round in 1 2; do
        local start
        start=$(date +%s.%N)
        wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
        wait_until "maximised" is_maximised
        measure 1.5 6.5 "$start"
        echo "$label: maximised ($round): cpu ${cpu}/1000 of a core, memory +${grown} kB per 10 s, sizes $(echo $sizes)"
        (( cpu <= limit )) || { echo "$label: the application takes ${cpu}/1000 of a core maximised (limit $limit)"; exit 1; }
        (( grown < 1024 )) || { echo "$label: memory grows by ${grown} kB per 10 s maximised"; exit 1; }
        [[ $(wc -l <<<"$sizes") -eq 1 ]] || { echo "$label: the maximised window changes size: $(echo $sizes)"; exit 1; }
        if (( round == 1 )); then
            wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
            wait_until "restored" not_maximised
        fi
    done

    # Ctrl+Q still answers at once, and the state is stored.
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    local quit_start=$SECONDS deadline
    deadline=$(( $(date +%s%N) + 1000000000 * factor ))
    hold_keys_until ctrl+q app_quit_or_hid || true
    while kill -0 "$pid" 2>/dev/null && (( $(date +%s%N) < deadline )); do sleep 0.02; done
    kill -0 "$pid" 2>/dev/null && { echo "$label: Ctrl+Q did not quit within $factor s"; exit 1; }
    wait_for_exit
    grep -q '2025.0321' "$common" || { echo "$label: the state was not stored at quit"; exit 1; }
    echo "$label: quit in $(( SECONDS - quit_start )) s or less"
}

run_on 1920x1080
run_on 800x600
