#!/usr/bin/python3
"""Buddies, notifications, room links and chat times in the real program, against a real master
server on a loopback port of its own choosing; other players are scripted clients of the master
wire.

    comforts.py CASE --program build/quorvane --master build/quorvane-master

CASE is one of:
  buddies        a right click on a nickname in "Users Online" and "Add to buddies" puts it
                 first and into quorv.cfg; when that nickname signs in again the log says
                 "<nickname> is online.", and for nobody else.
  notifications  a chat line naming the player reaches the desktop's notification service (a
                 fake one on the test's session bus) while the program's window is minimised,
                 and not while it is active.
  room-link      a "quorvex://" link another player writes in the lobby chat, clicked with the
                 mouse, joins that room: the room window connects to the linked address.
  second-copy    a link opened while the program runs (a second start with the link) goes to
                 the running copy: the second start ends at once, the running copy joins the
                 room, and its minimised window comes back to the front.
  chat-times     a chat line shows without a time until "Show chat times" is ticked in the
                 "View" menu; then every line of the log, the earlier one too, starts with the
                 time it came, "[HH:MM] "; the choice is in quorv.cfg, and the program started
                 again with that file shows times from its first line.

Exit 0 passed, 1 failed, 77 skipped (no display stack here).
"""

import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realprogram as rp  # noqa: E402
from realprogram import desktop  # noqa: E402

NICKNAME = "keysplayer"
CONFIG = rp.lobby_config(NICKNAME)
HERE = os.path.dirname(os.path.abspath(__file__))


def signed_in_main(session):
    main = rp.active_main_window(session)
    main.button("Connect").click()
    main.text_area().wait_text(rp.CONNECTED, 15)
    return main


def click_at(x, y, button=1):
    desktop.Atspi.generate_mouse_event(x, y, "b%dc" % button)
    time.sleep(0.05)


def nicknames(users):
    return [row[0] for row in users.rows()]


def buddies(session, options):
    main = signed_in_main(session)
    log = main.text_area()
    users = main.table("Users Online")
    alice = rp.WirePlayer(options.port, "alice")
    dave = rp.WirePlayer(options.port, "dave")
    desktop.wait_for(lambda: {"alice", "dave"} <= set(nicknames(users)), "alice and dave listed",
                     10, lambda: nicknames(users))
    rp.check(nicknames(users)[0] != "dave", "dave comes first before he is a buddy: %s"
             % nicknames(users))

    row = nicknames(users).index("dave")
    cell = desktop.Node(session, users._table().get_accessible_at(row, 0))
    x, y, width, height = cell.extents()
    # The menu pops up under the pointer; a popup of a list is not on the accessibility bus,
    # so its one entry is taken with the keyboard, as a player may.
    click_at(x + width // 2, y + height // 2, 3)
    time.sleep(0.5)
    session.key("Down")
    session.key("Return")
    desktop.wait_for(lambda: nicknames(users)[0] == "dave", "dave first in the users list", 5,
                     lambda: nicknames(users))
    with open(os.path.join(options.folder, "quorv.cfg")) as f:
        saved = f.read()
    rp.check(re.search(r"^\[Quorvane\]$", saved, re.M) and
             re.search(r"^Buddies\s*=\s*dave$", saved, re.M),
             "the buddy is not in quorv.cfg: %r" % saved)

    rp.check(" is online." not in log.text, "an online line before anyone signed in: %r"
             % log.text[-400:])
    dave.close()
    desktop.wait_for(lambda: "dave" not in nicknames(users), "dave to leave the list", 10,
                     lambda: nicknames(users))
    alice.close()
    rp.WirePlayer(options.port, "alice")
    rp.WirePlayer(options.port, "dave")
    log.wait_text("dave is online.", 10)
    desktop.wait_for(lambda: "alice" in nicknames(users), "alice back in the list", 10,
                     lambda: nicknames(users))
    rp.check("alice is online." not in log.text, "alice is announced: %r" % log.text[-400:])


def notifications(session, options):
    record = os.path.join(options.folder, "notes.jsonl")
    service = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "fake_notifications.py"),
                                record], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        ready = service.stdout.readline().decode().strip()
        rp.check(ready == "ready", "the fake notification service did not start: %r" % ready)

        def notes():
            if not os.path.exists(record):
                return []
            with open(record) as f:
                return [json.loads(line) for line in f if line.strip()]

        main = signed_in_main(session)
        log = main.text_area()
        dave = rp.WirePlayer(options.port, "dave")
        dave.send("Globalchat~dave~hello %s, you are looking" % NICKNAME)
        log.wait_text("you are looking", 10)
        time.sleep(1.5)
        rp.check(notes() == [], "told while the window is active: %s" % notes())

        session.iconify(rp.MAIN_TITLE)
        desktop.wait_for(lambda: "active" not in main.states, "the main window to go inactive",
                         10, lambda: "states %s" % sorted(main.states))
        dave.send("Globalchat~dave~%s, are you there? <b>" % NICKNAME)
        told = desktop.wait_for(lambda: notes() or None, "a note on the desktop", 10)
        rp.check(len(told) == 1 and told[0]["application"] == "Quorvane" and
                 told[0]["body"] == "dave: %s, are you there? &lt;b&gt;" % NICKNAME,
                 "the notes: %s" % told)
    finally:
        service.terminate()
        service.wait(5)


