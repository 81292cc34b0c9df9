"""Shared steps of the tests that start the real program with its windows: a private copy of
the program in a folder of its own (it keeps quorv.cfg beside its executable), and its start on
the project's display stack with the accessibility driver, tests/support/a11y/desktop.py.

Run with the system python (/usr/bin/python3), which has the AT-SPI bindings.
"""

import argparse
import atexit
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support", "a11y"))
import desktop  # noqa: E402


MAIN_TITLE = "Quorvane Alpha Version 3836"
CONNECTED = "You are now connected to the Quorvane main server!"


def lobby_config(nickname):
    """A quorv.cfg with the player's nickname and UPnP unticked: ticked, the program would look
    for a router on this machine's real network."""
    return ("[UPnP]\nUPnP Checkbox=0\n[Nicknames]\nLauncher Nickname=%s\n" % nickname).encode()


def active_main_window(session):
    """The main window once the window manager has made it active by itself: nothing here
    forces the focus, so a window of ours that kept it would show as a failure."""
    main = session.window(MAIN_TITLE, role="frame")
    desktop.wait_for(lambda: "active" in main.states, "the main window to become active", 15,
                     lambda: "states %s; windows %s" % (sorted(main.states),
                                                        session.window_titles()))
    return main


class WirePlayer:
    """Another player's lobby, signed in to the master server on loopback port as nickname; what
    the master sends is read and dropped so that it never holds the server up."""

    def __init__(self, port, nickname):
        self.sock = socket.create_connection(("127.0.0.1", port), 5)
        self.send("ClientVersionCheck~Quorvex 3836")
        self.send("AddNickName~%s~%s-pc" % (nickname, nickname))
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass

    def send(self, line):
        self.sock.sendall((line + "\r\n").encode())

    def close(self):
        self.sock.shutdown(socket.SHUT_RDWR)
        self.sock.close()


def arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built quorvane executable")
    parser.add_argument("--screenshot", help="also save a screenshot of the first start here")
    return parser.parse_args()


def program_folder(program, config=None):
    """A fresh folder holding a copy of the program and, if given, a quorv.cfg of that text;
    removed when the test ends."""
    folder = tempfile.mkdtemp(prefix="quorvane-program-")
    atexit.register(shutil.rmtree, folder, True)
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    if config is not None:
        with open(os.path.join(folder, "quorv.cfg"), "wb") as f:
            f.write(config)
    return folder, copy


def start(program, args=(), home=None, env=None):
    """Starts the program under Xvfb with openbox (desktop.start), with home (default: a "home"
    folder beside the program) as its home folder and env added to its environment. Skips only
    when the display stack itself is missing or cannot start."""
    # The program registers its URL scheme in the user's folders: keep that in the test's own.
    if home is None:
        home = os.path.join(os.path.dirname(program), "home")
    program_env = dict(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
    program_env.update(env or {})
    if os.environ.get("ASAN_OPTIONS"):
        # libxkbcommon-x11 strndup()s X replies that hold no NUL within the copied length; the
        # strict string checks would call that an overflow and stop a sanitized program at once.
        program_env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":strict_string_checks=0"
    return desktop.start(program, args, program_env)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run_master(executable, folder, arguments):
    """Starts a real quorvane-master with arguments, its output in folder/master.log, ended when
    the test ends. Returns the process and a function that reads what it has logged so far."""
    log_path = os.path.join(folder, "master.log")
    with open(log_path, "wb") as log:
        master = subprocess.Popen([executable] + arguments, cwd=folder,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def stop():
        if master.poll() is None:
            master.terminate()
            try:
                master.wait(5)
            except subprocess.TimeoutExpired:
                master.kill()
                master.wait(5)

    atexit.register(stop)

    def output():
        with open(log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    return master, output


def program_and_master(description):
    """The options of a test that signs the program in to a real master server: --program and
    --master, both made absolute."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built quorvane executable")
    parser.add_argument("--master", required=True, help="the built quorvane-master")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.master = os.path.abspath(options.master)
    return options


def start_loopback_master(executable, folder):
    """A real master server on a free loopback port, run in folder; returns its port."""
    master, output = run_master(
        executable, folder, ["--listen", "127.0.0.1", "--port", "0", "--control", "off"])

    def port():
        if master.poll() is not None:
            raise desktop.Failure("the master server ended with status %s: %r"
                                  % (master.returncode, output()))
        found = re.search(r"listening on port (\d+)", output())
        return int(found.group(1)) if found else None
    return desktop.wait_for(port, "the master server to listen", 10, output)


def report(case, body):
    """Runs one case's body and says how it went: exit 1 on a failed check."""
    try:
        body()
    except AssertionError as error:  # desktop.Failure too
        print("FAILED: %s" % error, flush=True)
        sys.exit(1)
    print("PASSED: %s" % case, flush=True)


def chosen_case(cases):
    """The case named first on the command line (taken off it), or exit naming the cases."""
    case = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None
    if case not in cases:
        sys.exit("give a case: %s" % ", ".join(cases))
    return case
