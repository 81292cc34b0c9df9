"""desktop - the real Quorvane program on a display of its own, seen the way a player sees it.

For the tests that start the real program with its windows (tests/program/*.py and
scripts/check-installed-program). A Session starts a private display stack - Xvfb, the openbox
window manager, a private D-Bus session bus and the accessibility (AT-SPI) bus - then the
program with Qt's accessibility on. The tests read and drive the program's windows through the
accessibility bus (names, roles, states, text, tables, actions) and type through it as key
presses. What the accessibility bus cannot do goes to the X server the way the window manager
or a task bar would ask for it: the close box (WM_DELETE_WINDOW), making a window active
(_NET_ACTIVE_WINDOW), resizing a window, reading window titles.

Run with the system python (/usr/bin/python3), which has the AT-SPI bindings (Debian's
python3-pyatspi: gi's Atspi 2.0). The display stack comes from Debian's xvfb, openbox, dbus and
at-spi2-core (scripts/install-deps --test). Where it is missing or cannot start, start() ends
the test as skipped (exit status 77); in CI (the environment has CI set) that is a failure.

One Session per process: the accessibility library binds to one bus. Every lookup waits, up to
a timeout (10 s unless given), and fails naming what it looked for and what it saw instead.
QUORVANE_KEEP_LOGS=1 keeps the folder with the output of the program and of the display stack.
"""

import atexit
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# CTest treats this exit status as a skip.
SKIP = 77
TIMEOUT = 10.0
# Marks every process of a session's display stack (and what they start) in its environment,
# so that stop() finds them all, those the buses start for themselves too.
MARK = "QUORVANE_DESKTOP_SESSION"

Atspi = None  # gi's Atspi, imported once the private buses exist


class Failure(AssertionError):
    """The program did not show or do, in time, what a test waited for."""


class _StackFailure(Exception):
    """The display stack itself did not start: a skip, not a failure of the program."""


def skip(reason):
    """Ends the test as skipped, unless it runs in CI, where the display stack and network
    namespaces must work."""
    if os.environ.get("CI"):
        print("FAILED: %s (CI must run this test)" % reason, flush=True)
        sys.exit(1)
    print("SKIPPED: %s" % reason, flush=True)
    sys.exit(SKIP)


def wait_for(probe, what, timeout=None, seen=None, poll=0.05):
    """Calls probe() until it gives something other than None or False, and returns that. An
    exception from probe() counts as "not yet" (the tree changes while it is read), except a
    Failure. When time is up, raises Failure with what, seen() (what there was instead) and the
    last exception."""
    timeout = TIMEOUT if timeout is None else timeout
    deadline = time.monotonic() + timeout
    error = None
    while True:
        try:
            value = probe()
            if value is not None and value is not False:
                return value
        except Failure:
            raise
        except Exception as e:
            error = e
        if time.monotonic() >= deadline:
            break
        time.sleep(poll)
    message = "waited %.0f s for %s" % (timeout, what)
    if seen is not None:
        try:
            message += "; saw: %s" % seen()
        except Exception as e:
            message += "; could not tell what there was: %r" % e
    if error is not None:
        message += "; last error: %r" % error
    raise Failure(message)


def _same(wanted, name):
    """A name as the tests give it: the same text, or the same but for a '&' mnemonic and a
    trailing ':' ("Nickname" finds "Nickname:")."""
    if wanted is None:
        return True
    name = name or ""
    def bare(text):
        return text.replace("&", "").strip().rstrip(":").rstrip()
    return name == wanted or bare(name) == bare(wanted)


# ---------------------------------------------------------------------------------------------
# The X server, through libX11, for what only a window manager or a task bar does.

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", _Window), ("message_type", _Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _Attributes(ctypes.Structure):
    # XWindowAttributes, up to map_state, the one field read; the rest is room for the remainder.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", _Window), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("rest", ctypes.c_long * 8)]


