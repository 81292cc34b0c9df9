#!/usr/bin/python3
"""One whole game night on four simulated machines, at the real pace.

Four network namespaces hang on one bridge (in a fifth namespace), with addresses of
198.18.77.0/24: "server" runs quorvane-master and the map repository website; "host",
"member1" and "member2" each run one whole program (the night actor: the program with its
views, offscreen), each in a folder of its own with its own quorv.cfg, country database, user
maps and a fake hDuke that writes down how it was started. The driver plays the three players
through the windows' own actions and checks what every machine ends up with.

    game_night.py --actor A --master M --fake-game G --countries-writer W --output DIR

Exit status 0 passed, 1 failed, 77 skipped (no network namespaces here: not root, no `ip`).
The screenshots of the room windows and the games' arguments and netlist.txt files land in DIR;
a failed run also keeps the players' folders and logs there.
"""

import argparse
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

SKIP = 77
SUBNET = "198.18.77"
SERVER = SUBNET + ".1"
MASTER_PORT = 4445
WEBSITE_PORT = 8080
ROOM_PORT = 8501
NAMESPACE_PREFIX = "qvnight"

ROOM_NAME = "Friday night frags"
MAP = "quorvnight.map"
READY, NOT_READY = 0, 1  # the members lists' ready-state icons


def skipped(reason):
    """The exit status of a night that could not be played here: a skip, except in CI, which
    has root and network namespaces, so there the same reason is a failure."""
    if os.environ.get("CI"):
        print("FAILED: %s (CI must play the night)" % reason, flush=True)
        return 1
    print("SKIPPED: %s" % reason, flush=True)
    return SKIP


class Player:
    def __init__(self, role, address, country_code, country, nickname, in_game, game_port):
        self.role = role
        self.address = address
        self.country_code = country_code
        self.country = country
        self.nickname = nickname
        self.in_game = in_game
        self.game_port = game_port
        self.namespace = None
        self.folder = None
        self.actor = None

    @property
    def window(self):
        """The part of a dump that holds the player's room window."""
        return "host" if self is HOST else "room"

    @property
    def game_folder(self):
        return os.path.join(self.folder, "hduke")

    @property
    def usermaps(self):
        return os.path.join(self.folder, "maps")

    @property
    def record(self):
        return os.path.join(self.folder, "game-record.txt")

    @property
    def game_may_end(self):
        return os.path.join(self.folder, "game-may-end")


HOST = Player("host", SUBNET + ".2", "IS", "Iceland", "Brannigan", "Bran", "23513")
MEMBER1 = Player("member1", SUBNET + ".3", "NZ", "New Zealand", "Okafor", "Oka", "23514")
MEMBER2 = Player("member2", SUBNET + ".4", "CL", "Chile", "Lindqvist", "Lind", "23515")
PLAYERS = [HOST, MEMBER1, MEMBER2]


class Failure(Exception):
    pass


class Skip(Exception):
    pass


# --- the machines ------------------------------------------------------------------------------


