#!/usr/bin/env bash
# Runs quorvane-load against quorvane-master and against Debian's ngircd (flood penalties off)
# for each member count, with a fresh server for every run, and prints one result line per run:
#   storm:  every member connects and signs in at once (time until each has its user list)
#   steady: members connect at 200 a second, then memory, chat relay and latency are measured
# ngircd listens with a backlog of 10, so an all-at-once storm makes the kernel drop SYNs and
# clients retry after 1, 3, 7... seconds; the steady run's pace keeps both servers clear of that.
# Usage: bench/run-figures.sh [BUILD_DIR] [MEMBER COUNTS...]   (defaults: build, 100 1000 5000)
# Environment: STORMS=no skips the storm runs; RUNS=K repeats each steady run K times, the
# servers alternating; MASTER_PORT and IRC_PORT fix the ports (default: random high ports, so
# runs on a shared machine do not collide); METRICS=no runs the master without its metrics
# listener (by default it has one, scraped once a second as Prometheus would).
# At the end it prints, per member count, the master's relay over ngircd's (medians).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(100 1000 5000)
if [ ! -x /usr/sbin/ngircd ]; then
    echo "run-figures.sh: needs Debian's ngircd (apt-get install ngircd)" >&2
    exit 1
fi
ulimit -n 20000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
master_port="${MASTER_PORT:-$((20000 + RANDOM % 20000))}"
irc_port="${IRC_PORT:-$((40000 + RANDOM % 20000))}"
storms="${STORMS:-yes}"
runs="${RUNS:-1}"
metrics="${METRICS:-yes}"
metrics_port=$((master_port + 1))
results="$work/results"

cat >"$work/ngircd.conf" <<CONF
[Global]
Name = bench.quorvane.test
Info = load test
Listen = 127.0.0.1
Ports = $irc_port
ServerUID = nobody
ServerGID = nogroup
[Limits]
MaxConnections = 20000
MaxConnectionsIP = 0
MaxJoins = 0
MaxPenaltyTime = 0
PingTimeout = 600
PongTimeout = 600
[Options]
DNS = no
Ident = no
PAM = no
CONF

wait_port() {
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# measure SERVER MEMBERS LOAD_OPTIONS...: starts the server, runs the generator, stops it by PID.
measure() {
    local server="$1" members="$2" pid port dialect
    shift 2
    local scraper=""
    if [ "$server" = master ]; then
        local extra=()
        # Builds from before these options existed are measured as they are.
        if "$build_dir/quorvane-master" --help | grep -q -- --control; then
            extra=(--chat-bytes-per-address 0 --control off)
            if [ "$metrics" = yes ]; then
                extra+=(--metrics "127.0.0.1:$metrics_port")
                touch "$work/metrics-on"
            fi
        fi
        "$build_dir/quorvane-master" --listen 127.0.0.1 --port "$master_port" --quiet \
            --chat-rate 0 --max-connections 20000 --max-per-address 20000 "${extra[@]}" \
            2>>"$work/master.log" &
        pid=$! port=$master_port dialect=master
        if [ "$metrics" = yes ] && [ ${#extra[@]} -gt 2 ]; then
            (while sleep 1; do
                curl -s -o /dev/null "http://127.0.0.1:$metrics_port/metrics" || true
            done) &
            scraper=$!
        fi
    else
        /usr/sbin/ngircd -n -f "$work/ngircd.conf" >>"$work/ngircd.log" 2>&1 &
        pid=$! port=$irc_port dialect=irc
    fi
    wait_port "$port"
    sleep 0.5
    "$build_dir/quorvane-load" --dialect "$dialect" --port "$port" --pid "$pid" \
        --members "$members" "$@" | tee -a "$results" || true
    [ -z "$scraper" ] || { kill "$scraper"; wait "$scraper" 2>/dev/null || true; }
    kill -TERM "$pid"
    wait "$pid" || true
}

for members in "${counts[@]}"; do
    if [ "$storms" = yes ]; then
        for server in master ngircd; do
            measure "$server" "$members" --storm-only yes --timeout 60
        done
    fi
    for _ in $(seq "$runs"); do
        for server in master ngircd; do
            measure "$server" "$members" --connect-rate 200 --timeout 120
        done
    done
done

# The relay figure: the master's median delivered lines a second over ngircd's, per member count.
median() { sort -n | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
for members in "${counts[@]}"; do
    rate() {
        grep "server=$1 members=$members " "$results" | grep -o 'delivered_lines_per_s=[0-9]*' |
            cut -d= -f2 | median
    }
    master_rate=$(rate quorvane-master)
    irc_rate=$(rate ngircd)
    if [ -n "$master_rate" ] && [ -n "$irc_rate" ] && [ "$irc_rate" != 0 ]; then
        metrics_state=off
        [ -f "$work/metrics-on" ] && metrics_state=on
        awk -v m="$master_rate" -v i="$irc_rate" -v n="$members" -v metrics="$metrics_state" \
            'BEGIN {printf "relay members=%d metrics=%s master=%.0f ngircd=%.0f ratio=%.2f\n", n, metrics, m, i, m / i}'
    fi
done
