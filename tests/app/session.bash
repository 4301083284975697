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
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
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
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the application did not quit on Ctrl+Q"
        exit 1
    fi
    wait "$pid" || { echo "the application exited with an error"; cat "$work/app.log"; exit 1; }
    pid=""
}
