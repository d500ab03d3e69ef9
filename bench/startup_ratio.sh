#!/usr/bin/env bash
# Pellora against a bare Qt Widgets window in the same run, under a real X server (Xvfb):
# start-up until the main window is shown (median of several runs) and memory held at idle,
# each as a ratio. Targets: start-up <= 1.5x, idle memory <= 2x. Needs a built tree.
#   bench/startup_ratio.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
bin=build/pellora
bare=build/bench/bench_bare_window
for b in "$bin" "$bare"; do [ -x "$b" ] || { echo "build first: scripts/build (missing $b)" >&2; exit 1; }; done

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/Pellora"
# Sounds, tips and online checks off: they come after the window and belong to the user.
printf '[Prefs]\nMusic=0\nGreet=0\nAutoUpdate=0\nDownloadMsg=0\n[Options]\nShowTipsAtStartup=0\n' \
    >"$XDG_CONFIG_HOME/Pellora/Pellora.conf"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

startup() { # program [args...]: ms from start until the window is shown
    local t0 out
    t0=$(date +%s%3N)
    out=$(PELLORA_STARTUP_PROBE=1 BARE_PROBE=1 "$@" 2>&1 >/dev/null | grep '^probe main-shown' || true)
    echo $(($(awk '{print $3}' <<<"$out") - t0))
}

rss() { # program [args...]: KiB resident 5 s after start
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 5
    local kib
    kib=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$kib"
}

# The first start makes the data folder.
"$bin" >/dev/null 2>&1 &
first=$!
sleep 6
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
bare_ms=() pellora_ms=()
for _ in $(seq "$runs"); do
    bare_ms+=("$(startup "$bare")")
    pellora_ms+=("$(startup "$bin")")
done
b=$(printf '%s\n' "${bare_ms[@]}" | median)
p=$(printf '%s\n' "${pellora_ms[@]}" | median)
bm=$(rss "$bare")
pm=$(rss "$bin")
awk -v b="$b" -v p="$p" -v bm="$bm" -v pm="$pm" 'BEGIN {
    printf "start-up:    bare %5d ms   pellora %5d ms   ratio %.2f (target <= 1.5)\n", b, p, p / b
    printf "idle memory: bare %5d MiB  pellora %5d MiB  ratio %.2f (target <= 2)\n", bm / 1024, pm / 1024, pm / bm
}'
