#!/bin/bash
# router.sh - the home router of the UPnP gateway tests (tests/lobby/UpnpGatewayTest.cpp).
#
#   router.sh up     build the network below and start the router's UPnP service
#   router.sh down   take down everything an `up` with the same UPNP_RUN_DIR made
#
#   NS_LAN                          NS_ROUTER                           NS_WAN
#   eth0 10.99.0.2  <-- veth -->  lan0 10.99.0.1   wan0 10.98.0.1  <-- veth -->  eth0 10.98.0.2
#   (the program)                 miniupnpd: SSDP and HTTP :5000 on lan0,
#                                 mappings out of wan0, nftables for its rules
#
# Three network namespaces of the caller's naming, joined by two veth pairs whose ends are made
# inside them: nothing is attached to the host's network, no namespace has a way out of the
# three, and the host's interfaces, firewall and files outside UPNP_RUN_DIR are never touched.
#
# Settings (environment), all required by `up`; `down` needs only UPNP_RUN_DIR:
#   NS_ROUTER, NS_LAN, NS_WAN  the namespace names; each run picks its own, so runs side by side
#                              never meet (the addresses are the same in every run).
#   UPNP_RUN_DIR               this run's folder: miniupnpd.conf, miniupnpd.log, miniupnpd.pid
#                              and `made`, the list of what `up` made, which `down` works from.
#   EXT_IP                     the external address the router reports, or "none": then it
#                              reports wan0's own private address, as a router behind another
#                              NAT does, and refuses every mapping. Any other address must be a
#                              public one (miniupnpd 2.3.1 will not run with a private ext_ip);
#                              it is only a label, carried by no interface and never sent to.
#
# `up` refuses names that are already taken. If any step fails (or `up` is stopped) it takes down
# what it had made, so a `down` after it finds nothing and succeeds. `down` stops miniupnpd by
# its pid, ends whatever else still runs in the namespaces, by pid, then deletes the namespaces
# by name (which takes the veth pairs and every nftables rule with them); it acts only on what
# `made` lists, and only while each name and pid still is what `up` made.
#
# Needs root and Debian's miniupnpd-nftables (/usr/sbin/miniupnpd), nftables and iproute2;
# the tests list mappings with `upnpc` (miniupnpc).
set -euo pipefail

readonly MINIUPNPD=/usr/sbin/miniupnpd
readonly LAN_NET=10.99.0
readonly WAN_NET=10.98.0
readonly ROUTER_LAN=$LAN_NET.1 PROGRAM_LAN=$LAN_NET.2
readonly ROUTER_WAN=$WAN_NET.1 OUTSIDE_WAN=$WAN_NET.2
readonly HTTP_PORT=5000
# The nftables table miniupnpd writes its rules into, in the router's namespace.
readonly TABLE=quorvane_router

say() { echo "router: $*"; }
fail() {
    echo "router: $*" >&2
    exit 1
}

# The inode of a namespace's network namespace, by name; empty when there is none by that name.
namespace_id() {
    ip netns exec "$1" stat -L -c %i /proc/self/ns/net 2>/dev/null || true
}

