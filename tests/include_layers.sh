#!/usr/bin/env bash
# Fails when a source file includes a file of a higher layer: device/ may
# include only device/, interface/ only device/ and interface/, and shell/
# all three (JUCE, the standard library and libusb are not project files).
# Usage: include_layers.sh [source root]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2

status=0
# layer, then the project folders it may include
check() {
    local layer=$1 allowed
    shift
    allowed=$(IFS='|'; echo "$*")
    [[ -d "$layer" ]] || return 0
    while IFS= read -r line; do
        echo "include outside the layer's reach: $line"
        status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$layer" \
                 | grep -E '#[[:space:]]*include[[:space:]]*("|<(device|interface|shell)/)' \
                 | grep -vE "#[[:space:]]*include[[:space:]]*[\"<]($allowed)/")
}
check device device
check interface device interface
exit $status
