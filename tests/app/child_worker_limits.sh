#!/usr/bin/env bash
# The worker against a parent that sends what no tree can be: a tree nested
# 200,000 deep and 7 bytes that declare 0x7fffffff properties are answered
# as blocks that are not trees, counts at the edges of the number ranges are
# answered as whole numbers within 64 bits, and the worker ends when its
# parent dies without closing anything.
set -euo pipefail
source "$(dirname "$0")/session.bash"
parent=$2
factor=${VEXLO_TIME_FACTOR:-1}

own_display

"$parent" "$app" deep=200000 props count=2147483647 count=-2147483649 count~1e300 count~2.5 count=7 vanish \
    >"$work/parent.out" 2>&1 || true
cat "$work/parent.out"
expected="first: HelloWorld
deep=200000 -> REPLY countPlusOne=1
props -> REPLY countPlusOne=1
count=2147483647 -> REPLY countPlusOne=2147483648
count=-2147483649 -> REPLY countPlusOne=-2147483648
count~1e300 -> REPLY countPlusOne=1
count~2.5 -> REPLY countPlusOne=1
count=7 -> REPLY countPlusOne=8"
[[ "$(sed -n '2,9p' "$work/parent.out")" == "$expected" ]] || { echo "unexpected exchange"; exit 1; }

worker=$(awk '/^worker pid/ {print $3}' "$work/parent.out")
[[ -n "$worker" && "$worker" != 0 ]] || { echo "no worker"; exit 1; }
# The framework notices a parent gone without a word within about a second.
deadline=$(awk -v f="$factor" 'BEGIN { print 5 * f }')
end=$(( $(date +%s%N) + ${deadline%.*} * 1000000000 ))
while kill -0 "$worker" 2>/dev/null; do
    if (( $(date +%s%N) > end )); then
        kill -9 "$worker" 2>/dev/null || true
        echo "the worker outlived its parent"
        exit 1
    fi
    sleep 0.05
done
echo "the worker ended after its parent"
