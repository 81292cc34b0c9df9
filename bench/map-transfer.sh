#!/usr/bin/env bash
# Moves a map over loopback from quorvane-mapbench's map file server (one process) to its
# member fetch (another), into a file on disk, and the same file the same way with socat (socat
# reading the file, socat writing one). Prints the host's and the member's idle and peak resident
# memory for a 1 MiB and a 64 MiB map, and the throughput of both for the 64 MiB map (socat with
# its default buffer, -b 65536 and -b 131072).
#
# The member's time runs from its request line to the last byte in its file (its 2 x 5 s waits
# excluded); socat's time is its client process from start to exit, less the same measured for
# an empty file (start, connect and exit), so both count the transfer alone. The member then
# flushes the file to disk before it takes the map's name (socat does not); that time is printed
# apart, as "in place".
# Usage: bench/map-transfer.sh [BUILD_DIR] [RUNS]   (defaults: build-bench, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-bench}"
runs="${2:-3}"
bench="$build_dir/quorvane-mapbench"
command -v socat >/dev/null || { echo "socat is not installed (apt-get install socat)" >&2; exit 1; }
[ -x "$bench" ] || { echo "$bench is missing: build the quorvane-mapbench target" >&2; exit 1; }
work="$(mktemp -d)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/host" "$work/member"
head -c $((1024 * 1024)) /dev/urandom >"$work/host/one.map"
head -c $((64 * 1024 * 1024)) /dev/urandom >"$work/host/big.map"
: >"$work/host/empty.map"

field() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# ours MAP: one transfer; leaves host.out and member.out in $work.
ours() {
    rm -f "$work/member/$1"
    # Gone before the server starts, so the wait below never reads the last run's port.
    rm -f "$work/host.out"
    "$bench" serve "$work/host" "$1" >"$work/host.out" &
    server_pid=$!
    for _ in $(seq 100); do
        grep -q '^port ' "$work/host.out" 2>/dev/null && break
        sleep 0.05
    done
    "$bench" fetch "$(field port "$work/host.out")" "$work/member" "$1" >"$work/member.out"
    kill -TERM "$server_pid"
    wait "$server_pid"
    server_pid=""
    cmp -s "$work/host/$1" "$work/member/$1" || { echo "the fetched $1 differs" >&2; exit 1; }
}

# socat_seconds BUFFER FILE: one transfer's client time in seconds, both socats reading and
# writing BUFFER bytes at a time.
socat_seconds() {
    local port=$((20000 + RANDOM % 20000))
    local buffer=$1
    shift
    rm -f "$work/member/socat.out"
    socat -b "$buffer" -u "OPEN:$1,rdonly" "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" &
    server_pid=$!
    for _ in $(seq 100); do
        ss -ltn "sport = :$port" | grep -q LISTEN && break
        sleep 0.02
    done
    local start=$EPOCHREALTIME
    socat -b "$buffer" -u "TCP:127.0.0.1:$port" "CREATE:$work/member/socat.out"
    local end=$EPOCHREALTIME
    wait "$server_pid"
    server_pid=""
    cmp -s "$1" "$work/member/socat.out" || { echo "socat's copy of $1 differs" >&2; exit 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

echo "memory (KiB, idle -> peak):"
for map in one.map big.map; do
    ours "$map"
    printf '  %-8s host %s -> %s, member %s -> %s\n' "$map" \
        "$(field idle_rss_kib "$work/host.out")" "$(field peak_rss_kib "$work/host.out")" \
        "$(field idle_rss_kib "$work/member.out")" "$(field peak_rss_kib "$work/member.out")"
done

bytes=$((64 * 1024 * 1024))
ours_times=()
in_place_times=()
socat_times=()
socat_big_times=()
socat_huge_times=()
socat_transfer() {
    local base whole
    base=$(socat_seconds "$1" "$work/host/empty.map")
    whole=$(socat_seconds "$1" "$work/host/big.map")
    awk -v w="$whole" -v b="$base" 'BEGIN { printf "%.6f\n", w - b }'
}
for _ in $(seq "$runs"); do
    ours big.map
    ours_times+=("$(field received_seconds "$work/member.out")")
    in_place_times+=("$(field in_place_seconds "$work/member.out")")
    socat_times+=("$(socat_transfer 8192)")
    socat_big_times+=("$(socat_transfer 65536)")
    socat_huge_times+=("$(socat_transfer 131072)")
done
ours_s=$(printf '%s\n' "${ours_times[@]}" | median)
in_place_s=$(printf '%s\n' "${in_place_times[@]}" | median)
echo "64 MiB over loopback, median of $runs runs (seconds each: quorvane ${ours_times[*]};"
echo "  in place ${in_place_times[*]}; socat ${socat_times[*]}; socat -b 65536 ${socat_big_times[*]};"
echo "  socat -b 131072 ${socat_huge_times[*]}):"
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f MiB/s", b / t / 1048576 }'; }
echo "  quorvane $(rate "$ours_s") (to the map in place, flushed to disk: $(rate "$in_place_s"))"
for label in "socat (its default 8 KiB buffer)" "socat -b 65536" "socat -b 131072"; do
    case "$label" in
        "socat -b 65536") s=$(printf '%s\n' "${socat_big_times[@]}" | median) ;;
        "socat -b 131072") s=$(printf '%s\n' "${socat_huge_times[@]}" | median) ;;
        *) s=$(printf '%s\n' "${socat_times[@]}" | median) ;;
    esac
    echo "  $label $(rate "$s"), quorvane/socat ratio $(awk -v o="$ours_s" -v s="$s" 'BEGIN { printf "%.2f", s / o }')"
done
