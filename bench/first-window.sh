#!/usr/bin/env bash
# Time from starting the program to its main window being visible, and its idle memory a second
# later, over several runs, on a private Xvfb display.
#   bench/first-window.sh [BUILD_DIR] [RUNS]
# Needs xvfb and xdotool (apt-get install xvfb xdotool).
set -euo pipefail
build_dir="${1:-build}"
runs="${2:-10}"
program="$build_dir/quorvane"
[ -x "$program" ] || { echo "no $program; build the quorvane target first" >&2; exit 1; }

# Xvfb picks a free display itself and says which, so a display already taken by another
# server is never used by mistake (the wait below would then never end).
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 10 display_number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

work=$(mktemp -d)
cp "$program" "$work/"  # its own folder, so it starts from a fresh configuration file
for run in $(seq "$runs"); do
    # Every value as on a first start, but the UPnP box unticked: ticked, the program would look
    # for a router on this machine's real network.
    printf '[UPnP]\nUPnP Checkbox=0\n' > "$work/quorv.cfg"
    start=$(date +%s%N)
    "$work/quorvane" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "Quorvane Alpha Version 3836" >/dev/null 2>&1; do
        sleep 0.002
    done
    shown=$(date +%s%N)
    sleep 1
    rss_kib=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "run $run: first window after $(((shown - start) / 1000000)) ms, idle RSS $((rss_kib / 1024)) MiB"
done
rm -rf "$work"
