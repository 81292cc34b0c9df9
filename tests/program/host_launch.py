#!/usr/bin/python3
"""The host's "Launch" in the real program, as a player meets it: connected to a real master
server, the player creates an hDuke room alone through the menu and the create-room window,
presses "Launch" and a fake game runs until the test lets it end.

    host_launch.py CASE --program build/quorvane
                   --master build/quorvane-master --fake-game build/tests/quorvane_fake_game
                   [--master-address 127.0.0.1] [--master-port 4445] [--screenshot shot.png]

CASE is one of:
  game-ends      while the game runs "Launch" and the lobby's "Get Rooms List" are disabled and
                 the room log says the game is launching; when it has ended both are enabled
                 again, the log says so and the room window is back in front; the game was
                 given the lone host's command line in its own folder.
  close-during-game
                 the main window is closed while the game runs: the program ends, the game runs
                 on and finishes by itself.

The program reaches the master server only at the address compiled into it, and a room listens
on fixed ports, so the whole test runs in a network namespace of its own: its loopback is
private and nothing it listens on meets another program on this machine. Exit 0 passed, 1
failed, 77 skipped (no display stack, or no network namespace can be made here).
"""

import argparse
import fcntl
import ipaddress
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realprogram as rp  # noqa: E402
from realprogram import desktop  # noqa: E402

MAIN_TITLE = rp.MAIN_TITLE
CREATE_TITLE = "Create a hDuke room."
ROOM_NAME = "Launch check"  # the room server window takes the room's name as its title
NICKNAME = "launchhost"
IN_GAME_NAME = "RuvovUduvi"
MAP = "E1L1: Hollywood Holocaust"
# Layout 1, the lone hDuke host: its name, "/q8", the skill ("No Monsters"), the map and the
# game type ("Dukematch (Spawn)"), each token a separate argument once split at the spaces.
HOST_ALONE_ARGUMENTS = ["-name", IN_GAME_NAME, "/q8", "/m", "/v1", "/l1", "/c1"]
# Set in the environment of the copy of this script that runs inside the namespace.
IN_NAMESPACE = "QUORVANE_HOST_LAUNCH_IN_NAMESPACE"


def enter_network_namespace():
    """Runs this script again in a network namespace of its own (same process, so a time-out
    that ends it ends the copy), then brings its loopback up."""
    if os.environ.get(IN_NAMESPACE):
        loopback_up()
        return
    if shutil.which("unshare") is None:
        desktop.skip("unshare is not installed")
    flags = ["--net"] if os.geteuid() == 0 else ["--map-root-user", "--net"]
    probe = subprocess.run(["unshare", *flags, "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        desktop.skip("no network namespace can be made here: %s" % probe.stderr.strip())
    env = dict(os.environ, **{IN_NAMESPACE: "1"})
    os.execvpe("unshare", ["unshare", *flags, "--", sys.executable] + sys.argv, env)


def loopback_up():
    SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))


def arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built quorvane executable")
    parser.add_argument("--master", required=True, help="the built quorvane-master")
    parser.add_argument("--fake-game", required=True, help="the built fake game")
    parser.add_argument("--master-address", default="127.0.0.1",
                        help="the master server's address compiled into the program")
    parser.add_argument("--master-port", type=int, default=4445,
                        help="the master server's port compiled into the program")
    parser.add_argument("--screenshot", help="save a screenshot taken while the game runs here")
    options = parser.parse_args()
    for name in ("program", "master", "fake_game"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    return options


def start_master(options, folder):
    try:
        loopback = ipaddress.ip_address(options.master_address).is_loopback
    except ValueError:
        loopback = False
    if not loopback:
        desktop.skip("the program is built for the master server %s, not one on loopback"
             % options.master_address)
    master, output = rp.run_master(
        options.master, folder,
        ["--listen", options.master_address, "--port", str(options.master_port)])
    desktop.wait_for(lambda: master.poll() is None and "listening on" in output(),
                     "the master server to listen", 10,
                     lambda: "exit status %s; output %r" % (master.poll(), output()))
    return master


class Game:
    """The fake game's folder and records. It writes "<its pid>.txt" into the record folder at
    its start and "<its pid>.txt.ended" at its end, and runs until the hold file exists."""

    def __init__(self, root, fake_game):
        self.folder = os.path.join(root, "hduke")
        self.records = os.path.join(root, "records")
        self.hold = os.path.join(root, "game-may-end")
        os.makedirs(self.folder)
        os.makedirs(self.records)
        self.executable = os.path.join(self.folder, "hduke")
        shutil.copy2(fake_game, self.executable)

    def env(self):
        return {"QUORVANE_FAKE_GAME_RECORD": self.records, "QUORVANE_FAKE_GAME_HOLD": self.hold}

    def started(self, timeout):
        """Waits for the one game's start record; returns (pid, record lines)."""
        def record():
            names = [n for n in os.listdir(self.records) if n.endswith(".txt")]
            return names[0] if names else None
        name = desktop.wait_for(record, "the game to start", timeout,
                                lambda: "records %s" % os.listdir(self.records))
        with open(os.path.join(self.records, name)) as f:
            return int(name[:-len(".txt")]), f.read().splitlines()

    def ended_path(self, pid):
        return os.path.join(self.records, "%d.txt.ended" % pid)

    def let_end(self):
        open(self.hold, "w").close()

    def end_if_running(self, pid):
        """The game is no child of ours: it outlives the program. Ended, if still there, by
        its own process id."""
        self.let_end()
        deadline = time.monotonic() + 5
        while pid_alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if pid_alive(pid):
            os.kill(pid, 9)


def pid_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


def configuration(folder, game):
    usermaps = os.path.join(folder, "usermaps")
    os.makedirs(usermaps)
    text = ("[UPnP]\nUPnP Checkbox=0\n"
            "[Nicknames]\nLauncher Nickname=%s\nIn-Game Nickname=%s\n"
            "[GamePath]\nhDuke Checkbox=1\nhDuke Path=%s\n"
            "[Usermaps Directorys]\nDuke3d Usermaps Path=%s\n"
            % (NICKNAME, IN_GAME_NAME, game.executable, usermaps))
    return text.encode()


def states(node):
    return sorted(node.states)


def wait_enabled(node, enabled, what, timeout=15):
    desktop.wait_for(lambda: node.enabled == enabled,
                     "%s to be %s" % (what, "enabled" if enabled else "disabled"), timeout,
                     lambda: "states %s" % states(node))


def wait_active(session, window, what, timeout=15):
    desktop.wait_for(lambda: "active" in window.states, "%s to be active" % what, timeout,
                     lambda: "states %s; windows %s" % (states(window), session.window_titles()))


def room_log(room):
    # By role as well: the label "Room log:" carries the same name.
    return room.find(name="Room log", pred=lambda n: "multi-line" in n.states)


def room_with_game_running(session, options, game):
    """From the first start to a lone hDuke host whose game runs. Returns (main window, room
    window, the game's pid, its start record)."""
    main = session.window(MAIN_TITLE, role="frame")
    main.button("Connect").click()
    main.table("Users Online").wait_row_with(NICKNAME, timeout=20)

    session.menu("Action", "Create a room", "Duke Nukem 3D", "hDuke")
    create = session.window(CREATE_TITLE)
    create.field("Room name").set_text(ROOM_NAME)
    # On Linux a combo box is named by its current entry, so the map list is found by place:
    # players, team, then the original maps, which open at "None".
    maps = create.combo(2)
    rp.check(maps.current == "None", "the third list of the window shows %r" % maps.current)
    maps.choose(MAP)
    create.button("Create room").click()
    session.wait_window_gone(CREATE_TITLE)

    room = session.window(ROOM_NAME)
    launch = room.button("Launch")
    get_rooms_list = main.button("Get Rooms List")
    log = room_log(room)
    wait_enabled(launch, True, "\"Launch\" in the new room")
    rp.check(get_rooms_list.enabled, "\"Get Rooms List\" is disabled before the launch: %s"
             % states(get_rooms_list))
    launch.click()
    # The press disables both at once; the game starts after the room has been marked in game.
    wait_enabled(launch, False, "\"Launch\" after the press", 5)
    pid, record = game.started(20)
    rp.check(not launch.enabled and not get_rooms_list.enabled,
             "while the game runs \"Launch\" is %s and \"Get Rooms List\" %s"
             % (states(launch), states(get_rooms_list)))
    rp.check(log.text.splitlines().count("Launching game....") == 1,
             "the room log while the game runs: %r" % log.text)
    rp.check(pid_alive(pid), "the game (pid %d) is not running" % pid)
    if options.screenshot:
        session.screenshot(options.screenshot)
    return main, room, pid, record


def game_ends(session, options, game):
    main, room, pid, record = room_with_game_running(session, options, game)
    try:
        launch = room.button("Launch")
        get_rooms_list = main.button("Get Rooms List")
        log = room_log(room)
        rp.check(record[0] == "cwd " + game.folder, "the game ran in %r" % record[0])
        arguments = [line[len("arg "):] for line in record if line.startswith("arg ")]
        rp.check(arguments == HOST_ALONE_ARGUMENTS, "the game was given %s" % arguments)
        files = [line[len("file "):] for line in record if line.startswith("file ")]
        rp.check(files == ["hduke"], "a lone host lays nothing beside the game: %s" % files)

        # The player turns to the lobby while the game runs; its end must bring the room back.
        session.activate(MAIN_TITLE)
        wait_active(session, main, "the main window")
        rp.check("active" not in room.states, "the room window stays active: %s" % states(room))

        game.let_end()
        desktop.wait_for(lambda: os.path.exists(game.ended_path(pid)), "the game to end", 10)
        log.wait_text("Game closed....", 10)
        wait_enabled(launch, True, "\"Launch\" after the game")
        wait_enabled(get_rooms_list, True, "\"Get Rooms List\" after the game")
        wait_active(session, room, "the room window after the game")
        lines = log.text.splitlines()
        rp.check(lines.index("Launching game....") < lines.index("Game closed...."),
                 "the room log after the game: %r" % log.text)
        rp.check(os.listdir(game.folder) == ["hduke"],
                 "the game folder after the game: %s" % os.listdir(game.folder))
    finally:
        game.end_if_running(pid)


def close_during_game(session, options, game):
    main, room, pid, record = room_with_game_running(session, options, game)
    try:
        # A room in the lobby holds the main window's menus, "Quit" too: the player closes the
        # main window instead.
        action = main.find("menu bar").find(name="Action",
                                            pred=lambda n: n.role in ("menu", "menu item"))
        rp.check(not action.enabled, "the \"Action\" menu while hosting: %s" % states(action))
        session.close_box(MAIN_TITLE)
        status = session.wait_exit(15)
        rp.check(status == 0, "exit status %s" % status)
        rp.check(pid_alive(pid) and not os.path.exists(game.ended_path(pid)),
                 "the game did not outlive the program")

        game.let_end()
        desktop.wait_for(lambda: os.path.exists(game.ended_path(pid)),
                         "the game to finish on its own", 10)
    finally:
        game.end_if_running(pid)


CASES = {"game-ends": game_ends, "close-during-game": close_during_game}


def main():
    enter_network_namespace()
    case = rp.chosen_case(CASES)
    options = arguments()

    def run():
        folder, program = rp.program_folder(options.program)
        start_master(options, folder)
        game = Game(folder, options.fake_game)
        with open(os.path.join(folder, "quorv.cfg"), "wb") as f:
            f.write(configuration(folder, game))
        session = rp.start(program, env=game.env())
        try:
            CASES[case](session, options, game)
        finally:
            session.stop()

    rp.report(case, run)


if __name__ == "__main__":
    main()
