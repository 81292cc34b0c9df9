#!/usr/bin/python3
"""The real program under a window manager: the first start (focus in the main window, typed
text in the chat entry, the window centred), "Quit" leaving the configuration file alone, and
the close box saving the window's client size.

    first_start_and_quit.py CASE --program build/quorvane [--screenshot shot.png]

CASE is one of: first-start, quit-keeps-file, close-saves-size. Exit 0 passed, 1 failed,
77 skipped (no display stack here).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realprogram as rp  # noqa: E402
from realprogram import desktop  # noqa: E402

MAIN_TITLE = rp.MAIN_TITLE
NETWORKING_TITLE = "Multiplayer and networking"
SAVED_SIZE = b"[Window Size]\nMain height=600\nMain width=900\n"
# A first start as designed, but with the UPnP box unticked: ticked, the real program would look
# for a router on this machine's real network. Every value start-up reads defaults to what a
# first start shows.
FIRST_START = b"[UPnP]\nUPnP Checkbox=0\n"


def text_fields(window, showing):
    return window.find_all(("text", "entry", "password text"), showing=showing,
                           pred=lambda n: "multi-line" not in n.states)


def first_start(options):
    folder, program = rp.program_folder(options.program, FIRST_START)
    session = rp.start(program)
    try:
        main = rp.active_main_window(session)
        rp.check(session.window_titles() == [MAIN_TITLE],
                 "only the main window shows at start: %s" % session.window_titles())

        # Centred at the size it opens with, never below the minimum.
        x, y, width, height = main.extents()
        screen_width, screen_height = session.screen_size
        rp.check(width >= 771 and height >= 516, "opening size %dx%d" % (width, height))
        # The frame (title bar, borders) is added around the centred client area.
        rp.check(abs(x + width / 2 - screen_width / 2) <= 12 and
                 abs(y + height / 2 - screen_height / 2) <= 30,
                 "window at %d,%d size %dx%d is not centred" % (x, y, width, height))

        # Type into the chat entry with the keyboard focus placed only inside the program.
        nickname = main.field("Nickname:")
        chat = text_fields(main, showing=True)[-1]  # the last field, below the lists
        chat.focus()  # within the program only: its window keeps what the manager gave it
        session.type_string("abc")
        chat.wait_text("abc", 5)
        rp.check(chat.text == "abc", "chat entry holds %r" % chat.text)
        rp.check(nickname.text == "Build-game player", "main nickname %r" % nickname.text)
        # The networking window's widgets are made when it is first shown; any made already
        # must not have taken the typing.
        for networking in (w for w in session.windows(showing=False)
                           if w.title == NETWORKING_TITLE):
            stray = [f.text for f in text_fields(networking, showing=False) if "abc" in f.text]
            rp.check(not stray, "typed text reached the hidden networking window: %s" % stray)
        if options.screenshot:
            session.screenshot(options.screenshot)

        # The networking window as the player opens it: its captions and the login note.
        session.menu("Settings", "Multiplayer and Networking")
        networking = session.window(NETWORKING_TITLE)
        # The title bar shows the window's own caption and nothing after it.
        session.x_window(NETWORKING_TITLE)
        captions = [f.name for f in text_fields(networking, showing=False)]
        rp.check(captions == ["Nickname:", "In-game nickname*:", "Game port number UDP:",
                              "Game Room creation port number TCP:"],
                 "networking field captions %s" % captions)
        rp.check(networking.field("Nickname:").text == "Build-game player",
                 "networking nickname %r" % networking.field("Nickname:").text)
        stray = [f.text for f in text_fields(networking, showing=False) if "abc" in f.text]
        rp.check(not stray, "typed text reached the networking window: %s" % stray)
        networking.label("Nickname has to be more than 2 characters long or you won't be "
                         "able to login.")
    finally:
        session.stop()


def resize(session, main, width, height):
    """Resizes the main window as a drag of its frame would (a request the window manager
    grants), and waits until the program has the new size."""
    session.resize(MAIN_TITLE, width, height)
    desktop.wait_for(lambda: main.extents()[2:] == (width, height),
                     "the main window to be %dx%d" % (width, height), 10,
                     lambda: "extents %s" % (main.extents(),))


def quit_keeps_file(options):
    folder, program = rp.program_folder(options.program, SAVED_SIZE)
    config = os.path.join(folder, "quorv.cfg")
    session = rp.start(program)
    try:
        main = rp.active_main_window(session)
        # The saved size is the client area's.
        rp.check(main.extents()[2:] == (900, 600), "opened at %s" % (main.extents(),))
        before = open(config, "rb").read()  # after the start-up pass has saved its values
        resize(session, main, 1000, 700)
        session.menu("Action", "Quit")
        status = session.wait_exit()
        rp.check(status == 0, "exit status %s" % status)
        after = open(config, "rb").read()
        rp.check(after == before, "Quit changed the file:\n%r\n->\n%r" % (before, after))
    finally:
        session.stop()


def close_saves_size(options):
    folder, program = rp.program_folder(options.program, SAVED_SIZE)
    session = rp.start(program)
    try:
        main = rp.active_main_window(session)
        resize(session, main, 1000, 700)
        session.close_box(MAIN_TITLE)
        status = session.wait_exit()
        rp.check(status == 0, "exit status %s" % status)
        text = open(os.path.join(folder, "quorv.cfg"), "rb").read()
        rp.check(text.startswith(b"[Window Size]\nMain height=700\nMain width=1000\n"),
                 "saved %r" % text)
    finally:
        session.stop()


CASES = {"first-start": first_start, "quit-keeps-file": quit_keeps_file,
         "close-saves-size": close_saves_size}


def main():
    case = rp.chosen_case(CASES)
    options = rp.arguments(__doc__)
    rp.report(case, lambda: CASES[case](options))


if __name__ == "__main__":
    main()
