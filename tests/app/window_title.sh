#!/usr/bin/env bash
# Starts the built application and waits for the device watch to write its
# title into the main window: product, version, processor label and the
# connection mark ("." here, where no card and no MIDI port exist).
set -euo pipefail
source "$(dirname "$0")/session.bash"

start_app

wait_for_window '^Vexlo v0\.76'
title=$(xdotool getwindowname "$win")
echo "title: '$title'"
[[ "$title" =~ ^Vexlo\ v0\.76(\ -\ .+)?\.$ ]] || { echo "unexpected title"; exit 1; }

quit_with_ctrl_q
