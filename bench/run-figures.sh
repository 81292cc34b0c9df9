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
# runs on a shared machine do not collide).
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
    if [ "$server" = master ]; then
        "$build_dir/quorvane-master" --listen 127.0.0.1 --port "$master_port" --quiet \
            --chat-rate 0 --max-connections 20000 --max-per-address 20000 2>>"$work/master.log" &
        pid=$! port=$master_port dialect=master
    else
        /usr/sbin/ngircd -n -f "$work/ngircd.conf" >>"$work/ngircd.log" 2>&1 &
        pid=$! port=$irc_port dialect=irc
    fi
    wait_port "$port"
    sleep 0.5
    "$build_dir/quorvane-load" --dialect "$dialect" --port "$port" --pid "$pid" \
        --members "$members" "$@" || true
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
