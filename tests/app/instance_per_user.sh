#!/usr/bin/env bash
# One instance for each user: with a second user (nobody) running the
# application first on the same X server, root's start runs too; a second
# start of either user brings that user's own window forward and ends, and
# each user's lock lies in a folder only that user owns. Needs root; exits 77
# (skipped) otherwise.
set -euo pipefail
[[ $(id -u) -eq 0 ]] || { echo "a second user needs root"; exit 77; }
command -v setpriv >/dev/null || exit 77
source "$(dirname "$0")/session.bash"

factor=${VEXLO_TIME_FACTOR:-1}
other_uid=$(id -u nobody)
other_gid=$(id -g nobody)
setpriv --reuid="$other_uid" --regid="$other_gid" --clear-groups test -x "$app" \
    || { echo "the build cannot be run by nobody"; exit 77; }

own_display
chmod 711 "$work"
mkdir -m 700 "$work/nobody-home" "$work/nobody-run" "$work/root-run"
chown "$other_uid:$other_gid" "$work/nobody-home" "$work/nobody-run"
export XDG_RUNTIME_DIR="$work/root-run"
as_nobody=(setpriv --reuid="$other_uid" --regid="$other_gid" --clear-groups
           env HOME="$work/nobody-home" XDG_RUNTIME_DIR="$work/nobody-run" DISPLAY="$DISPLAY")
other_folder_existed=0
[[ -e /var/tmp/vexlo-$other_uid ]] && other_folder_existed=1

windows() { xdotool search --name '^Vexlo' 2>/dev/null | wc -l; }
wait_for_windows() {
    for _ in $(seq 1 $(( 200 * ${factor%.*} ))); do
        [[ $(windows) -eq $1 ]] && return 0
        sleep 0.05
    done
    echo "expected $1 windows of the application, found $(windows)"
    cat "$work/app.log" "$work/nobody.log" 2>/dev/null || true
    exit 1
}

"${as_nobody[@]}" "$app" >"$work/nobody.log" 2>&1 &
other=$!
helper_pids+=($other)
wait_for_windows 1

start_app
wait_for_windows 2
kill -0 "$pid" || { echo "root's start ended while nobody's instance runs"; cat "$work/app.log"; exit 1; }

# Second starts, each given way to its own user's instance.
for who in nobody root; do
    runner=()
    [[ $who == nobody ]] && runner=("${as_nobody[@]}")
    code=0
    timeout 10 "${runner[@]}" "$app" >"$work/second.log" 2>&1 || code=$?
    [[ $code -eq 0 ]] || { echo "$who's second start ended with $code"; cat "$work/second.log"; exit 1; }
    [[ $(windows) -eq 2 ]] || { echo "$who's second start left $(windows) windows"; exit 1; }
    kill -0 "$pid" && kill -0 "$other" || { echo "a running instance ended with $who's second start"; exit 1; }
    echo "$who's second start gave way"
done

for uid in 0 "$other_uid"; do
    folder=/var/tmp/vexlo-$uid
    [[ ! -L "$folder" && "$(stat -c '%u %a' "$folder")" == "$uid 700" ]] \
        || { echo "$folder is not its user's alone: $(stat -c '%U %a' "$folder")"; exit 1; }
    [[ -e "$folder/Vexlo.lock" ]] || { echo "no lock in $folder"; exit 1; }
done

for instance in "$pid" "$other"; do
    kill -TERM "$instance"
    code=0
    wait "$instance" || code=$?
    [[ $code -eq 0 ]] || { echo "an instance ended with $code"; exit 1; }
done
pid=""
[[ $other_folder_existed -eq 1 ]] || rm -rf "/var/tmp/vexlo-$other_uid"
echo "two users, one instance each"