class _X11:
    IS_VIEWABLE = 2
    CLIENT_MESSAGE = 33
    SUBSTRUCTURE = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect

    def __init__(self, display):
        library = ctypes.util.find_library("X11")
        if not library:
            raise _StackFailure("libX11 is not installed")
        x = self.lib = ctypes.CDLL(library)
        p, ulong, window = ctypes.c_void_p, ctypes.c_ulong, _Window
        for name, result, arguments in [
                ("XOpenDisplay", p, [ctypes.c_char_p]),
                ("XCloseDisplay", ctypes.c_int, [p]),
                ("XDefaultRootWindow", window, [p]),
                ("XInternAtom", _Atom, [p, ctypes.c_char_p, ctypes.c_int]),
                ("XGetWindowProperty", ctypes.c_int,
                 [p, window, _Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, _Atom,
                  ctypes.POINTER(_Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ulong),
                  ctypes.POINTER(ulong), ctypes.POINTER(p)]),
                ("XQueryTree", ctypes.c_int,
                 [p, window, ctypes.POINTER(window), ctypes.POINTER(window),
                  ctypes.POINTER(ctypes.POINTER(window)), ctypes.POINTER(ctypes.c_uint)]),
                ("XGetWindowAttributes", ctypes.c_int, [p, window, ctypes.POINTER(_Attributes)]),
                ("XSendEvent", ctypes.c_int, [p, window, ctypes.c_int, ctypes.c_long,
                                              ctypes.POINTER(_Event)]),
                ("XResizeWindow", ctypes.c_int, [p, window, ctypes.c_uint, ctypes.c_uint]),
                ("XFlush", ctypes.c_int, [p]),
                ("XFree", ctypes.c_int, [p]),
                ("XSetErrorHandler", p, [p])]:
            function = getattr(x, name)
            function.restype, function.argtypes = result, arguments
        # A window may go away between finding and reading it: an X error is then no reason to
        # end the test (Xlib's own handler exits).
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, p, p)(lambda display, error: 0)
        x.XSetErrorHandler(ctypes.cast(self._ignore, p))
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise _StackFailure("cannot open the X display %s" % display)
        self.root = x.XDefaultRootWindow(self.dpy)

    def disconnect(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None

    def atom(self, name):
        return self.lib.XInternAtom(self.dpy, name.encode(), 0)

    def property(self, window, name):
        """A window property: a list of numbers (format 32), bytes (format 8), or None."""
        kind, size = _Atom(), ctypes.c_int()
        count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.lib.XGetWindowProperty(self.dpy, window, self.atom(name), 0, 4096, 0, 0,
                                       ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                       ctypes.byref(left), ctypes.byref(data)) != 0:
            return None
        if not data.value:
            return None
        try:
            if size.value == 32:
                return list((ctypes.c_ulong * count.value).from_address(data.value))
            if size.value == 8:
                return ctypes.string_at(data.value, count.value)
            return None
        finally:
            self.lib.XFree(data)

    def children(self, window):
        root, parent = _Window(), _Window()
        children, count = ctypes.POINTER(_Window)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.lib.XFree(children)
        return found

    def viewable(self, window):
        attributes = _Attributes()
        if not self.lib.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == self.IS_VIEWABLE

    def windows_of(self, pid):
        """[(window, title)] of every window of process pid having a title, anywhere in the
        tree: under a window manager a program's windows sit inside the manager's frames."""
        found, pending = [], [self.root]
        while pending:
            window = pending.pop()
            pids = self.property(window, "_NET_WM_PID")
            title = self.property(window, "_NET_WM_NAME")
            if pids and pids[0] == pid and title is not None:
                found.append((window, title.decode("utf-8", "replace")))
            pending.extend(self.children(window))
        return found

    def _message(self, window, target, mask, kind, *data):
        event = _Event()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom(kind)
        event.xclient.format = 32
        for i, value in enumerate(data):
            event.xclient.data[i] = value
        self.lib.XSendEvent(self.dpy, target, 0, mask, ctypes.byref(event))
        self.lib.XFlush(self.dpy)

    def close(self, window):
        """What a close box sends: WM_DELETE_WINDOW (at CurrentTime)."""
        self._message(window, window, 0, "WM_PROTOCOLS", self.atom("WM_DELETE_WINDOW"), 0)

    def activate(self, window):
        """What a task bar sends: _NET_ACTIVE_WINDOW from a pager (source 2), which openbox
        always honours."""
        self._message(window, self.root, self.SUBSTRUCTURE, "_NET_ACTIVE_WINDOW", 2, 0)

    def iconify(self, window):
        """What a minimise box sends: WM_CHANGE_STATE to IconicState."""
        self._message(window, self.root, self.SUBSTRUCTURE, "WM_CHANGE_STATE", 3)

    def resize(self, window, width, height):
        """What a drag of the frame asks for: a new client size, granted by the manager."""
        self.lib.XResizeWindow(self.dpy, window, width, height)
        self.lib.XFlush(self.dpy)

    def window_manager_running(self):
        return bool(self.property(self.root, "_NET_SUPPORTING_WM_CHECK"))


# ---------------------------------------------------------------------------------------------
# The program's accessible objects.

_FIELD_ROLES = ("text", "entry", "password text")
_TABLE_ROLES = ("table", "tree table", "tree")
_LIST_ROLES = _TABLE_ROLES + ("list",)  # their items are not walked: a lobby list is long
_MENU_ROLES = ("menu item", "menu")
_KEYSYMS = {"BackSpace": 0xff08, "Return": 0xff0d, "Escape": 0xff1b, "Up": 0xff52,
            "Down": 0xff54, "End": 0xff57}


class Node:
    """One accessible object of the program: a window, a button, a field, a table... Nothing
    is cached: every property is read from the program when asked."""

    def __init__(self, session, acc):
        self.session = session
        self.acc = acc

    def __repr__(self):
        return "%s %r" % (self.role, self.name)

    def __eq__(self, other):
        return isinstance(other, Node) and self.acc == other.acc

    def __hash__(self):
        return hash(self.acc)

    @property
    def role(self):
        return self.acc.get_role_name()

    @property
    def name(self):
        return self.acc.get_name() or ""

    title = name  # a window's name is its title

    @property
    def states(self):
        return {state.value_nick for state in self.acc.get_state_set().get_states()}

    @property
    def enabled(self):
        return "enabled" in self.states

    @property
    def text(self):
        """The text of a field or a text area; the name of anything else."""
        text = self.acc.get_text_iface()
        if text is None:
            return self.name
        return text.get_text(0, text.get_character_count())

    def extents(self):
        """(x, y, width, height) on the screen."""
        component = self.acc.get_component_iface()
        if component is None:
            raise Failure("%r has no place on the screen" % self)
        box = component.get_extents(Atspi.CoordType.SCREEN)
        return box.x, box.y, box.width, box.height

    def children(self):
        found = []
        for i in range(self.acc.get_child_count()):
            child = self.acc.get_child_at_index(i)
            if child is not None:
                found.append(Node(self.session, child))
        return found

    # -- lookups --------------------------------------------------------------------------------
    def _walk(self, showing):
        """The descendants in document order; with showing, hidden ones are left out with all
        they hold. The items of tables and lists are left out."""
        pending = list(reversed(self.children()))
        while pending:
            node = pending.pop()
            if showing and "showing" not in node.states:
                continue
            yield node
            if node.role not in _LIST_ROLES:
                pending.extend(reversed(node.children()))

    def find_all(self, roles=None, name=None, showing=True, pred=None):
        """The descendants, in document order, of one of roles (a role or a tuple of them),
        named name (see _same) and for which pred(node) holds; showing ones only unless
        showing is False. Does not wait."""
        if isinstance(roles, str):
            roles = (roles,)
        return [node for node in self._walk(showing)
                if (roles is None or node.role in roles) and _same(name, node.name)
                and (pred is None or pred(node))]

    def find(self, roles=None, name=None, index=0, showing=True, pred=None, timeout=None,
             what=None):
        """Waits for the index-th of find_all(roles, name, showing, pred)."""
        def probe():
            found = self.find_all(roles, name, showing, pred)
            return found[index] if len(found) > index else None

        def seen():
            kinds = (roles,) if isinstance(roles, str) else roles
            return ", ".join(repr(node) for node in self._walk(showing)
                             if kinds is None or node.role in kinds) or "nothing of that role"
        what = what or "%s %r (#%d) in %r" % (roles or "anything", name, index, self)
        return wait_for(probe, what, timeout, seen)

    def button(self, name, timeout=None):
        return self.find(("push button", "button"), name, timeout=timeout,
                         what="the button %r in %r" % (name, self))

    def label(self, text, timeout=None):
        return self.find("label", text, timeout=timeout,
                         what="the label %r in %r" % (text, self))

    def field(self, name, timeout=None):
        """A single-line text field by its accessible name: the text of its label."""
        return self.find(_FIELD_ROLES, name, pred=lambda n: "multi-line" not in n.states,
                         timeout=timeout, what="the text field %r in %r" % (name, self))

    def text_area(self, index=0, timeout=None):
        """The index-th multi-line text (a log, the messages) in document order."""
        return self.find(_FIELD_ROLES, index=index, pred=lambda n: "multi-line" in n.states,
                         timeout=timeout, what="multi-line text #%d in %r" % (index, self))

    def table(self, header, timeout=None):
        """A table having a column headed header."""
        return self.find(_TABLE_ROLES, timeout=timeout,
                         pred=lambda n: n.acc.get_table_iface() and header in n.headers(),
                         what="a table with the column %r in %r" % (header, self))

    def combo(self, index, timeout=None):
        """The index-th combo box in document order (on Linux a combo box is named by its
        current entry, so it has no name to be found by)."""
        return self.find("combo box", index=index, timeout=timeout,
                         what="combo box #%d in %r" % (index, self))

    # -- doing ----------------------------------------------------------------------------------
    def _wait_enabled(self, timeout=None):
        wait_for(lambda: self.enabled, "%r to be enabled" % self, timeout,
                 lambda: "states %s" % sorted(self.states))

    def do(self, *actions):
        """Performs the first of actions (compared without case and spaces) the node has."""
        interface = self.acc.get_action_iface()
        have = [interface.get_action_name(i) for i in range(interface.get_n_actions())] \
            if interface is not None else []
        plain = [name.replace(" ", "").lower() for name in have]
        for action in actions:
            wanted = action.replace(" ", "").lower()
            if wanted in plain:
                interface.do_action(plain.index(wanted))
                return
        raise Failure("%r has none of the actions %s, only %s" % (self, actions, have))

    def click(self, timeout=None):
        """Presses a button once it is enabled (its Press action: Qt clicks it)."""
        self._wait_enabled(timeout)
        self.do("Press")
        return self

    def focus(self, timeout=5):
        """Gives this control the keyboard focus inside its window, and waits until it has it.
        Its window must be the active one already: nothing here asks for that."""
        self.acc.get_component_iface().grab_focus()
        wait_for(lambda: "focused" in self.states, "%r to take the focus" % self, timeout,
                 lambda: "states %s" % sorted(self.states))
        return self

    def set_text(self, value, timeout=None):
        """Replaces a field's text as a person does: focus, End, BackSpace until it is empty,
        then value typed key by key (so the program sees the user edit it)."""
        self._wait_enabled(timeout)
        self.focus()
        self.session.key("End")
        wait_for(lambda: self._erase(), "%r to be emptied" % self, timeout,
                 lambda: "text %r" % self.text)
        self.session.type_string(value)
        self.wait_text(value, timeout, whole=True)
        return self

    def _erase(self):
        for _ in self.text:
            self.session.key("BackSpace")
        time.sleep(0.05)
        return self.text == ""

    def wait_text(self, text, timeout=None, whole=False):
        """Waits until the text holds text (is text, with whole); returns it."""
        def probe():
            now = self.text
            return now if (now == text if whole else text in now) else None
        return wait_for(probe, "the text of %r to %s %r" % (self, "be" if whole else "hold", text),
                        timeout, lambda: repr(self.text[-400:]))

    # -- tables ---------------------------------------------------------------------------------
    def _table(self):
        table = self.acc.get_table_iface()
        if table is None:
            raise Failure("%r is no table" % self)
        return table

    def headers(self):
        table = self._table()
        headers = []
        for column in range(table.get_n_columns()):
            header = table.get_column_header(column)
            headers.append(header.get_name() if header is not None else "")
        return headers

    def rows(self):
        table = self._table()
        return [[Node(self.session, table.get_accessible_at(row, column)).text
                 for column in range(table.get_n_columns())]
                for row in range(table.get_n_rows())]

    def wait_row_with(self, text, timeout=None):
        """Waits for a row having a cell that reads text; returns the row's cells."""
        return wait_for(lambda: next((row for row in self.rows() if text in row), None),
                        "a row with %r in %r" % (text, self), timeout,
                        lambda: repr(self.rows()[:30]))

    # -- combo boxes ----------------------------------------------------------------------------
    @property
    def current(self):
        """A combo box's current entry."""
        return self.name

    def _items(self):
        return [item for child in self.children() if child.role == "list"
                for item in child.children()]

    def choose(self, entry, timeout=None):
        """Makes entry the combo box's current one as a person does: pops its list up, walks
        it with Down (or Up) to the entry and presses Return, a choice of the user's as Qt
        reports it to the program."""
        self._wait_enabled(timeout)
        entries = [item.name for item in self._items()]
        if entry not in entries:
            raise Failure("%r has no entry %r; it has %s" % (self, entry, entries))
        self.do("ShowMenu", "Press")
        wait_for(lambda: "expanded" in self.states, "%r to pop up its list" % self, timeout,
                 lambda: "states %s" % sorted(self.states))

        def highlighted():
            return next((item.name for item in self._items()
                         if {"focused", "selected"} & item.states), None)
        target = entries.index(entry)
        for _ in entries:
            now = wait_for(highlighted, "an entry of %r to be highlighted" % self, timeout)
            if now == entry:
                break
            self.session.key("Down" if entries.index(now) < target else "Up")
            wait_for(lambda: highlighted() != now, "%r to move on from %r towards %r"
                     % (self, now, entry), timeout)
        else:
            self.session.key("Escape")
            raise Failure("%r did not reach %r" % (self, entry))
        self.session.key("Return")
        wait_for(lambda: "expanded" not in self.states and self.current == entry,
                 "%r to show %r" % (self, entry), timeout, lambda: "it shows %r" % self.current)
        return self


# ---------------------------------------------------------------------------------------------
# The session: Xvfb, openbox, the buses and the program.

_started = None


class Session:
    """The program running on a display stack of its own. start() makes one; stop() ends
    it all (also at exit, and on SIGTERM or SIGHUP)."""

    def __init__(self, program, args=(), env=None, screen=(1280, 1024)):
        self.program = os.path.abspath(program)
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.screen_size = screen
        self.workdir = tempfile.mkdtemp(prefix="quorvane-desktop-")
        self.procs = {}  # name -> Popen; each one's output goes to <workdir>/<name>.log
        self.x11 = None
        self.app = None
        self.pid = None
        self._stopped = False

    # -- start and stop -------------------------------------------------------------------------
    def _spawn(self, name, argv, env, **options):
        with open(os.path.join(self.workdir, name + ".log"), "ab") as log:
            options.setdefault("stdout", log)
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stderr=log, env=env,
                                    **options)
        self.procs[name] = proc
        return proc

    def log_tail(self, name="program", size=2000):
        """The end of the output of program, xvfb, dbus, atspi or openbox."""
        try:
            with open(os.path.join(self.workdir, name + ".log"), "rb") as f:
                f.seek(0, os.SEEK_END)
                f.seek(max(0, f.tell() - size))
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def _start(self):
        global Atspi
        runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(runtime, 0o700)
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                               "NO_AT_BRIDGE", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
        env.update(XDG_RUNTIME_DIR=runtime, **{MARK: self.workdir})

        # The X server, on a display number it picks itself.
        read_end, write_end = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "%dx%dx24" % self.screen_size, "-nolisten", "tcp", "-noreset"],
                    env, pass_fds=(write_end,))
        os.close(write_end)
        number = _read_line(read_end, 15)
        os.close(read_end)
        if not number:
            raise _StackFailure("Xvfb did not start: %s" % self.log_tail("xvfb"))
        env["DISPLAY"] = self.display = ":" + number
        self.x11 = _X11(self.display)

        # A private session bus, and the accessibility bus it announces.
        bus = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          env, stdout=subprocess.PIPE)
        address = _read_line(bus.stdout.fileno(), 15)
        bus.stdout.close()
        if not address:
            raise _StackFailure("dbus-daemon gave no address: %s" % self.log_tail("dbus"))
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn("atspi", [_bus_launcher(), "--launch-immediately", "--a11y=1"], env)

        # The window manager, keeping its session files in the work folder.
        self._spawn("openbox", ["openbox", "--sm-disable"], dict(env, HOME=self.workdir))
        try:
            wait_for(self.x11.window_manager_running, "openbox to manage the display", 15,
                     lambda: self.log_tail("openbox"))
        except Failure as error:
            raise _StackFailure(str(error))

        # This process reads the program through the private buses.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        from gi.repository import Atspi as atspi
        Atspi = atspi
        try:
            wait_for(lambda: Atspi.get_desktop(0).get_child_count() >= 0,
                     "the AT-SPI registry", 15, lambda: self.log_tail("atspi"))
        except Failure as error:
            raise _StackFailure(str(error))

        # The program, in its own folder, with Qt's accessibility on.
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb")
        env.update(self.extra_env)
        self.program_env = env
        self._launch()

    def _launch(self):
        """Starts the program and waits for it on the accessibility bus."""
        proc = self._spawn("program", [self.program] + self.args, self.program_env,
                           cwd=os.path.dirname(self.program))
        self.pid = proc.pid

        def application():
            if proc.poll() is not None:
                raise Failure("the program ended with status %s; its output ends:\n%s"
                              % (proc.returncode, self.log_tail()))
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.pid:
                    return app
            return None
        self.app = wait_for(application, "the program on the accessibility bus", 20,
                            lambda: self.log_tail())
        self.app.set_cache_mask(Atspi.Cache.NONE)  # every read is the program's value now

    def stop(self):
        """Ends the program (SIGTERM, then SIGKILL), then every process of the display stack,
        those the buses started for themselves too, and removes the work folder."""
        if self._stopped:
            return
        self._stopped = True
        if self.x11 is not None:
            self.x11.disconnect()
        program = self.procs.get("program")
        if program is not None:
            _end([program.pid], 5)
        # Everything else of this session carries its mark (the program's children too).
        _end(_marked(self.workdir), 3)
        for proc in self.procs.values():
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
        if os.environ.get("QUORVANE_KEEP_LOGS"):
            print("the logs of the program and its display stack are in %s" % self.workdir,
                  flush=True)
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def restart(self):
        """Ends the program (SIGTERM, then SIGKILL) and starts it anew, with the same arguments
        on the same desktop, as a player who quits and starts it again; the Session then reads
        the new one."""
        _end([self.procs["program"].pid], 5)
        self.procs["program"].wait(5)
        self._launch()

    def start_again(self, args=()):
        """Starts the program once more as the same player on the same desktop (a second
        launch, or a link opened from elsewhere); returns its process, its output in
        program-again.log. stop() ends it too."""
        name = "program-again"
        while name in self.procs:
            name += "+"
        return self._spawn(name, [self.program] + list(args), self.program_env,
                           cwd=os.path.dirname(self.program))

    def wait_exit(self, timeout=10):
        """Waits for the program to end by itself; returns its exit status."""
        proc = self.procs["program"]
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %d s" % timeout)

    # -- windows --------------------------------------------------------------------------------
    def windows(self, showing=True):
        """The program's top-level windows; hidden ones too unless showing."""
        return [node for node in Node(self, self.app).children()
                if not showing or "showing" in node.states]

    def window_titles(self, showing=True):
        return [window.title for window in self.windows(showing)]

    def window(self, title, role=None, timeout=None):
        """Waits for a showing window titled title (of role, if given)."""
        def probe():
            return next((w for w in self.windows()
                         if w.title == title and (role is None or w.role == role)), None)
        return wait_for(probe, "the window %r" % title, timeout,
                        lambda: "showing %s, hidden %s" % (
                            self.window_titles(),
                            [w.title for w in self.windows(False) if "showing" not in w.states]))

    def wait_window_gone(self, title, timeout=None):
        wait_for(lambda: title not in self.window_titles(), "the window %r to go" % title,
                 timeout, lambda: "showing %s" % self.window_titles())

    def menu(self, *path, timeout=None):
        """Chooses an entry of the main window's menu bar, e.g. menu("Action", "Create a room",
        "Duke Nukem 3D", "hDuke"): opens each level, presses the last. Fails if an entry is
        missing or stays disabled."""
        main = self._main(timeout)
        level = main.find("menu bar", timeout=timeout, what="the menu bar of %r" % main)
        for depth, step in enumerate(path):
            def entries(level=level):
                found = []
                for child in level.children():
                    if child.role in _MENU_ROLES:
                        found.append(child)
                    elif child.role == "popup menu":
                        found.extend(c for c in child.children() if c.role in _MENU_ROLES)
                return found
            entry = wait_for(lambda: next((e for e in entries() if _same(step, e.name)), None),
                             "the menu entry %r of %s" % (step, path), timeout,
                             lambda: [e.name for e in entries()])
            wait_for(lambda: entry.enabled, "the menu entry %r of %s to be enabled"
                     % (step, path), timeout, lambda: "states %s" % sorted(entry.states))
            if depth == len(path) - 1:
                entry.do("Press")
            else:
                entry.do("ShowMenu", "Press")
            level = entry

    def _main(self, timeout):
        return wait_for(lambda: next((w for w in self.windows() if w.role == "frame"), None),
                        "the main window", timeout, lambda: "showing %s" % self.window_titles())

    # -- the X side of windows ------------------------------------------------------------------
    def x_window(self, title, timeout=5):
        """The X window of the program titled title (its title bar text, which for a secondary
        window adds the program's name). A showing one wins over hidden ones of the same title
        (a hidden window without a title of its own carries the program's)."""
        def probe():
            found = [w for w, name in self.x11.windows_of(self.pid) if name == title]
            return next((w for w in found if self.x11.viewable(w)), found[0] if found else None)
        return wait_for(probe, "the X window %r" % title, timeout,
                        lambda: [name for _, name in self.x11.windows_of(self.pid)])

    def close_box(self, title):
        """Closes the window titled title (in its title bar) as its close box does."""
        self.x11.close(self.x_window(title))

    def activate(self, title):
        """Makes the window titled title active as a click on it in a task bar would."""
        self.x11.activate(self.x_window(title))

    def iconify(self, title):
        """Minimises the window titled title as its minimise box does."""
        self.x11.iconify(self.x_window(title))

    def resize(self, title, width, height):
        """Gives the window titled title a new client size, as a drag of its frame does."""
        self.x11.resize(self.x_window(title), width, height)

    # -- keyboard and screen --------------------------------------------------------------------
    def key(self, name):
        """Presses and releases one key (a name in _KEYSYMS) in the window with the keyboard
        focus."""
        Atspi.generate_keyboard_event(_KEYSYMS[name], None, Atspi.KeySynthType.SYM)
        time.sleep(0.02)

    def type_string(self, text):
        """Types text key by key into the window with the keyboard focus."""
        for character in text:
            code = ord(character)
            keysym = code if 0x20 <= code <= 0x7e or 0xa0 <= code <= 0xff else 0x01000000 + code
            Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
            time.sleep(0.01)

    def screenshot(self, path):
        """Saves the whole screen to path (ImageMagick's import)."""
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def start(program, args=(), env=None):
    """Starts the display stack and program (a path; copy the program into a folder of its own
    first, it writes beside itself) with env added to its environment; returns the Session once
    the program is on the accessibility bus. Skips the test (see skip()) where the display stack
    is not installed or does not start."""
    global _started
    for tool, package in (("Xvfb", "xvfb"), ("openbox", "openbox"), ("dbus-daemon", "dbus")):
        if shutil.which(tool) is None:
            skip("%s is not installed (%s; scripts/install-deps --test installs it)"
                 % (tool, package))
    if _bus_launcher() is None:
        skip("at-spi-bus-launcher is not installed (at-spi2-core; "
             "scripts/install-deps --test installs it)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as error:
        skip("the AT-SPI bindings are missing (python3-pyatspi): %s" % error)
    if _started is not None:
        raise RuntimeError("one Session per process: the accessibility library binds to one bus")
    session = _started = Session(program, args, env)
    atexit.register(session.stop)
    for number in (signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(number) in (signal.SIG_DFL, None):
            signal.signal(number, lambda number, frame: sys.exit(128 + number))
    try:
        session._start()
    except _StackFailure as error:
        session.stop()
        skip("the display stack did not start: %s" % str(error).splitlines()[0])
    except BaseException:
        session.stop()
        raise
    return session


def _bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return shutil.which("at-spi-bus-launcher")


def _read_line(fd, timeout):
    """A line a starting helper writes to fd (Xvfb its display number, dbus-daemon its
    address), without its newline; "" if none comes within timeout."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


def _marked(workdir):
    """The processes whose environment carries this session's mark."""
    mark = ("%s=%s" % (MARK, workdir)).encode()
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != os.getpid():
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


def _running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


def _end(pids, grace):
    """SIGTERM to each of pids, SIGKILL to those still running after grace seconds."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    deadline = time.monotonic() + grace
    while any(_running(pid) for pid in pids) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in pids:
        if _running(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
