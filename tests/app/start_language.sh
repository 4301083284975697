#!/usr/bin/env bash
# The language the window settles in after the start's first refresh, on an
# English and a Chinese (China) system: with no store, with a stored choice
# and with a store that cannot be read. A start from the preset follows the
# system; a stored choice wins over it. What the menu bar shows is compared
# with the two languages' pictures, and the choice stored at quit with it.
set -euo pipefail
source "$(dirname "$0")/session.bash"

own_display

# Both systems' locales, made here: the machine need not have them installed.
locales="$work/locales"
mkdir -p "$locales"
for name in zh_CN en_US; do
    localedef -i "$name" -f UTF-8 "$locales/$name.UTF-8" >"$work/localedef.log" 2>&1 \
        || { echo "localedef $name failed (Debian's locales is needed)"; cat "$work/localedef.log"; exit 1; }
done

# The menu bar's names, as the window shows them.
bar_picture() { import -window "$win" -crop 300x24+0+0 +repage "$1"; }
pixels_apart() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true; }


# The start's warning that the store could not be read, answered as a user
# does; it runs the start's first refresh beneath it.
answer_warning() {
    local box=""
    # Another window of the application, of a size to read (the framework
    # keeps a 1 x 1 one of its own).
    found_box() {
        local w
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            (( w != win )) || continue
            read -r _ _ bw _ _ <<<"$(window_state "$w")"
            (( bw > 100 )) && { box=$w; return 0; }
        done
        return 1
    }
    wait_until "$wait_limit" found_box || { echo "$row: no warning about the store"; cat "$work/app.log"; exit 1; }
    box_gone() { ! window_is_mapped "$box"; }
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box" || true
    hold_keys_until Return box_gone || { echo "$row: the warning did not close"; exit 1; }
}

# The language control (id 4 of section 0) of each card model's slot in a
# store: "get FILE" prints their values, "set FILE VALUE" writes them.
store_language() {
    python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
what, path = sys.argv[1], sys.argv[2]
doc = ET.parse(path)
controls = [c for slot in doc.find("VALUE[@name='state']")[0]
            for section in slot if section.get("id") == "0"
            for c in section if c.get("id") == "4"]
if what == "set":
    for c in controls:
        c.set("value", sys.argv[3])
    doc.write(path, encoding="UTF-8", xml_declaration=True)
else:
    print(" ".join(c.get("value", "") for c in controls))
PY
}
stored_language() { store_language get "$common"; }

title_has_mark() { [[ "$(xdotool getwindowname "$win" 2>/dev/null)" == *. ]]; }

# run ROW LOCALE STORE: STORE is "none", "unreadable", or a file to start from.
run() {
    row=$1
    app_env=(-u LC_ALL -u LANGUAGE LOCPATH="$locales" LANG="$2")
    case $3 in
        none) start_app ;;
        unreadable)
            mkdir -p "$(dirname "$common")"
            printf 'not a store\0' >"$common"
            start_app --keep-store ;;
        *) cp "$3" "$common"; start_app --keep-store ;;
    esac
    xdotool mousemove 0 0
    wait_for_window '^Vexlo v0\.76'
    wait_for_mapped
    [[ $3 != unreadable ]] || answer_warning
    # The device watch's first tick writes the connection mark; the refresh
    # that follows it sets the language.
    wait_until "$wait_limit" title_has_mark || { echo "$row: no first tick"; exit 1; }
    rm -f "$work/last.png"
    settles_to 1 picture_unchanged 2% bar_picture || { echo "$row: the menu bar never held still"; exit 1; }
    cp "$work/last.png" "$work/$row.png"
    quit_with_ctrl_q
    [[ -e "$common" ]] || { echo "$row: nothing stored at quit"; exit 1; }
}

expect_stored() {
    local value
    value=$(stored_language)
    [[ $value == "$2" ]] || { echo "$1: stored language '$value', want $2"; exit 1; }
}

# expect ROW LANGUAGE-PICTURE STORED-VALUE
expect() {
    local differ
    differ=$(pixels_apart "$work/$2.png" "$work/$1.png")
    echo "$1: $differ pixels apart from $2, stored language $(stored_language)"
    [[ "$differ" =~ ^[0-9]+$ ]] && (( differ <= 20 )) || { echo "$1: the menu bar is not as in $2"; exit 1; }
    expect_stored "$1" "$3"
}

english=en_US.UTF-8
chinese=zh_CN.UTF-8

run english_fresh "$english" none
expect_stored english_fresh "0 0 0"
cp "$common" "$work/english-choice.conf"
cp "$common" "$work/chinese-choice.conf"
store_language set "$work/chinese-choice.conf" 1

# The two languages' pictures: a start from the preset on an English system,
# and one from a stored Chinese choice there.
run chinese_stored_on_english "$english" "$work/chinese-choice.conf"
expect_stored chinese_stored_on_english "1 1 1"
apart=$(pixels_apart "$work/english_fresh.png" "$work/chinese_stored_on_english.png")
[[ "$apart" =~ ^[0-9]+$ ]] && (( apart > 100 )) \
    || { echo "the two languages' menu bars differ in $apart pixels only"; exit 1; }

run chinese_fresh "$chinese" none
expect chinese_fresh chinese_stored_on_english "1 1 1"

run english_stored_on_chinese "$chinese" "$work/english-choice.conf"
expect english_stored_on_chinese english_fresh "0 0 0"

run unreadable_on_chinese "$chinese" unreadable
expect unreadable_on_chinese chinese_stored_on_english "1 1 1"
