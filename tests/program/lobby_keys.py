#!/usr/bin/python3
"""The lobby as a player meets it with the keyboard and the menus, in the real program.

    lobby_keys.py CASE --program build/quorvane --master build/quorvane-master

CASE is one of:
  focus-after-connect
                 against a real master server on loopback: Tab from "Send" comes round to
                 "Connect" (the read-only "Clients Connected" box is passed over), Space signs
                 in, and once the log says so the chat entry has the focus; a line sent with
                 Return leaves the entry focused, and what is typed at once after it lands
                 there during the chat pause. "Clients Connected" never has the focus.
  disabled-controls
                 offline: "Single Player" and "Create a room" > "Shadow Warrior" are disabled
                 entries, and "Get Rooms List" says that the lobby is not connected.
  room-filters   against a real master server listing rooms of three scripted hosts: each
                 filter of the "View" menu hides its rooms and shows them again when taken off.

Exit 0 passed, 1 failed, 77 skipped (no display stack here).
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realprogram as rp  # noqa: E402
from realprogram import desktop  # noqa: E402

NICKNAME = "keysplayer"
CONFIG = rp.lobby_config(NICKNAME)
NOT_CONNECTED = "You are not connected to the server!"
CHAT_PAUSE = 2.0  # seconds Send stays locked after a line
TAB = 0xff09  # the keysym; the driver names only the keys its own helpers need


def tab(session):
    desktop.Atspi.generate_keyboard_event(TAB, None, desktop.Atspi.KeySynthType.SYM)
    time.sleep(0.02)


def wait_focused(node, what, timeout=5):
    desktop.wait_for(lambda: "focused" in node.states, "%s to have the focus" % what, timeout,
                     lambda: "states %s" % sorted(node.states))


def focus_after_connect(session, options):
    main = rp.active_main_window(session)
    nickname = main.field("Nickname")
    clients = main.field("Clients Connected")
    connect = main.button("Connect")
    send = main.button("Send")
    chat = main.field("Chat")
    log = main.text_area()

    def clients_unfocused(when):
        rp.check("focused" not in clients.states,
                 "\"Clients Connected\" has the focus %s: %s" % (when, sorted(clients.states)))

    rp.check(nickname.text == NICKNAME, "the nickname reads %r" % nickname.text)
    # The nickname here is locked, so the keyboard comes round to the top row from "Send":
    # Tab wraps past the read-only count straight to "Connect".
    send.focus()
    tab(session)
    wait_focused(connect, "\"Connect\" after Tab from \"Send\"")
    clients_unfocused("after Tab from \"Send\"")

    session.type_string(" ")
    log.wait_text(rp.CONNECTED, 15)
    wait_focused(chat, "the chat entry once connected")
    clients_unfocused("once connected")
    rp.check("focused" not in connect.states, "\"Connect\" kept the focus")

    session.type_string("hello keys")
    chat.wait_text("hello keys", 5, whole=True)
    session.key("Return")
    sent_at = time.monotonic()
    session.type_string("more")
    chat.wait_text("more", 5, whole=True)
    # Still inside the pause: Send is locked, yet the entry took the keys.
    rp.check(not send.enabled, "\"Send\" is not locked after the line: %s" % sorted(send.states))
    rp.check("focused" in chat.states, "the chat entry lost the focus in the chat pause: %s"
             % sorted(chat.states))
    clients_unfocused("in the chat pause")
    rp.check(time.monotonic() - sent_at < CHAT_PAUSE,
             "the checks came after the chat pause; nothing was seen during it")
    log.wait_text("hello keys", 5)  # the master relayed the line: Return did send it

    desktop.wait_for(lambda: send.enabled, "\"Send\" after the chat pause", 5,
                     lambda: "states %s" % sorted(send.states))
    rp.check("focused" in chat.states and chat.text == "more",
             "after the pause the chat entry is %s holding %r" % (sorted(chat.states), chat.text))
    clients_unfocused("after the chat pause")


def menu_entry(main, *path):
    """An entry of the menu bar by its path, read from the tree without opening anything."""
    level = main.find("menu bar")
    for step in path:
        entries = [child for child in level.children() if child.role in ("menu item", "menu")]
        for popup in (child for child in level.children() if child.role == "popup menu"):
            entries.extend(c for c in popup.children() if c.role in ("menu item", "menu"))
        found = [entry for entry in entries if entry.name == step]
        rp.check(found, "no menu entry %r of %s; there are %s"
                 % (step, path, [entry.name for entry in entries]))
        level = found[0]
    return level


def disabled_controls(session, options):
    main = rp.active_main_window(session)

    # A player's press: the driver opens "Action" and finds the entry, but it stays disabled.
    try:
        session.menu("Action", "Single Player", timeout=3)
    except desktop.Failure as failure:
        rp.check("'Single Player' of ('Action', 'Single Player') to be enabled" in str(failure),
                 "\"Single Player\" was not found disabled: %s" % failure)
    else:
        raise AssertionError("\"Single Player\" could be chosen")
    session.key("Escape")

    # Offline the whole "Create a room" is locked; its entries keep their own states, so the
    # one game the program cannot start reads disabled beside one it can.
    shadow = menu_entry(main, "Action", "Create a room", "Shadow Warrior")
    duke = menu_entry(main, "Action", "Create a room", "Duke Nukem 3D")
    rp.check(not shadow.enabled, "\"Shadow Warrior\" is enabled: %s" % sorted(shadow.states))
    rp.check(duke.enabled, "\"Duke Nukem 3D\" reads %s" % sorted(duke.states))

    log = main.text_area()
    rp.check(NOT_CONNECTED not in log.text, "the log says it before the press: %r" % log.text)
    main.button("Get Rooms List").click()
    log.wait_text(NOT_CONNECTED, 5)


# Hosts that sign in and advertise one room each, speaking the designed lines only:
# (nickname, private, room name, game, source port, players, in game).
HOSTS = [
    ("dukehost", "0", "Duke open", "Duke Nukem 3D", "hDuke", "2/8", "No"),
    ("fullhost", "0", "Duke full", "Duke Nukem 3D", "NetDuke32", "4/4", "No"),
    ("bloodhost", "1", "Blood busy", "Blood Game", "NBlood", "2/4", "Yes"),
]


def advertise(port, host):
    nickname, private, name, game, source_port, players, in_game = host
    player = rp.WirePlayer(port, nickname)
    player.send("AdvertiseRoom~%s~%s~8501~%s~%s~%s~%s~E1L1~DM~2~%s~%s"
                % (nickname, private, name, game, source_port, players, in_game,
                   "pw" if private == "1" else ""))
    return player


def room_filters(session, options):
    main = rp.active_main_window(session)
    hosts = [advertise(options.master_port, host) for host in HOSTS]
    try:
        main.button("Connect").click()
        log = main.text_area()
        log.wait_text(rp.CONNECTED, 15)
        rooms = main.table("Room Name")

        def shown():
            column = rooms.headers().index("Room Name")
            return sorted(row[column] for row in rooms.rows())

        everything = sorted(host[2] for host in HOSTS)

        def expect(wanted, after):
            desktop.wait_for(lambda: shown() == sorted(wanted), "rooms %s after %s"
                             % (sorted(wanted), after), 10, lambda: "shown %s" % shown())

        main.button("Get Rooms List").click()
        expect(everything, "the list came")
        cases = [
            (("View", "Hide full rooms"), ["Duke open", "Blood busy"]),
            (("View", "Hide private rooms"), ["Duke open", "Duke full"]),
            (("View", "Hide rooms in game"), ["Duke open", "Duke full"]),
            (("View", "Game", "Blood Game"), ["Blood busy"]),
            (("View", "Game", "Duke Nukem 3D"), ["Duke open", "Duke full"]),
            (("View", "Source port", "NetDuke32"), ["Duke full"]),
        ]
        undo = {("View", "Game"): ("View", "Game", "All games"),
                ("View", "Source port"): ("View", "Source port", "All source ports")}
        for path, wanted in cases:
            session.menu(*path)
            expect(wanted, " > ".join(path))
            session.menu(*undo.get(path[:2], path))
            expect(everything, "taking off " + " > ".join(path))
        # Filters add up, and the log tells how many rooms they leave.
        session.menu("View", "Hide full rooms")
        session.menu("View", "Hide private rooms")
        expect(["Duke open"], "two filters at once")
        log.wait_text("1 of 3 rooms shown.", 5)
    finally:
        for player in hosts:
            player.close()


CASES = {"focus-after-connect": focus_after_connect, "disabled-controls": disabled_controls,
         "room-filters": room_filters}


def main():
    case = rp.chosen_case(CASES)
    options = rp.program_and_master(__doc__)

    def run():
        folder, program = rp.program_folder(options.program, CONFIG)
        args = []
        if case in ("focus-after-connect", "room-filters"):
            options.master_port = rp.start_loopback_master(options.master, folder)
            args = ["--master", "127.0.0.1:%d" % options.master_port]
        session = rp.start(program, args)
        try:
            CASES[case](session, options)
        finally:
            session.stop()

    rp.report(case, run)


if __name__ == "__main__":
    main()
