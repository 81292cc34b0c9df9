#!/usr/bin/env bash
# Time from starting the program to its main window being visible, and its idle memory a second
# later, over several runs, on a private Xvfb display. Given an older build as well, the two are
# run alternately in the same run, so both meet the same load on the machine.
#   bench/first-window.sh [BUILD_DIR] [RUNS] [OLD_BUILD_DIR]
# Needs xvfb and xdotool (apt-get install xvfb xdotool).
set -euo pipefail
build_dir="${1:-build}"
runs="${2:-10}"
old_build_dir="${3:-}"
for dir in "$build_dir" $old_build_dir; do
    [ -x "$dir/quorvane" ] || { echo "no $dir/quorvane; build the quorvane target first" >&2; exit 1; }
done

# Xvfb picks a free display itself and says which, so a display already taken by another
# server is never used by mistake (the wait below would then never end). Without -noreset the
# server resets whenever its last client leaves, and a program started during the reset dies.
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
read -r -t 10 display_number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

work=$(mktemp -d)
# Each build in a folder of its own, so it starts from a fresh configuration file, and with a
# home of its own, so neither finds the other (or a player's copy) already running.
mkdir -p "$work/new/home" "$work/old/home"
cp "$build_dir/quorvane" "$work/new/"
[ -z "$old_build_dir" ] || cp "$old_build_dir/quorvane" "$work/old/"

# CPU time, in milliseconds, that the threads of process $1 have run so far: on a loaded machine
# a steadier figure than the wall-clock time, which mostly waits for a core.
cpu_ms() {
    # A thread may end while it is read.
    { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } |
        awk '{ ns += $1 } END { printf "%d", ns / 1000000 }'
}

# Prints "MILLISECONDS RSS_MIB CPU_MILLISECONDS" for one start of the program in folder $1.
measure() {
    local folder="$1" start shown pid rss_kib cpu
    # Every value as on a first start, but the UPnP box unticked: ticked, the program would
    # look for a router on this machine's real network.
    printf '[UPnP]\nUPnP Checkbox=0\n' > "$folder/quorv.cfg"
    start=$(date +%s%N)
    HOME="$folder/home" "$folder/quorvane" >/dev/null 2>&1 &
    pid=$!
    # Give up when the program ends without a window or none shows within 30 s, rather than
    # waiting for ever.
    until xdotool search --onlyvisible --name "Quorvane Alpha Version 3836" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$folder/quorvane ended before its window showed" >&2
            return 1
        fi
        if (( $(date +%s%N) - start > 30000000000 )); then
            echo "$folder/quorvane showed no window within 30 s" >&2
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.002
    done
    shown=$(date +%s%N)
    cpu=$(cpu_ms "$pid")
    sleep 1
    rss_kib=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((shown - start) / 1000000)) $((rss_kib / 1024)) $cpu"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

new_ms=() old_ms=() new_cpu=() old_cpu=()
for run in $(seq "$runs"); do
    read -r ms mib cpu < <(measure "$work/new")
    new_ms+=("$ms")
    new_cpu+=("$cpu")
    line="run $run: first window after $ms ms ($cpu ms of CPU), idle RSS $mib MiB"
    if [ -n "$old_build_dir" ]; then
        read -r old_ms_run old_mib old_cpu_run < <(measure "$work/old")
        old_ms+=("$old_ms_run")
        old_cpu+=("$old_cpu_run")
        line="$line (old build: $old_ms_run ms ($old_cpu_run ms of CPU), $old_mib MiB)"
    fi
    echo "$line"
done
echo "median first window: $(printf '%s\n' "${new_ms[@]}" | median) ms$(
    [ -z "$old_build_dir" ] || echo " (old build: $(printf '%s\n' "${old_ms[@]}" | median) ms)")"
echo "median CPU until then: $(printf '%s\n' "${new_cpu[@]}" | median) ms$(
    [ -z "$old_build_dir" ] || echo " (old build: $(printf '%s\n' "${old_cpu[@]}" | median) ms)")"