def ip(*arguments):
    subprocess.run(["ip"] + list(arguments), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def pids_in(namespace):
    result = subprocess.run(["ip", "netns", "pids", namespace], capture_output=True, text=True)
    return [int(p) for p in result.stdout.split()]


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"  # ended, not yet reaped
    except OSError:
        return True


def end_pid(pid, wait=5.0):
    """Ends one process of ours by its id: TERM, then KILL when it stays."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if gone(pid):
            return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def delete_namespace(namespace):
    for pid in pids_in(namespace):
        end_pid(pid)
    subprocess.run(["ip", "netns", "del", namespace], stderr=subprocess.DEVNULL)


def sweep_abandoned_namespaces():
    """A run killed outright (SIGKILL) cannot clean up: its namespaces carry its pid, so the
    next run removes those whose run is gone."""
    listing = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"(%s(\d+)-\S+)" % NAMESPACE_PREFIX, line)
        if not match:
            continue
        try:
            os.kill(int(match.group(2)), 0)
        except ProcessLookupError:
            delete_namespace(match.group(1))
        except PermissionError:
            pass


class Network:
    """The bridge namespace and the four machines plugged into it."""

    def __init__(self):
        self.tag = "%s%d" % (NAMESPACE_PREFIX, os.getpid())
        self.bridge = self.tag + "-bridge"
        self.made = []

    def namespace(self, name):
        return "%s-%s" % (self.tag, name)

    def build(self):
        self.add(self.bridge)
        ip("-n", self.bridge, "link", "add", "br0", "type", "bridge")
        ip("-n", self.bridge, "link", "set", "br0", "up")
        machines = [("server", SERVER)] + [(p.role, p.address) for p in PLAYERS]
        for name, address in machines:
            namespace = self.namespace(name)
            self.add(namespace)
            # Both ends are made inside namespaces: the machine's own network is never touched.
            ip("link", "add", name, "netns", self.bridge, "type", "veth", "peer", "name", "eth0",
               "netns", namespace)
            ip("-n", self.bridge, "link", "set", name, "master", "br0")
            ip("-n", self.bridge, "link", "set", name, "up")
            ip("-n", namespace, "addr", "add", address + "/24", "dev", "eth0")
            ip("-n", namespace, "link", "set", "eth0", "up")
            ip("-n", namespace, "link", "set", "lo", "up")

    def add(self, namespace):
        ip("netns", "add", namespace)
        self.made.append(namespace)

    def tear_down(self):
        for namespace in reversed(self.made):
            delete_namespace(namespace)
        self.made = []


def check_namespaces_possible():
    if os.geteuid() != 0:
        raise Skip("network namespaces need root")
    if shutil.which("ip") is None:
        raise Skip("no `ip` (iproute2) on the PATH")
    probe = "%s%d-probe" % (NAMESPACE_PREFIX, os.getpid())
    made = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if made.returncode != 0:
        raise Skip("cannot make a network namespace: " + made.stderr.strip())
    subprocess.run(["ip", "netns", "del", probe])


# --- the players ---------------------------------------------------------------------------------


class Actor:
    """One program, driven over its standard input; answers come back on standard output."""

    def __init__(self, player, actor_path, log):
        self.player = player
        self.log = log
        self.process = None
        self.replies = queue.Queue()
        self.actor_path = actor_path

    def start(self, program_arguments=()):
        player = self.player
        environment = dict(os.environ)
        environment.update({
            "QT_QPA_PLATFORM": "offscreen",
            "HOME": player.folder,
            "XDG_CONFIG_HOME": os.path.join(player.folder, ".config"),
            "XDG_RUNTIME_DIR": os.path.join(player.folder, ".run"),
            # What the fake hDuke writes down, and the file that lets it end.
            "QUORVANE_FAKE_GAME_RECORD": player.record,
            "QUORVANE_FAKE_GAME_HOLD": player.game_may_end,
        })
        command = ["ip", "netns", "exec", player.namespace, self.actor_path,
                   "--master", SERVER, "--map-repository",
                   "http://%s:%d" % (SERVER, WEBSITE_PORT), "--"] + list(program_arguments)
        self.process = subprocess.Popen(command, cwd=player.folder, env=environment,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, text=True, bufsize=1)
        self.replies = queue.Queue()
        threading.Thread(target=self.read, args=(self.process, self.replies), daemon=True).start()

    def read(self, process, replies):
        for line in process.stdout:
            if line.startswith("night> "):
                replies.put(json.loads(line[len("night> "):]))
            else:
                self.log.write(line)
        replies.put(None)

    def __call__(self, *command):
        if self.process is None or self.process.poll() is not None:
            raise Failure("%s: the program is not running" % self.player.role)
        self.process.stdin.write(json.dumps(list(command)) + "\n")
        self.process.stdin.flush()
        try:
            reply = self.replies.get(timeout=30)
        except queue.Empty:
            raise Failure("%s: no answer to %s" % (self.player.role, command[0])) from None
        if reply is None:
            raise Failure("%s: the program ended during %s" % (self.player.role, command[0]))
        if not reply.get("ok"):
            raise Failure("%s: %s refused: %s" % (self.player.role, command[0],
                                                  reply.get("error")))
        return reply

    def dump(self):
        return self("dump")

    def quit(self):
        """Closes the main window, as the player ends the program; returns its exit status."""
        self("quit")
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the program did not end" % self.player.role) from None

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        try:
            self.process.stdin.close()  # the actor ends when its input ends
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            end_pid(self.process.pid)
            self.process.wait(timeout=10)


def wait_until(what, condition, limit, describe=None):
    """Polls condition() until it holds; the program keeps running on its own meanwhile."""
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = describe() if describe else ""
            raise Failure("waited %d s for %s%s" % (limit, what, "\n" + detail if detail else ""))
        time.sleep(0.2)


def wait_for(player, what, condition, limit, describe):
    """Waits until condition(dump) holds for what the player's program shows, and returns that
    dump; on time-out says what describe(dump) picks out of the last one."""
    last = {}

    def holds():
        last["dump"] = player.actor.dump()
        return condition(last["dump"]) and last["dump"]

    return wait_until("%s: %s" % (player.role, what), holds, limit,
                      lambda: describe(last["dump"]) if "dump" in last else "")


def column(table, header):
    position = table["headers"].index(header)
    return [row[position] for row in table["rows"]]


def room_row(lobby, name):
    rooms = lobby["rooms"]
    for row in rooms["rows"]:
        if row[rooms["headers"].index("Room Name")] == name:
            return dict(zip(rooms["headers"], row))
    return None


def tail(lines, count=15):
    return "\n".join("    " + line for line in lines[-count:])


# --- files -------------------------------------------------------------------------------------


def link_or_copy(source, target):
    """A hard link keeps the executable's own folder the player's folder (that is where the
    program keeps its files); a copy where links cannot be made."""
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def write(path, content):
    with open(path, "wb") as out:
        out.write(content)


def read(path):
    with open(path, "rb") as source:
        return source.read()


def read_record(path):
    """The fake game's record: working folder, arguments, files beside it, netlist.txt."""
    if not os.path.exists(path):
        return None
    record = {"cwd": None, "args": [], "files": [], "netlist": None}
    for line in read(path).decode().splitlines():
        key, _, value = line.partition(" ")
        if key == "cwd":
            record["cwd"] = value
        elif key == "arg":
            record["args"].append(value)
        elif key == "file":
            record["files"].append(value)
        elif key == "netlist":
            record["netlist"] = bytes.fromhex(value)
    return record


def configuration(player):
    return ("[Nicknames]\r\nLauncher Nickname=%s\r\nIn-Game Nickname=%s\r\n"
            "[Configured Ports]\r\nUDPPort=%s\r\nTCPPort=%d\r\n"
            "[UPnP]\r\nUPnP Checkbox=0\r\n"
            "[GamePath]\r\nhDuke Checkbox=1\r\nhDuke Path=%s\r\n"
            "[Usermaps Directorys]\r\nDuke3d Usermaps Path=%s\r\n" %
            (player.nickname, player.in_game, player.game_port, ROOM_PORT,
             os.path.join(player.game_folder, "hduke"), player.usermaps)).encode()


# --- the night -------------------------------------------------------------------------------------


class Night:
    def __init__(self, options, network, run_folder):
        self.options = options
        self.network = network
        self.run_folder = run_folder
        self.output = options.output
        self.failures = []
        self.servers = []
        self.logs = []
        self.map_bytes = bytes((i * 7 + i // 251) % 256 for i in range(300_000))

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAILED: " + what, flush=True)
        return condition

    def log_file(self, name):
        log = open(os.path.join(self.run_folder, name + ".log"), "w", buffering=1)
        self.logs.append(log)
        return log

    # -- setting up

    def set_up_players(self):
        countries = ["%s/32=%s" % (p.address, p.country_code) for p in PLAYERS]
        database = os.path.join(self.run_folder, "GeoLite2-Country.mmdb")
        subprocess.run(["perl", self.options.countries_writer, database] + countries, check=True)
        for player in PLAYERS:
            player.namespace = self.network.namespace(player.role)
            player.folder = os.path.join(self.run_folder, player.role)
            os.makedirs(player.game_folder)
            os.makedirs(player.usermaps)
            os.makedirs(os.path.join(player.folder, ".run"), mode=0o700)
            actor = os.path.join(player.folder, "quorvane")
            link_or_copy(self.options.actor, actor)
            link_or_copy(database, os.path.join(player.folder, "GeoLite2-Country.mmdb"))
            link_or_copy(self.options.fake_game, os.path.join(player.game_folder, "hduke"))
            write(os.path.join(player.folder, "quorv.cfg"), configuration(player))
            # A player's own compatibility file, which the launch puts aside and gives back.
            write(os.path.join(player.game_folder, "yang.txt"), b"%s's own yang settings\r\n" %
                  player.nickname.encode())
            player.actor = Actor(player, actor, self.log_file(player.role))
        # The user map only the host has; the website gets its copy below.
        write(os.path.join(HOST.usermaps, MAP), self.map_bytes)

    def start_server(self):
        namespace = self.network.namespace("server")
        master_log = self.log_file("master")
        master = subprocess.Popen(["ip", "netns", "exec", namespace, self.options.master,
                                   "--listen", SERVER, "--port", str(MASTER_PORT)],
                                  stdout=master_log, stderr=subprocess.PIPE, text=True)
        self.servers.append(master)
        # Started by hand, the server may first say that it goes without a control socket.
        said = []
        for _ in range(5):
            said.append(master.stderr.readline())
            if not said[-1] or re.search(r"listening on .*port \d+", said[-1]):
                break
        if not re.search(r"listening on .*port \d+", said[-1]):
            raise Failure("quorvane-master did not start: " + "".join(said))
        master_log.write("".join(said))
        master_log.flush()
        threading.Thread(target=lambda: shutil.copyfileobj(master.stderr, master_log),
                         daemon=True).start()

        site = os.path.join(self.run_folder, "website")
        os.makedirs(os.path.join(site, "content", "uploaded_files"))
        write(os.path.join(site, "content", "uploaded_files", MAP), self.map_bytes)
        website_log = self.log_file("website")
        self.website_log = website_log.name
        website = subprocess.Popen(["ip", "netns", "exec", namespace, sys.executable, "-u", "-m",
                                    "http.server", str(WEBSITE_PORT), "--bind", SERVER,
                                    "--directory", site],
                                   stdout=subprocess.PIPE, stderr=website_log, text=True)
        self.servers.append(website)
        if "Serving HTTP" not in website.stdout.readline():
            raise Failure("the map repository website did not start")

    # -- the script

    def run(self):
        self.set_up_players()
        self.start_server()
        for player in PLAYERS:
            player.actor.start()

        self.everyone_connects()
        self.host_creates_the_room()
        self.member1_joins_from_the_rooms_list()
        self.member2_joins_from_a_web_link()
        self.everyone_gets_ready_and_chats()
        self.pings_and_countries()
        self.launch()
        self.games_end()
        self.host_closes_the_room()
        for player in PLAYERS:
            status = player.actor.quit()
            self.expect(status == 0, "%s's program ended with status %s" % (player.role, status))

    def everyone_connects(self):
        for player in PLAYERS:
            player.actor("connect")
        names = sorted(p.nickname for p in PLAYERS)
        for player in PLAYERS:
            wait_for(player, "all three online",
                     lambda d: sorted(column(d["lobby"]["users"], "Users Online")) == names, 20,
                     lambda d: tail(d["lobby"]["log"]))

    def host_creates_the_room(self):
        HOST.actor("create-hduke-room", {
            "name": ROOM_NAME, "map": MAP, "gameType": "Dukematch (Spawn)",
            "skill": "Let's Rock", "spawn": "All", "fraglimit": 10})
        # The master server tells the host the address it sees: its own machine's.
        wait_for(HOST, "its own address in its row",
                 lambda d: column(d["host"]["members"], "Remote IPs")[:1] == [HOST.address], 20,
                 lambda d: tail(d["host"]["log"]))
        MEMBER1.actor("get-rooms-list")
        listed = wait_for(MEMBER1, "the room in the rooms list",
                          lambda d: room_row(d["lobby"], ROOM_NAME), 30,
                          lambda d: tail(d["lobby"]["log"]))
        row = room_row(listed["lobby"], ROOM_NAME)
        self.expect(row["Map"] == MAP and row["In Game"] == "No" and row["Players"] == "1/8",
                    "the listed room: %s" % row)

    def member1_joins_from_the_rooms_list(self):
        MEMBER1.actor("join-room", ROOM_NAME)
        # The double-click fetches the missing map from the website before the room opens.
        joined = wait_for(MEMBER1, "the room window, ready to tick",
                          lambda d: d["room"]["shown"] and d["room"]["readyEnabled"], 30,
                          lambda d: tail(d["lobby"]["log"]) + "\n" + tail(d["room"]["log"]))
        self.expect(read(os.path.join(MEMBER1.usermaps, MAP)) == self.map_bytes,
                    "member 1's map is the host's, byte for byte")
        self.expect("GET /content/uploaded_files/%s HTTP/1.1\" 200" % MAP in read(
            self.website_log).decode(), "member 1 downloaded the map from the website")
        self.expect(not any(line.startswith("Usermap transfer success")
                            for line in joined["room"]["log"]),
                    "member 1 needed no map from the host")

    def member2_joins_from_a_web_link(self):
        # Member 2 closes the program; a link on a web page starts it again with the room.
        status = MEMBER2.actor.quit()
        self.expect(status == 0, "member 2's program ended with status %s" % status)
        MEMBER2.actor.start(["-url", "quorvex://%s:%d" % (HOST.address, ROOM_PORT)])
        joined = wait_for(MEMBER2, "the room window, ready to tick",
                          lambda d: d["room"]["shown"] and d["room"]["readyEnabled"], 40,
                          lambda d: tail(d["lobby"]["log"]) + "\n" + tail(d["room"]["log"]))
        self.expect("Trying to join game room from web link click..." in joined["lobby"]["log"],
                    "member 2 joined by the web link")
        self.expect(read(os.path.join(MEMBER2.usermaps, MAP)) == self.map_bytes,
                    "member 2's map is the host's, byte for byte")
        self.expect("Usermap transfer success: " + os.path.join(MEMBER2.usermaps, MAP) in
                    joined["room"]["log"], "member 2 got the map from the host's map file server")
        self.expect(read(self.website_log).decode().count("GET /content/uploaded_files/") == 1,
                    "only member 1 asked the website for the map")
        self.expect("Sent file to a client " + os.path.join(HOST.usermaps, MAP) in
                    HOST.actor.dump()["host"]["log"], "the host's map file server sent the map")

    def everyone_gets_ready_and_chats(self):
        for player in (MEMBER1, MEMBER2):
            player.actor("ready")
        # The host's table at once, the members' copies once the host has sent them.
        for player in PLAYERS:
            wait_for(player, "both members ready in its members list",
                     lambda d: d[player.window]["members"]["images"] == [READY] * 3, 15,
                     lambda d: str(d[player.window]["members"]["images"]))
        for player in PLAYERS:
            player.actor("chat", "evening from %s" % player.country)
        lines = ["%s: evening from %s" % (p.nickname, p.country) for p in PLAYERS]
        for player in PLAYERS:
            wait_for(player, "the chat gone around",
                     lambda d: all(line in d[player.window]["log"] for line in lines), 15,
                     lambda d: tail(d[player.window]["log"]))

    def pings_and_countries(self):
        def measured(player, members):
            pings = column(members, "Ping")
            if player is HOST:
                pings = pings[1:]  # the host does not measure itself
            return (column(members, "Nicknames") == [p.nickname for p in PLAYERS] and
                    all(re.fullmatch(r"\d+ ms", ping) for ping in pings) and
                    column(members, "Location") == [p.country for p in PLAYERS])

        for player in PLAYERS:
            shown = wait_for(player, "pings and countries in the members list",
                             lambda d: measured(player, d[player.window]["members"]), 30,
                             lambda d: json.dumps(d[player.window]["members"]["rows"]))
            members = shown[player.window]["members"]
            print("%s's members list: %s" % (player.role, list(zip(*(
                column(members, header) for header in
                ("Nicknames", "Remote IPs", "Ping", "Location"))))), flush=True)

    def launch(self):
        for player in PLAYERS:
            self.expect(not os.path.exists(player.record), "no game before the launch")
        HOST.actor("launch")
        records = {}
        for player in PLAYERS:
            started = wait_for(player, "its game started", lambda d: read_record(player.record),
                               30, lambda d: tail(d[player.window]["log"]))
            records[player] = read_record(player.record)
            self.expect("Launching game...." in started[player.window]["log"],
                        "%s's room log announces the launch" % player.role)
        # The room windows as the players see them while the games run.
        for player in PLAYERS:
            shot = os.path.join(self.output, "%s-room-window.png" % player.role)
            player.actor("screenshot", "host" if player is HOST else "member", shot)
            print("screenshot: " + shot, flush=True)

        # "Let's Rock", spawn "All", fraglimit 10, "Record Demo" left ticked everywhere.
        expected = {HOST: ["-name", HOST.in_game, "/r", "-renamedemo", "/s2", "-map", MAP, "/c1",
                           "/tx", "/y10", "-net", "netlist.txt"]}
        for player in (MEMBER1, MEMBER2):
            expected[player] = ["-name", player.in_game, "/c1", "/r", "-renamedemo", "-map", MAP,
                                "/s2", "/tx", "/y10", "-net", "netlist.txt"]
        report = []
        for player in PLAYERS:
            record = records[player]
            others = [p for p in PLAYERS if p is not player]
            netlist = ("interface %s:%s\r\nmode peer\r\n" % (player.address, player.game_port) +
                       "".join("allow %s:%s\r\n" % (p.address, p.game_port) for p in others))
            self.expect(record["args"] == expected[player],
                        "%s's game arguments %s, expected %s" % (player.role, record["args"],
                                                                  expected[player]))
            self.expect(os.path.realpath(record["cwd"]) == os.path.realpath(player.game_folder),
                        "%s's game runs in its game folder: %s" % (player.role, record["cwd"]))
            self.expect(record["netlist"] == netlist.encode(),
                        "%s's netlist.txt %r, expected %r" % (player.role, record["netlist"],
                                                             netlist.encode()))
            self.expect("yang.txt" not in record["files"] and MAP in record["files"],
                        "%s's game folder while the game runs: %s" % (player.role,
                                                                      record["files"]))
            report.append("%s's game arguments: %s\n%s's netlist.txt:\n%s" % (
                player.role, " ".join(record["args"]), player.role,
                "".join("    %s\n" % line for line in
                        (record["netlist"] or b"").decode().splitlines())))
        print("\n".join(report), flush=True)
        write(os.path.join(self.output, "night-games.txt"), "\n".join(report).encode())

    def games_end(self):
        wait_for(HOST, "its room in game", lambda d: d["host"]["inGame"] == "Yes", 15,
                 lambda d: tail(d["host"]["log"]))
        # Member 1's game ends first; its lobby shows the others still playing (the master
        # pushes the list to our lobbies, so it may have shown so all along).
        write(MEMBER1.game_may_end, b"")
        wait_for(MEMBER1, "its game closed", lambda d: "Game has closed..." in
                 d[MEMBER1.window]["log"], 20, lambda d: tail(d[MEMBER1.window]["log"]))
        wait_for(MEMBER1, "its lobby showing the room in game",
                 lambda d: (room_row(d["lobby"], ROOM_NAME) or {}).get("In Game") == "Yes", 40,
                 lambda d: str(room_row(d["lobby"], ROOM_NAME)))
        self.expect(os.path.exists(MEMBER1.record + ".ended") and
                    not os.path.exists(HOST.record + ".ended") and
                    not os.path.exists(MEMBER2.record + ".ended"),
                    "the host and member 2 still play while member 1's lobby shows them in game")
        for player in (HOST, MEMBER2):
            write(player.game_may_end, b"")
        for player in PLAYERS:
            wait_for(player, "the game closed", lambda d: "Game has closed..." in
                     d[player.window]["log"], 20, lambda d: tail(d[player.window]["log"]))
        wait_for(MEMBER1, "its lobby showing the room out of game",
                 lambda d: (room_row(d["lobby"], ROOM_NAME) or {}).get("In Game") == "No", 40,
                 lambda d: str(room_row(d["lobby"], ROOM_NAME)))
        # Every launch takes the members' "Ready" back.
        wait_for(HOST, "the members not ready again",
                 lambda d: d["host"]["members"]["images"] == [READY, NOT_READY, NOT_READY], 15,
                 lambda d: str(d["host"]["members"]["images"]))
        for player in PLAYERS:
            yang = read(os.path.join(player.game_folder, "yang.txt"))
            self.expect(yang == b"%s's own yang settings\r\n" % player.nickname.encode(),
                        "%s's own yang.txt back after the game: %r" % (player.role, yang))
            self.expect(not os.path.exists(os.path.join(player.game_folder, MAP)),
                        "%s's map copy is gone from the game folder" % player.role)
            self.expect(read(os.path.join(player.usermaps, MAP)) == self.map_bytes,
                        "%s's user map stays" % player.role)

    def host_closes_the_room(self):
        HOST.actor("close-room")
        for player in (MEMBER1, MEMBER2):
            # Our host says it closed the room on purpose, so our members read that instead of
            # the lost-connection box.
            wait_for(player, "told the room is gone",
                     lambda d: "%s closed the room." % HOST.nickname in d["messageBoxes"], 20,
                     lambda d: str(d["messageBoxes"]))

    def stop(self):
        for player in PLAYERS:
            if player.actor is not None:
                player.actor.stop()
            if player.folder and os.path.isdir(player.folder):
                write(player.game_may_end, b"")  # a fake game still waiting ends by itself
        for server in self.servers:
            if server.poll() is None:
                end_pid(server.pid)
            server.wait(timeout=10)
        for log in self.logs:
            log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--actor", "--master", "--fake-game", "--countries-writer", "--output"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    for name in ("actor", "master", "fake_game", "countries_writer", "output"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    # A run ended by SIGTERM still runs the clean-up below; one killed outright is swept up by
    # the next run (sweep_abandoned_namespaces).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))

    try:
        check_namespaces_possible()
    except Skip as reason:
        return skipped(reason)
    began = time.monotonic()
    sweep_abandoned_namespaces()
    network = Network()
    night = None
    try:
        try:
            network.build()
        except subprocess.CalledProcessError as error:
            return skipped("the night's network cannot be built here: %s" %
                           error.stderr.decode().strip())
        os.makedirs(options.output, exist_ok=True)
        run_folder = os.path.join(options.output, "run-%d" % os.getpid())
        os.makedirs(run_folder)
        night = Night(options, network, run_folder)
        night.run()
    except Failure as failure:
        night.failures.append(str(failure))
        print("FAILED: %s" % failure, flush=True)
    finally:
        if night is not None:
            night.stop()
        network.tear_down()
    print("the game night took %.1f s, set-up and clean-up included" % (time.monotonic() - began),
          flush=True)
    if night.failures:
        print("%d failure(s); the players' folders and logs are kept in %s" %
              (len(night.failures), run_folder), flush=True)
        return 1
    shutil.rmtree(run_folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
