#!/usr/bin/env bash
# The running instance's channel against peers of the same user: 64 idle
# connections do not keep a real second start out (the window is in front
# within a second), the place of the lock does not follow XDG_RUNTIME_DIR, a
# peer that trickles a byte every 0.45 s does not hold up the quit, and a
# start that finds the lock held but nobody to bring forward says so and
# ends with an error.
set -euo pipefail
source "$(dirname "$0")/session.bash"

factor=${VEXLO_TIME_FACTOR:-1}
folder="/var/tmp/vexlo-$(id -u)"
socket="$folder/Vexlo.instance"
python=$(command -v python3)

# Seconds, with fractions, since the epoch.
now() { date +%s.%N; }
within() { awk -v a="$1" -v b="$2" -v limit="$3" -v f="$factor" 'BEGIN { exit !(b - a < limit * f) }'; }

own_display
start_window_manager
start_app
wait_for_window '^Vexlo'
wait_until "$wait_limit" test -S "$socket" || true
[[ -S "$socket" ]] || { echo "no socket at $socket"; exit 1; }

# Peers that connect (each within half a second, or not at all) and stay.
"$python" -c '
import socket, sys, time
peers = []
for _ in range(int(sys.argv[2])):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(0.5)
    try:
        s.connect(sys.argv[1])
        peers.append(s)
    except OSError:
        pass
print(len(peers), flush=True)
time.sleep(3600)
' "$socket" 64 >"$work/idle.out" &
helper_pids+=($!)
wait_until "$wait_limit" test -s "$work/idle.out" || true
echo "idle peers connected: $(cat "$work/idle.out")"

# A second start behind a covering window, with and without the runtime
# folder set, each served within a second.
no_xmessage() { ! xdotool search --name '^xmessage$' >/dev/null 2>&1; }
for runtime in set unset other; do
    open_cover_window
    is_above "$cover" "$win" || { echo "the covering window is not on top"; exit 1; }
    case $runtime in
        set) env_args=(XDG_RUNTIME_DIR="$work") ;;
        unset) env_args=(-u XDG_RUNTIME_DIR) ;;
        other) mkdir -p -m 700 "$work/runtime"; env_args=(XDG_RUNTIME_DIR="$work/runtime") ;;
    esac
    started=$(now)
    timeout 10 env "${env_args[@]}" "$app" >"$work/second.log" 2>&1 \
        || { echo "second start ($runtime): ended with $?"; cat "$work/second.log"; exit 1; }
    wait_until "$wait_limit" is_above "$win" "$cover" || true
    served=$(now)
    is_above "$win" "$cover" || { echo "second start ($runtime): the window did not come forward"; exit 1; }
    echo "second start ($runtime): window in front after $(awk -v a="$started" -v b="$served" 'BEGIN { print b - a }') s"
    within "$started" "$served" 1 || { echo "second start ($runtime) was served too late"; exit 1; }
    kill "${helper_pids[-1]}" 2>/dev/null || true # the covering window
    wait_until "$wait_limit" no_xmessage || true
done
[[ $(xdotool search --name '^Vexlo' | wc -l) -eq 1 ]] || { echo "more than one window of the application"; exit 1; }

# A peer that trickles the request, a byte every 0.45 s.
"$python" -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
print("connected", flush=True)
for b in b"Vexlo to front\n" * 10:
    try:
        s.send(bytes([b]))
        print("sent", flush=True)
    except OSError:
        break
    time.sleep(0.45)
time.sleep(3600)
' "$socket" >"$work/trickle.out" &
helper_pids+=($!)
# Mid-request: a byte sent and the rest still to come.
a_byte_sent() { grep -q "^sent$" "$work/trickle.out" 2>/dev/null; }
wait_until "$wait_limit" a_byte_sent || { echo "the trickling peer sent nothing"; exit 1; }
xdotool windowactivate --sync "$win"
asked=$(now)
hold_keys_until ctrl+q app_quit_or_hid || true
wait_for_exit
ended=$(now)
echo "quit with a trickling peer took $(awk -v a="$asked" -v b="$ended" 'BEGIN { print b - a }') s"
within "$asked" "$ended" 1 || { echo "the quit waited on the peer"; exit 1; }

# The lock held by someone who answers nothing (one process, so that its
# end frees the lock).
mkdir -p -m 700 "$folder"
rm -f "$socket"
"$python" -c '
import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
print("held", flush=True)
time.sleep(3600)
' "$folder/Vexlo.lock" >"$work/holder.out" 2>&1 </dev/null &
holder=$!
helper_pids+=($holder)
wait_until "$wait_limit" test -s "$work/holder.out" || true
grep -q '^held$' "$work/holder.out" || { echo "could not hold the lock"; cat "$work/holder.out"; exit 1; }
code=0
timeout 10 "$app" >"$work/refused.out" 2>"$work/refused.err" || code=$?
kill "$holder" 2>/dev/null || true
cat "$work/refused.err"
[[ $code -ne 0 && $code -ne 124 ]] || { echo "the refused start ended with $code"; exit 1; }
grep -q 'already runs for this user and could not be brought forward' "$work/refused.err" \
    || { echo "the refused start did not say why"; exit 1; }
echo "refused start: exit code $code"