# The inode of a process's network namespace; empty when the process is gone.
process_namespace_id() {
    local link
    link=$(readlink "/proc/$1/ns/net" 2>/dev/null) || return 0
    link=${link#net:[}
    echo "${link%]}"
}

# Whether the process still runs (a zombie does not: it only waits to be reaped).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Ends one process by pid: SIGTERM, up to 5 s to go, then SIGKILL.
end_process() {
    local pid=$1 what=$2
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        running "$pid" || {
            say "ended $what (pid $pid)"
            return 0
        }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    say "killed $what (pid $pid): still there 5 s after SIGTERM"
}

# --- down ----------------------------------------------------------------------------------------

take_down() {
    local made=$RUN/made line kind name id pid pids left=''
    local -a entries
    if [ ! -f "$made" ]; then
        say "nothing to take down in $RUN"
        return 0
    fi
    mapfile -t entries <"$made"
    # miniupnpd first, by its pid, so it ends the way it normally does.
    for line in "${entries[@]}"; do
        read -r kind pid id <<<"$line"
        [ "$kind" = process ] || continue
        if ! running "$pid"; then
            continue
        elif [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = miniupnpd ] &&
            [ "$(process_namespace_id "$pid")" = "$id" ]; then
            end_process "$pid" miniupnpd
        else
            say "pid $pid is no longer our miniupnpd: left alone"
        fi
    done
    # Then each namespace, by name, while the name is still the namespace made here.
    for line in "${entries[@]}"; do
        read -r kind name id <<<"$line"
        [ "$kind" = namespace ] || continue
        if [ "$(namespace_id "$name")" != "$id" ]; then
            say "namespace $name is gone or no longer ours: left alone"
            continue
        fi
        # Anything still running in it (a test's program, a client) would keep it alive unnamed.
        pids=$(ip netns pids "$name" 2>/dev/null || true)
        for pid in $pids; do
            if [ "$(process_namespace_id "$pid")" = "$id" ]; then
                end_process "$pid" "$(cat "/proc/$pid/comm" 2>/dev/null || echo process) in $name"
            fi
        done
        if ip netns delete "$name"; then
            say "deleted namespace $name"
        else
            left="$left $name"
        fi
    done
    [ -z "$left" ] || fail "could not delete namespace(s)$left; $made kept"
    rm -f "$made" "$RUN/miniupnpd.pid"
    say "down"
}

# --- up ------------------------------------------------------------------------------------------

step=
# Runs when `up` exits: a start that did not finish is taken down again.
undo_unfinished_start() {
    local status=$?
    trap - EXIT
    if [ "$step" != finished ]; then
        [ "$status" != 0 ] || status=1
        echo "router: the start failed while $step; undoing it" >&2
        if [ -s "$RUN/miniupnpd.log" ]; then
            echo "router: miniupnpd's log:" >&2
            tail -n 30 "$RUN/miniupnpd.log" >&2
        fi
        take_down >&2 || true
    fi
    exit "$status"
}

record() { echo "$*" >>"$RUN/made"; }

make_namespace() {
    ip netns add "$1"
    record namespace "$1" "$(namespace_id "$1")"
}

# The device description, fetched from the program's side; prints the HTTP status line.
fetch_description() {
    # shellcheck disable=SC2016 # expanded by the inner shell, from its arguments
    ip netns exec "$NS_LAN" timeout 2 bash -c '
        exec 3<>"/dev/tcp/$1/$2" || exit 1
        printf "GET /rootDesc.xml HTTP/1.0\r\nHost: %s:%s\r\n\r\n" "$1" "$2" >&3
        head -n 1 <&3' fetch "$ROUTER_LAN" "$HTTP_PORT" 2>/dev/null | tr -d '\r'
}

bring_up() {
    local name taken='' ext_ip_setting pid status=''

    [ "$(id -u)" = 0 ] || fail "needs root (network namespaces, nftables)"
    for name in NS_ROUTER NS_LAN NS_WAN EXT_IP; do
        [ -n "${!name:-}" ] || fail "$name is not set"
    done
    for name in "$NS_ROUTER" "$NS_LAN" "$NS_WAN"; do
        [[ $name =~ ^[A-Za-z0-9_.-]{1,64}$ && $name != .* ]] || fail "bad namespace name '$name'"
    done
    if [ "$NS_ROUTER" = "$NS_LAN" ] || [ "$NS_LAN" = "$NS_WAN" ] || [ "$NS_ROUTER" = "$NS_WAN" ]; then
        fail "NS_ROUTER, NS_LAN and NS_WAN must differ"
    fi
    case $EXT_IP in
    none) ext_ip_setting="# no ext_ip: wan0's own address $ROUTER_WAN is reported" ;;
    *.*.*.*) ext_ip_setting="ext_ip=$EXT_IP" ;;
    *) fail "EXT_IP must be an IPv4 address or none, not '$EXT_IP'" ;;
    esac
    command -v ip >/dev/null || fail "ip is missing: apt-get install iproute2"
    command -v nft >/dev/null || fail "nft is missing: apt-get install nftables"
    [ -x "$MINIUPNPD" ] || fail "$MINIUPNPD is missing: apt-get install miniupnpd-nftables"
    "$MINIUPNPD" --version 2>&1 | grep -q nftables ||
        fail "$MINIUPNPD is not the nftables build (miniupnpd-nftables)"

    [ ! -e "$RUN/made" ] || fail "a router from $RUN is still up: run 'router.sh down' first"
    for name in "$NS_ROUTER" "$NS_LAN" "$NS_WAN"; do
        [ -z "$(namespace_id "$name")" ] || taken="$taken $name"
    done
    [ -z "$taken" ] || fail "network namespace(s)$taken exist already; pick other names"

    mkdir -p "$RUN"
    rm -f "$RUN/miniupnpd.pid" "$RUN/miniupnpd.log"
    : >"$RUN/made"
    step="making the namespaces"
    trap undo_unfinished_start EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP

    make_namespace "$NS_ROUTER"
    make_namespace "$NS_LAN"
    make_namespace "$NS_WAN"

    step="wiring the namespaces"
    # Each pair is made from inside the router's namespace with its far end placed straight in
    # the neighbour's: neither end ever exists in the host's namespace.
    ip -n "$NS_ROUTER" link add lan0 type veth peer name eth0 netns "$NS_LAN"
    ip -n "$NS_ROUTER" link add wan0 type veth peer name eth0 netns "$NS_WAN"
    ip -n "$NS_ROUTER" address add "$ROUTER_LAN/24" dev lan0
    ip -n "$NS_ROUTER" address add "$ROUTER_WAN/24" dev wan0
    ip -n "$NS_LAN" address add "$PROGRAM_LAN/24" dev eth0
    ip -n "$NS_WAN" address add "$OUTSIDE_WAN/24" dev eth0
    for name in "$NS_ROUTER" "$NS_LAN" "$NS_WAN"; do
        ip -n "$name" link set lo up
    done
    ip -n "$NS_ROUTER" link set lan0 up
    ip -n "$NS_ROUTER" link set wan0 up
    ip -n "$NS_LAN" link set eth0 up
    ip -n "$NS_WAN" link set eth0 up
    # The program's way to everything off its LAN, and the way its SSDP search goes out.
    ip -n "$NS_LAN" route add default via "$ROUTER_LAN"
    ip netns exec "$NS_ROUTER" sh -c 'echo 1 >/proc/sys/net/ipv4/ip_forward'

    step="setting up the router's nftables"
    # miniupnpd 2.3 only adds rules to chains that exist: these are the three it is told about
    # in its configuration, each reached from a base chain of the router's.
    ip netns exec "$NS_ROUTER" nft -f - <<EOF
