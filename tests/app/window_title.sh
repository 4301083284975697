#!/usr/bin/env bash
# Starts the built application and waits for the device watch to write its
# title into the main window: product, version, processor label and the
# connection mark ("." here, where no card and no MIDI port exist).
set -euo pipefail
app=$1

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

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
"$app" >"$work/app.log" 2>&1 &
pid=$!

title=""
for _ in $(seq 1 200); do
    win=$(xdotool search --name '^Vexlo v0\.76' 2>/dev/null | head -n 1 || true)
    if [[ -n "$win" ]]; then
        title=$(xdotool getwindowname "$win")
        break
    fi
    sleep 0.05
done
[[ -n "$title" ]] || { echo "the title never showed the version"; cat "$work/app.log"; exit 1; }
echo "title: '$title'"
[[ "$title" =~ ^Vexlo\ v0\.76(\ -\ .+)?\.$ ]] || { echo "unexpected title"; exit 1; }

xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
xdotool key --clearmodifiers ctrl+q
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
