#!/usr/bin/env sh
# Runs the given test binary with a gtest filter as an unprivileged user when
# started as root, for tests about files that root could always write.
# Exits 77 (skipped) when that cannot be arranged.
binary=$1
filter=$2
[ "$(id -u)" -eq 0 ] || exit 77
command -v setpriv >/dev/null 2>&1 || exit 77
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"; }
as_nobody test -x "$binary" || exit 77
exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$binary" --gtest_filter="$filter"
