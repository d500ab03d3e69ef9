#!/usr/bin/env bash
# Start-up time of pellora: from process start until the splash is painted and until
# the main window is shown (the splash delay taken out), median of several runs, on a
# fresh data folder and on an existing one. Needs a built tree (scripts/build) and Xvfb.
#   bench/startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
bin=build/pellora
[ -x "$bin" ] || { echo "build first: scripts/build" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

measure() { # $1 = fresh|existing
    local splash=() shown=()
    for _ in $(seq "$runs"); do
        export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
        if [ "$1" = fresh ]; then rm -rf "$work/config" "$work/data"; fi
        mkdir -p "$XDG_CONFIG_HOME/Pellora"
        # Sounds off: they play after the window shows and belong to the user, not to start-up.
        printf '[Prefs]\nMusic=0\nGreet=0\n' > "$XDG_CONFIG_HOME/Pellora/Pellora.conf"
        local t0 out
        t0=$(date +%s%3N)
        out=$(DISPLAY=$display PELLORA_STARTUP_PROBE=1 "$bin" 2>&1 >/dev/null | grep '^probe' || true)
        splash+=($(( $(awk '/splash-painted/ {print $3}' <<<"$out") - t0 )))
        shown+=($(( $(awk '/main-shown/ {print $3}' <<<"$out") - t0 )))
    done
    printf '%-9s splash painted: %4s ms   main window shown: %4s ms   (median of %d)\n' "$1" \
        "$(printf '%s\n' "${splash[@]}" | median)" "$(printf '%s\n' "${shown[@]}" | median)" "$runs"
}

measure fresh
measure existing
