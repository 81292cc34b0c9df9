"""Shared steps of the tests that start the real program with its windows: a display with a
window manager (Xvfb and openbox), the accessibility bus, and a private copy of the program
in a folder of its own, since it keeps quorv.cfg beside its executable.

Run with the system python (/usr/bin/python3), which has the AT-SPI bindings.
"""

import argparse
import atexit
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

# CTest treats this exit status as a skip.
SKIP = 77


def skip(reason):
    """Ends the test as skipped, unless it runs in CI, where the display stack and network
    namespaces must work."""
    if os.environ.get("CI"):
        print("FAILED: %s (CI must run this test)" % reason, flush=True)
        sys.exit(1)
    print("SKIPPED: %s" % reason, flush=True)
    sys.exit(SKIP)


def arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built quorvane executable")
    parser.add_argument("--a11y", required=True, help="the folder of the qa11y driver")
    parser.add_argument("--screenshot", help="also save a screenshot of the first start here")
    return parser.parse_args()


def load_driver(folder):
    """Imports qa11y, or skips when the display stack it needs is not installed."""
    for tool in ("Xvfb", "openbox", "dbus-daemon"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/install-deps --test installs it)" % tool)
    if not os.path.isfile(os.path.join(folder, "qa11y.py")):
        skip("the accessibility driver is not at %s" % folder)
    sys.path.insert(0, folder)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError) as error:
        skip("the AT-SPI bindings are missing (%s)" % error)
    import qa11y
    return qa11y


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


def start(qa11y, program, args=(), home=None, env=None):
    """Starts the program under Xvfb with openbox running before it maps its first window, with
    home (default: a "home" folder beside the program) as its home folder and env added to its
    environment. Skips only when the display stack itself cannot start."""

    class WindowManagedSession(qa11y.Session):
        def _spawn(self, name, argv, **kw):
            if name == "program":
                self._start_window_manager(kw.get("env") or self.env)
            return super()._spawn(name, argv, **kw)

        def _start_window_manager(self, env):
            wm_env = dict(env)
            wm_env["HOME"] = self.workdir  # openbox keeps its session files there
            super()._spawn("openbox", ["openbox", "--sm-disable"], env=wm_env)
            qa11y.wait_for(lambda: self.x11._prop(self.x11.root, "_NET_SUPPORTING_WM_CHECK"),
                           "openbox to manage the display", 15,
                           lambda: self.log_tail("openbox"))

        def stop(self):
            super().stop()
            wm = self.procs.get("openbox")
            if wm is not None and wm.poll() is None:
                wm.terminate()
                try:
                    wm.wait(5)
                except subprocess.TimeoutExpired:
                    wm.kill()
                    wm.wait(5)

    session = WindowManagedSession(program, args=args)
    # The program registers its URL scheme in the user's folders: keep that in the test's own.
    if home is None:
        home = os.path.join(os.path.dirname(program), "home")
    session.extra_env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                             XDG_CONFIG_HOME=os.path.join(home, "config"))
    session.extra_env.update(env or {})
    if os.environ.get("ASAN_OPTIONS"):
        # libxkbcommon-x11 strndup()s X replies that hold no NUL within the copied length; the
        # strict string checks would call that an overflow and stop a sanitized program at once.
        session.extra_env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + \
            ":strict_string_checks=0"
    try:
        session.start()
    except qa11y.QA11yError as error:
        message = str(error)
        display_stack = ("Xvfb did not start", "X display", "dbus-daemon gave no address",
                         "AT-SPI registry", "openbox to manage the display")
        if any(part in message for part in display_stack):
            skip("the display stack did not start: %s" % message.splitlines()[0])
        raise
    return session


def wait_exit(session, timeout=10):
    """Waits for the program to end by itself; returns its exit status."""
    proc = session.procs["program"]
    deadline = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if proc.poll() is None:
        raise AssertionError("the program did not end within %d s" % timeout)
    return proc.returncode


def client_window(x11, pid, title):
    """The X window of the program's top-level window titled title. Under a window manager it
    sits inside the manager's frame, so the whole tree is searched. A showing window wins over
    hidden ones of the same title (a hidden window without a title carries the program's)."""
    found = []
    pending = [x11.root]
    while pending:
        window = pending.pop()
        pids = x11._prop(window, "_NET_WM_PID")
        name = x11._prop(window, "_NET_WM_NAME") or b""
        if pids and pids[0] == pid and name.decode("utf-8", "replace") == title:
            found.append(window)
        pending.extend(x11._children(window))
    if not found:
        raise AssertionError("no X window %r of pid %d" % (title, pid))
    return next((window for window in found if _viewable(x11, window)), found[0])


def _viewable(x11, window):
    attributes = sys.modules[type(x11).__module__]._XWindowAttributes()
    x11.x.XGetWindowAttributes(x11.dpy, window, ctypes.byref(attributes))
    return attributes.map_state == 2  # IsViewable


def activate(qa11y, x11, window):
    """Asks the window manager to make window active, as a click on it in a task bar would
    (_NET_ACTIVE_WINDOW from a pager, which openbox always honours)."""
    event = qa11y._XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.atom("_NET_ACTIVE_WINDOW")
    event.xclient.format = 32
    event.xclient.data[0] = 2  # the request comes from a pager
    event.xclient.data[1] = 0  # CurrentTime
    substructure = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
    x11.x.XSendEvent(x11.dpy, x11.root, 0, substructure, ctypes.byref(event))
    x11.x.XFlush(x11.dpy)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
