#!/usr/bin/env bash
# Many users behind one address chatting within their own limits, against one lobby that reads
# at the pace a lobby draws its log (350 KB/s: 47 ms per 16 KB line), with the master's chat
# byte limit per address off (as before it existed) and on (its default). Two loads: 100 users
# each sending a 200-character line a second, and 60 users each sending a 16 KB line a second.
# Usage: bench/chat-flood.sh [BUILD_DIR] [SECONDS]   (defaults: build, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-30}"
port="${MASTER_PORT:-$((20000 + RANDOM % 20000))}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

run() {
    local label="$1" limit="$2" chatters="$3" bytes="$4"
    "$build_dir/quorvane-master" --listen 127.0.0.1 --port "$port" --control off \
        --max-per-address 1000 --chat-bytes-per-address "$limit" 2>>"$log" &
    local pid=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    printf '%-28s ' "$label"
    "$build_dir/quorvane-chatflood" --port "$port" --pid "$pid" --chatters "$chatters" \
        --line-bytes "$bytes" --seconds "$seconds" || true
    kill -TERM "$pid"
    wait "$pid" || true
}

for load in "100 200" "60 16000"; do
    read -r chatters bytes <<<"$load"
    run "limit off (before)" 0 "$chatters" "$bytes"
    run "limit on (after, default)" 65536 "$chatters" "$bytes"
done
