#!/usr/bin/env bash
# The lobby's log under a chat flood, in the real program on a private Xvfb display: chatters on
# a local quorvane-master flood the lobby, and a probe loaded into the program (LD_PRELOAD, so no
# hook in the program itself) notes when each line is first drawn in the "Messages" log. Prints,
# per load, the delay from the chatter's send to the line on screen (p50, p99, max), how many
# lines reached the screen, whether the master dropped the lobby for not reading, and the
# program's CPU share. Two loads: 100 lines a second of 200 characters (100 users), and 60 users
# each sending a 16 KB line a second. The master's chat byte limit per address is off, so the
# whole flood reaches the lobby, as a hostile room host's chat reaches a member.
#   bench/log-flood.sh [BUILD_DIR] [SECONDS] [OLD_BUILD_DIR]   (defaults: build, 20)
# Given an older build, its program is measured after the new one under each load, with the same
# master, driver and probe (from BUILD_DIR). Needs xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-20}"
old_build_dir="${3:-}"
for file in quorvane-master quorvane-logflood libquorvane-logprobe.so; do
    [ -e "$build_dir/$file" ] || { echo "no $build_dir/$file; build it first" >&2; exit 1; }
done
for dir in "$build_dir" $old_build_dir; do
    [ -x "$dir/quorvane" ] || { echo "no $dir/quorvane; build the quorvane target first" >&2; exit 1; }
done
probe="$(realpath "$build_dir/libquorvane-logprobe.so")"

exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
master_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$master_pid" ] || kill "$master_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "${work:-}"
}
trap cleanup EXIT
read -r -t 10 display_number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
work=$(mktemp -d)

# run LABEL PROGRAM CHATTERS RATE BYTES: one flood against a fresh program and master.
run() {
    local label="$1" program="$2" chatters="$3" rate="$4" bytes="$5"
    local port=$((20000 + RANDOM % 20000)) folder="$work/program"
    rm -rf "$folder"
    mkdir -p "$folder/home"
    cp "$program" "$folder/quorvane"
    printf '[UPnP]\nUPnP Checkbox=0\n[Nicknames]\nLauncher Nickname=logbench\n' >"$folder/quorv.cfg"
    "$build_dir/quorvane-master" --listen 127.0.0.1 --port "$port" --control off \
        --max-per-address 1000 --chat-bytes-per-address 0 2>>"$work/master.log" &
    master_pid=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    HOME="$folder/home" LD_PRELOAD="$probe" QUORVANE_LOG_PROBE_OUT="$folder/probe.out" \
        "$folder/quorvane" --master "127.0.0.1:$port" >"$work/program.log" 2>&1 &
    program_pid=$!
    printf '%-10s ' "$label"
    "$build_dir/quorvane-logflood" --port "$port" --pid "$program_pid" --chatters "$chatters" \
        --rate "$rate" --line-bytes "$bytes" --seconds "$seconds" --lobby logbench \
        --probe-out "$folder/probe.out" || true
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    kill -TERM "$master_pid"
    wait "$master_pid" 2>/dev/null || true
    master_pid=""
}

for load in "100 100 200" "60 60 16000"; do
    read -r chatters rate bytes <<<"$load"
    run "new" "$build_dir/quorvane" "$chatters" "$rate" "$bytes"
    [ -z "$old_build_dir" ] || run "old" "$old_build_dir/quorvane" "$chatters" "$rate" "$bytes"
done
