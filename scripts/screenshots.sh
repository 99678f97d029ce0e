#!/usr/bin/env bash
# Screenshots of the app, phone and tablet, light and dark, taken headless through --automation.
# usage: scripts/screenshots.sh BINARY OUTDIR
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"

# One app run with a fresh home whose stored theme is $3 (and no review prompt to cover the
# screens); commands go in, one answer per line out.
start_app() {
    local device=$1 scheme=$2 theme=$3
    home=$(mktemp -d)
    mkdir -p "$home/config/orvane"
    printf '{"appTheme": "%s", "hasReviewedApp": true}\n' "$theme" > "$home/config/orvane/preferences.json"
    coproc APP { env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_PICTURES_DIR="$home/Pictures" XDG_DOWNLOAD_DIR="$home/Downloads" \
        ORVANE_ADS=latency=0 ORVANE_NOTIFICATIONS=deny ORVANE_PHOTOS=allow \
        "$bin" --automation --device "$device" 2>/dev/null; }
    prefix="$out/$device-$scheme"
}

send() {
    echo "$1" >&"${APP[1]}"
    IFS= read -r answer <&"${APP[0]}" || answer='{"ok":false}'
    case $answer in *'"ok":true'*) ;; *) echo "screenshots: '$1' failed: $answer" >&2 ;; esac
}

# A shot waits for the pictures it draws to be decoded.
shot() {
    send "screenshot $prefix-$1.png"
    echo "$prefix-$1.png"
}

stop_app() {
    send "quit"
    wait "$APP_PID" 2>/dev/null || true
    rm -rf "$home"
}

for device in phone tablet; do
    for scheme in light dark; do
        theme=Light
        [ "$scheme" = dark ] && theme=Dark
        start_app "$device" "$scheme" "$theme"
        send "wait 200"
        shot home

        # The detail pager over "Latest", from its first card.
        send "tree"
        first=$(grep -o '"image":"Wallpaper[0-9]*"' <<<"$answer" | head -1 | cut -d'"' -f4)
        send "tap image:$first"
        send "wait 400"
        shot detail
        send 'scroll-to text:"Download"'
        shot detail-info
        send 'tap text:"Share"'
        send "wait 400"
        shot share-sheet
        send "tap id:shareSheet.close"
        send "wait 400"

        # --- the other tabs
        send 'tap text:"Categories"'
        send "wait 300"
        shot categories
        send 'tap text:"Favorites"'
        send "wait 300"
        shot favorites
        send 'tap text:"Settings"'
        send "wait 300"
        shot settings
        stop_app
    done
done

# --- screens-2: a category list with its ad slots, the favourites list, the theme menu and the
# privacy policy sheet.

# Closes the rating card and an interstitial when they are up.
close_overlays() {
    send "tree"
    case $answer in *'"label":"Not Now"'*) send 'tap text:"Not Now"'; send "wait 300" ;; esac
    send "tree"
    case $answer in *'"symbol":"xmark"'*) send "tap symbol:xmark"; send "wait 300" ;; esac
}
for device in phone tablet; do
    for scheme in light dark; do
        theme=Light
        [ "$scheme" = dark ] && theme=Dark
        start_app "$device" "$scheme" "$theme"
        send "wait 200"
        send 'tap text:"Categories"'
        send 'scroll-to text:"Colorful"'
        send 'tap text:"Colorful"'
        send "wait 400"
        shot category-list
        send "scroll-to id:nativeAd"
        send "wait 400"
        shot category-list-ad
        # Three favourites from the list, for the Favorites tab (the second one brings an
        # interstitial; the rating card may come up too).
        for _ in 1 2 3; do
            send "tap symbol:heart#0"
            send "wait 300"
            close_overlays
        done
        send 'tap text:"Favorites"'
        send "wait 300"
        shot favorites-list
        send 'tap text:"Settings"'
        send "wait 300"
        send 'tap text:"Theme"'
        send "wait 300"
        shot theme-menu
        send "tap text:\"$theme\"#1"
        send "wait 300"
        send 'scroll-to text:"Privacy Policy"'
        send 'tap text:"Privacy Policy"'
        send "wait 500"
        shot privacy-policy
        send 'scroll-to text:"Contact Us"'
        send "wait 300"
        shot privacy-policy-end
        stop_app
    done
done