class RoomHost:
    """A room's listener that writes down the lines a member sends it."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.lines = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        connection, _ = self.server.accept()
        data = b""
        while True:
            chunk = connection.recv(4096)
            if not chunk:
                return
            data += chunk
            *complete, data = data.split(b"\n")
            self.lines.extend(line.decode().rstrip("\r") for line in complete)


def room_link(session, options):
    host = RoomHost()
    main = signed_in_main(session)
    log = main.text_area()
    link = "quorvex://127.0.0.1:%d" % host.port
    dave = rp.WirePlayer(options.port, "dave")
    dave.send("Globalchat~dave~come over: %s tonight" % link)
    text = log.wait_text(link, 10)
    rp.check(host.lines == [], "the room was reached before the click: %s" % host.lines)

    # Qt places every character of a plain-text log on its first line for the accessibility
    # bus; the column is right, so the link's own line is counted down from there.
    offset = text.rindex(link) + 4
    interface = log.acc.get_text_iface()
    box = interface.get_character_extents(offset, desktop.Atspi.CoordType.SCREEN)
    first = interface.get_character_extents(0, desktop.Atspi.CoordType.SCREEN)
    line = text[:offset].count("\n")
    rp.check(first.y + (line + 1) * box.height < log.extents()[1] + log.extents()[3],
             "the link's line is not in sight: line %d" % line)
    click_at(box.x + max(box.width, 1) // 2, first.y + line * box.height + box.height // 2)
    desktop.wait_for(lambda: any(line.startswith("AddUserToList~%s~" % NICKNAME)
                                 for line in host.lines),
                     "the room window to introduce itself to the linked room", 15,
                     lambda: host.lines)


def introduced(host):
    return any(line.startswith("AddUserToList~%s~" % NICKNAME) for line in host.lines)


def second_copy(session, options):
    host = RoomHost()
    main = signed_in_main(session)
    # Qt tells the accessibility bus nothing of minimising; the X window is unmapped.
    window = session.x_window(rp.MAIN_TITLE)
    session.iconify(rp.MAIN_TITLE)
    desktop.wait_for(lambda: not session.x11.viewable(window), "the main window to be minimised",
                     10)

    again = session.start_again(["-url", "quorvex://127.0.0.1:%d" % host.port])
    try:
        status = again.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("the second start still runs after 10 s: %s"
                             % session.log_tail("program-again"))
    rp.check(status == 0, "the second start ended with status %s: %s"
             % (status, session.log_tail("program-again")))
    desktop.wait_for(lambda: introduced(host), "the running copy to join the linked room", 15,
                     lambda: "%s %r" % (host.lines, main.text_area().text[-600:]))
    desktop.wait_for(lambda: session.x11.viewable(window), "the main window back from the task "
                     "bar", 10)
    desktop.wait_for(lambda: [w.name for w in session.windows() if "active" in w.states] or None,
                     "a window of the running copy to be active", 10,
                     lambda: [(w.name, sorted(w.states)) for w in session.windows()])
    rp.check(main.text_area().text.count(rp.CONNECTED) == 1,
             "the running copy signed in again: %r" % main.text_area().text[-400:])


TIME_PREFIX = re.compile(r"^\[(\d\d:\d\d)\] ")


def minutes_between(start, end):
    """Every "HH:MM" of the local clock from start to end (seconds since the epoch): what a line
    that came between the two may show."""
    first = int(start) // 60 * 60
    return {time.strftime("%H:%M", time.localtime(t)) for t in range(first, int(end) + 60, 60)}


def log_line(log, text):
    """The one line of the log that holds text."""
    lines = [line for line in log.text.split("\n") if text in line]
    rp.check(len(lines) == 1, "not one line with %r: %r" % (text, log.text[-600:]))
    return lines[0]


def check_timed(line, text, came):
    shown = TIME_PREFIX.match(line)
    rp.check(shown and line[shown.end():] == text and shown.group(1) in came,
             "%r is not %r after a time of %s" % (line, text, sorted(came)))


def chat_times(session, options):
    began = time.time()
    main = signed_in_main(session)
    log = main.text_area()
    dave = rp.WirePlayer(options.port, "dave")
    first_sent = time.time()
    dave.send("Globalchat~dave~before the times")
    log.wait_text("before the times", 10)
    first_came = minutes_between(first_sent, time.time())
    rp.check(log_line(log, "before the times") == "dave: before the times",
             "a time before it was asked for: %r" % log.text[-400:])

    session.menu("View", "Show chat times")
    # The log is shown anew: the earlier line gets the time it came, not the time of the tick.
    desktop.wait_for(lambda: any(TIME_PREFIX.match(line) and "before the times" in line
                                 for line in log.text.split("\n")),
                     "the earlier line to show its time", 10, lambda: log.text[-400:])
    check_timed(log_line(log, "before the times"), "dave: before the times", first_came)
    check_timed(log_line(log, rp.CONNECTED), rp.CONNECTED, minutes_between(began, first_sent))
    second_sent = time.time()
    dave.send("Globalchat~dave~after the tick")
    log.wait_text("after the tick", 10)
    check_timed(log_line(log, "after the tick"), "dave: after the tick",
                minutes_between(second_sent, time.time()))

    with open(os.path.join(options.folder, "quorv.cfg")) as f:
        saved = f.read()
    rp.check(re.search(r"^\[Quorvane\]$", saved, re.M) and
             re.search(r"^Chat Times\s*=\s*1$", saved, re.M),
             "the choice is not in quorv.cfg: %r" % saved)

    dave.close()
    session.restart()
    started = time.time()
    main = signed_in_main(session)
    log = main.text_area()
    rp.WirePlayer(options.port, "erin").send("Globalchat~erin~after the restart")
    log.wait_text("after the restart", 10)
    came = minutes_between(started, time.time())
    check_timed(log_line(log, rp.CONNECTED), rp.CONNECTED, came)
    check_timed(log_line(log, "after the restart"), "erin: after the restart", came)
    rp.check(all(TIME_PREFIX.match(line) for line in log.text.split("\n") if line),
             "a line without its time after the restart: %r" % log.text[-600:])
    rp.check(not any(re.fullmatch(r"\[\d\d:\d\d\] ", line) for line in log.text.split("\n")),
             "a time on a blank line: %r" % log.text[:200])


CASES = {"buddies": buddies, "notifications": notifications, "room-link": room_link,
         "second-copy": second_copy, "chat-times": chat_times}


def main():
    case = rp.chosen_case(CASES)
    options = rp.program_and_master(__doc__)

    def run():
        options.folder, program = rp.program_folder(options.program, CONFIG)
        options.port = rp.start_loopback_master(options.master, options.folder)
        session = rp.start(program, ["--master", "127.0.0.1:%d" % options.port])
        try:
            CASES[case](session, options)
        finally:
            session.stop()

    rp.report(case, run)


if __name__ == "__main__":
    main()
