#!/usr/bin/env bash
# The worker role through a parent process of the framework's own kind:
# greeting first, a reply to every message, no window and no tray icon, an
# end when the parent closes the connection; and a worker starts while the
# windowed application runs.
set -euo pipefail
source "$(dirname "$0")/session.bash"
parent=$2

own_display
start_window_manager
start_tray

# Talks to a worker and holds the connection open until the input ends.
exec 3> >(exec "$parent" "$app" count=41 none count:abc count=-1 raw >"$work/parent.out" 2>&1)
worker=""
worker_known() { worker=$(awk '/^worker pid/ {print $3}' "$work/parent.out"); [[ -n "$worker" ]]; }
wait_until "$wait_limit" worker_known || true
cat "$work/parent.out"
[[ -n "$worker" && "$worker" != 0 ]] || { echo "the worker did not answer"; exit 1; }

expected="first: HelloWorld
count=41 -> REPLY countPlusOne=42
none -> REPLY countPlusOne=1
count:abc -> REPLY countPlusOne=1
count=-1 -> REPLY countPlusOne=0
raw -> REPLY countPlusOne=1"
[[ "$(sed -n '2,7p' "$work/parent.out")" == "$expected" ]] || { echo "unexpected exchange"; exit 1; }

stays_for 0.5 kill -0 "$worker" || { echo "the worker ended early"; exit 1; }
[[ -z "$(xdotool search --pid "$worker" 2>/dev/null || true)" ]] || { echo "the worker opened a window"; exit 1; }
[[ -z "$(tray_icons)" ]] || { echo "the worker showed a tray icon"; exit 1; }

exec 3>&-
worker_ended() { sed -n '9p' "$work/parent.out" | grep -q '^worker '; }
wait_until "$wait_limit" worker_ended || true
grep -q '^worker exited 0$' "$work/parent.out" || { cat "$work/parent.out"; echo "the worker did not end with the connection"; exit 1; }

# Beside the running application.
start_app
wait_for_window '^Vexlo'
echo | "$parent" "$app" count=1 >"$work/beside.out" 2>&1 || true
cat "$work/beside.out"
grep -q '^first: HelloWorld$' "$work/beside.out" || { echo "no worker beside the running application"; exit 1; }
grep -q '^count=1 -> REPLY countPlusOne=2$' "$work/beside.out" || { echo "the worker beside the application did not reply"; exit 1; }
kill -0 "$pid" || { echo "the running application ended"; exit 1; }
quit_with_ctrl_q
