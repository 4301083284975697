#!/usr/bin/env bash
# Started by name through PATH from another folder, directly and through a
# link placed in yet another folder, the application finds its resources as
# when started by its full path: the same picture in its window, and a state
# read from the preset (stored at quit with the preset's version).
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display
elsewhere="$work/elsewhere"
links="$work/links"
mkdir -p "$elsewhere" "$links"
ln -s "$(readlink -f "$app")" "$links/Vexlo"

# Starts "$@" from the other folder; the rest as start_app.
start_from_elsewhere() {
    rm -f "$common" 2>/dev/null || true
    (cd "$elsewhere" && exec env "$@") >"$work/app.log" 2>&1 &
    pid=$!
}

# Waits for the window, then until its pictures agree for a quarter second.
settled_picture() {
    local out=$1
    wait_for_window '^Vexlo'
    viewable() { xwininfo -id "$win" 2>/dev/null | grep -q IsViewable; }
    wait_until "$wait_limit" viewable || true
    window_picture() { import -window "$win" "$1"; }
    rm -f "$work/last.png"
    settles_to 0.25 picture_unchanged 0% window_picture || { echo "the window never held still"; exit 1; }
    cp "$work/last.png" "$out"
}

check_run() {
    local name=$1
    settled_picture "$work/$name.png"
    count_stores quit_with_ctrl_q
    [[ $stores -eq 1 ]] || { echo "$name: stored the state $stores times"; cat "$work/app.log"; exit 1; }
    grep -q '2025.0321' "$common" || { echo "$name: the stored state is not the preset's"; exit 1; }
}

start_from_elsewhere "$(readlink -f "$app")"
check_run full_path

start_from_elsewhere PATH="$(dirname "$(readlink -f "$app")"):$PATH" Vexlo
check_run by_name

start_from_elsewhere PATH="$links:$PATH" Vexlo
check_run through_link

# Without its resources the window differs in most of its pixels (no
# background, logo or card picture, another font); a few scattered ones may
# differ by a level or two between any two starts, with the order in which
# the window's parts were first painted.
for name in by_name through_link; do
    differ=$(compare -metric AE -fuzz 1% "$work/full_path.png" "$work/$name.png" null: 2>&1 || true)
    echo "$name: $differ pixels differ from the start by full path"
    [[ "$differ" =~ ^[0-9]+$ ]] && (( differ <= 100 )) || { echo "$name looks different"; exit 1; }
done