table inet $TABLE {
    chain upnp_forward {
    }
    chain upnp_prerouting {
    }
    chain upnp_postrouting {
    }
    chain forward {
        type filter hook forward priority filter; policy drop;
        ct state established,related accept
        iifname "lan0" oifname "wan0" accept
        jump upnp_forward
    }
    chain prerouting {
        type nat hook prerouting priority dstnat; policy accept;
        jump upnp_prerouting
    }
    chain postrouting {
        type nat hook postrouting priority srcnat; policy accept;
        jump upnp_postrouting
        oifname "wan0" masquerade
    }
}
EOF

    step="starting miniupnpd"
    cat >"$RUN/miniupnpd.conf" <<EOF
# The UPnP service of the gateway tests' router (tests/lobby/router/router.sh).
ext_ifname=wan0
$ext_ip_setting
ext_perform_stun=no
listening_ip=lan0
http_port=$HTTP_PORT
enable_upnp=yes
enable_natpmp=no
ipv6_disable=yes
# A LAN machine may map ports only to itself.
secure_mode=yes
uuid=5a1c0e2e-7b53-4f0e-9d1a-51a7e0a6c0de
friendly_name=Quorvane test router
upnp_table_name=$TABLE
upnp_nat_table_name=$TABLE
upnp_forward_chain=upnp_forward
upnp_nat_chain=upnp_prerouting
upnp_nat_postrouting_chain=upnp_postrouting
# Its own socket path, so it never talks to a minissdpd of the host's.
minissdpdsocket=$RUN/minissdpd.sock
allow 1024-65535 $LAN_NET.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
    # -d keeps it in the foreground, logging to stderr: its log is a file of this run's.
    # `ip netns exec` replaces itself with miniupnpd, so $! is miniupnpd's pid.
    ip netns exec "$NS_ROUTER" "$MINIUPNPD" -d -f "$RUN/miniupnpd.conf" -P "$RUN/miniupnpd.pid" \
        </dev/null >"$RUN/miniupnpd.log" 2>&1 &
    pid=$!
    record process "$pid" "$(namespace_id "$NS_ROUTER")"

    step="waiting for miniupnpd to answer"
    for _ in $(seq 50); do
        running "$pid" || fail "miniupnpd (pid $pid) ended"
        status=$(fetch_description || true)
        case $status in *" 200 "*) break ;; esac
        sleep 0.1
    done
    case $status in
    *" 200 "*) ;;
    *) fail "miniupnpd did not serve rootDesc.xml on $ROUTER_LAN:$HTTP_PORT in 5 s: '$status'" ;;
    esac
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != miniupnpd ] ||
        [ "$(process_namespace_id "$pid")" != "$(namespace_id "$NS_ROUTER")" ]; then
        fail "pid $pid is not miniupnpd in namespace $NS_ROUTER"
    fi
    step=finished

    say "up: miniupnpd pid $pid in namespace $NS_ROUTER, log $RUN/miniupnpd.log"
    say "  the program's place: $PROGRAM_LAN in namespace $NS_LAN (default route via $ROUTER_LAN)"
    say "  device description: http://$ROUTER_LAN:$HTTP_PORT/rootDesc.xml"
    say "  external address reported: $([ "$EXT_IP" = none ] && echo "$ROUTER_WAN (private: every mapping refused)" || echo "$EXT_IP")"
    say "  outside: $OUTSIDE_WAN in namespace $NS_WAN reaches mappings at $ROUTER_WAN"
}

# --- main ----------------------------------------------------------------------------------------

[ $# = 1 ] || fail "usage: router.sh up|down (settings in the environment; see the top of $0)"
[ -n "${UPNP_RUN_DIR:-}" ] || fail "UPNP_RUN_DIR is not set"
RUN=$UPNP_RUN_DIR
case $1 in
up) bring_up ;;
down)
    [ "$(id -u)" = 0 ] || fail "needs root"
    trap '' PIPE  # a reader that went away must not stop a teardown halfway
    take_down
    ;;
*) fail "usage: router.sh up|down" ;;
esac
