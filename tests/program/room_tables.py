#!/usr/bin/python3
"""The room tables and the lobby log as a player sees them, in the real program: a host signed in
to a real master server creates an hDuke room, a member with a long nickname joins it over the
room wire (this script speaks the member's side), and the real windows are read.

    room_tables.py --program build/quorvane --master build/quorvane-master
                   --fake-game build/tests/quorvane_fake_game
                   [--master-address 127.0.0.1] [--master-port 4445]

Checked: the lobby log's scroll bar, with nothing to scroll, is drawn as its bare track (no handle
filling it, one solid block); at the room window's designed size neither of its tables shows a
horizontal scroll bar; and the pointer resting on the member's cut nickname
shows the whole nickname in a tip.

Like host_launch.py, the script runs in a network namespace of its own (the program reaches the
master server only at its compiled-in address, and a room listens on fixed ports). Exit 0
passed, 1 failed, 77 skipped (no display stack, or no network namespace can be made here).
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_launch as hl  # noqa: E402
import realprogram as rp  # noqa: E402
from realprogram import desktop  # noqa: E402

ROOM_PORT = 8501
# Far wider than the 120 pixels of "Nicknames": the cell shows it cut.
MEMBER_NICKNAME = "AVeryLongMemberNicknameThatNeverFitsItsColumn"


def colours(session, node):
    """{colour: pixels} of what the screen shows inside node's box."""
    x, y, width, height = node.extents()
    rp.check(width > 0 and height > 0, "%r has no size on the screen" % node)
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "shot.png")
        session.screenshot(shot)
        found = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                                "+repage", "-format", "%c", "histogram:info:-"],
                               check=True, capture_output=True, text=True, timeout=30)
    counts = {}
    for line in found.stdout.splitlines():
        # "    2310: (3,18,3) #031203 srgb(3,18,3)"
        if ":" in line and "#" in line:
            counts[line.split("#", 1)[1].split()[0]] = int(line.split(":", 1)[0])
    return counts


def columns_fit(table):
    """Whether every column of table lies inside the table's box: a column reaching past it
    is what a horizontal scroll bar would be shown for. (The accessibility bus lists a table's
    cells, not its scroll bars.) Returns None when they fit, else what sticks out."""
    x, _, width, _ = table.extents()
    interface = table._table()
    out = []
    for column in range(interface.get_n_columns()):
        header = interface.get_column_header(column)
        if header is None or header.get_component_iface() is None:
            continue  # a hidden column
        node = desktop.Node(table.session, header)
        left, _, size, _ = node.extents()
        if size > 0 and left + size > x + width:
            out.append("%r ends at %d" % (node.name, left + size))
    return None if not out else "%s; the list ends at %d" % (", ".join(out), x + width)


def lobby_log_bar(session, main, master_port):
    """The lobby log's scroll bar with nothing to scroll looks like the bar's track once there
    is something to scroll: no handle fills it."""
    bar = main.text_area().find("scroll bar", what="the lobby log's scroll bar (always shown)")
    idle = colours(session, bar)

    main.button("Connect").click()
    main.table("Users Online").wait_row_with(hl.NICKNAME, timeout=20)
    # A second player who says a few long lines in the global chat: the log then has something
    # to scroll.
    chatter = rp.WirePlayer(master_port, "chatter")
    try:
        main.table("Users Online").wait_row_with("chatter", timeout=20)
        # A few dozen wrapped rows, in lines short enough that the log lays each out whole.
        for _ in range(5):  # the master's chat burst
            chatter.send("Globalchat~chatter~" + " ".join(["scroll"] * 140))
        main.text_area().wait_text("scroll scroll scroll", 10)
        seen = []

        def with_handle():
            # The log lays its lines out as they come on screen, so the handle shrinks for a
            # moment after the lines arrive: the bar is read once it holds still.
            now = colours(session, bar)
            seen.append(now)
            return now if len(now) >= 2 and seen[-3:] == [now] * 3 else None
        scrolling = desktop.wait_for(with_handle, "the lobby log's scroll bar to show a handle",
                                     10, lambda: colours(session, bar))
    finally:
        chatter.close()
    # Most of the bar is track now: the handle is short, with a long log to scroll.
    track = max(scrolling, key=scrolling.get)
    rp.check(list(idle) == [track],
             "with nothing to scroll the lobby log's scroll bar shows %s, not its track's %s "
             "alone (scrolling, it shows %s)" % (idle, track, scrolling))


class Member:
    """The member's side of the room wire, as a joining program speaks it."""

    def __init__(self, nickname):
        self.sock = socket.create_connection(("127.0.0.1", ROOM_PORT), timeout=10)
        self.send("ClientRequestsRemotePort")
        self.send("AddUserToList~%s~Linux 64 bit ~127.0.0.1~23513" % nickname)

    def send(self, line):
        self.sock.sendall(line.encode("ascii") + b"\r\n")

    def close(self):
        self.sock.close()


def host_room(session):
    session.menu("Action", "Create a room", "Duke Nukem 3D", "hDuke")
    create = session.window(hl.CREATE_TITLE)
    create.field("Room name").set_text(hl.ROOM_NAME)
    create.combo(2).choose(hl.MAP)
    create.button("Create room").click()
    session.wait_window_gone(hl.CREATE_TITLE)
    return session.window(hl.ROOM_NAME)


def hover(node):
    x, y, width, height = node.extents()
    desktop.Atspi.generate_mouse_event(x + width // 2, y + height // 2, "abs")


def tip_text(session):
    """The text of the tip showing now, or None."""
    for window in session.windows():
        if window.role in ("tool tip", "tooltip"):
            return window.text or window.name
    return None


def check_tables(session, room):
    members = room.table("Nicknames")
    settings = room.find(desktop._TABLE_ROLES, "Room settings")
    row = members.wait_row_with(MEMBER_NICKNAME, timeout=15)
    column = members.headers().index("Nicknames")
    row_index = members.rows().index(row)

    for name, table in (("Members", members), ("Room settings", settings)):
        out = columns_fit(table)
        rp.check(out is None, "at the room window's designed size the %r list needs a "
                 "horizontal scroll bar: %s" % (name, out))

    cell = desktop.Node(session, members._table().get_accessible_at(row_index, column))
    # Off the cell first, so the tip comes from resting on it.
    desktop.Atspi.generate_mouse_event(0, 0, "abs")
    time.sleep(0.3)
    hover(cell)
    text = desktop.wait_for(lambda: tip_text(session), "a tip over the cut nickname", 5,
                            lambda: "windows %s" % [(w.role, w.name)
                                                    for w in session.windows()])
    rp.check(text == MEMBER_NICKNAME, "the tip over the cut nickname reads %r" % text)


def main():
    hl.enter_network_namespace()
    options = hl.arguments()
    try:
        folder, program = rp.program_folder(options.program)
        hl.start_master(options, folder)
        game = hl.Game(folder, options.fake_game)
        with open(os.path.join(folder, "quorv.cfg"), "wb") as f:
            f.write(hl.configuration(folder, game))
        session = rp.start(program, env=game.env())
        member = None
        try:
            main_window = session.window(hl.MAIN_TITLE, role="frame")
            lobby_log_bar(session, main_window, options.master_port)
            room = host_room(session)
            member = Member(MEMBER_NICKNAME)
            check_tables(session, room)
        finally:
            if member is not None:
                member.close()
            session.stop()
    except AssertionError as error:  # desktop.Failure too
        print("FAILED: %s" % error, flush=True)
        sys.exit(1)
    print("PASSED: room-tables", flush=True)


if __name__ == "__main__":
    main()
