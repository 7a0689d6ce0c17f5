#!/usr/bin/env python3
"""How quickly the packaged game with its menu page answers, played through a private Xvfb as
the journeys do (tests/journeys/journey_session.py):

- start-up: from starting the program until the page's main menu stands in the window;
- the animating main menu: how many different pictures a second the window shows while the
  menu's robot greets, right after the menu shows, and the median time between two changes;
- the idle main menu: the CPU time of the game and every process descended from it (the page
  engine's helpers) while the main menu stands untouched, as a share of one core;
- the page's pause screen, PAUSES times in the first built-in level: from the pause key until
  the window first shows another picture (the game's own frozen and dimmed level: how long the
  game's drawing stalls) and until it shows the picture it then keeps (the finished pause
  screen); median, 90th percentile and worst. A pause whose page never came within 1.5 s
  counts as not seen. Each pause is resumed with Return.

The pauses are measured twice: on the machine as it is, then with a busy loop on every core
(at the same priority as the game). The window is read straight from the X server (XGetImage),
a few milliseconds a picture, so the times are good to about that.

With BRINDLEMARK_RESPONSE_USABLE set it measures only when the menu first takes input: Return
pressed every 0.2 s from the window's appearance until one of the presses starts the first level.

With BRINDLEMARK_RESPONSE_STARTS=N set it measures only the start-up, N starts on the machine as
it is and N more with a busy loop on every core: when the window first shows the game's own
picture, and when the page's main menu stands in it (as above).

Usage: webmenu_response.py PACKAGE_DIR [PAUSES]   (PACKAGE_DIR: build/package; PAUSES: 20)
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "journeys"))
from journey_session import JourneyFailed, Session  # noqa: E402
from webmenu_memory import children  # noqa: E402

FIRST_LEVEL = r"data://NOVICELEVEL\.wumble"
IDLE_SECONDS = 10.0
# The main menu's robot greets for a few seconds after the menu shows; the idle menu is measured
# after that.
GREETING_SECONDS = 9.0
# While it greets (its robot bobs) the menu animates: its frames are counted for this long.
ANIMATION_SECONDS = 3.0
CLOCK = os.sysconf("SC_CLK_TCK")
# How long a press holds its key down.
HOLD = 0.06


class WindowReader:
    """Reads a window's pixels from the X server through libX11."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        # A window not (yet) shown answers an error, which must not end the program.
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda *_: 0)
        self.x.XSetErrorHandler(self.handler)
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise JourneyFailed("cannot open display %s" % display)
        self.window = int(window)
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.c_void_p] * 7
        # Keys go in through XTest on this connection: the press reaches the X server when the
        # clock starts, with no helper program to start first.
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))
        self.xtest.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def size(self):
        root = ctypes.c_ulong()
        x, y, w, h, border, depth = (ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                                     ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint())
        if not self.x.XGetGeometry(self.display, self.window, ctypes.byref(root), ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                   ctypes.byref(border), ctypes.byref(depth)):
            return 0, 0
        return w.value, h.value

    def grab(self):
        """The window's pixels as bytes (4 a pixel: blue, green, red, unused), or None."""
        width, height = self.size()
        if width <= 0 or height <= 0:
            return None
        image = self.x.XGetImage(self.display, self.window, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image:
            return None
        # XImage: width, height, xoffset, format (ints), then the data pointer; bytes_per_line
        # after byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad and depth.
        data = ctypes.c_void_p.from_address(image + 16).value
        stride = ctypes.c_int.from_address(image + 16 + 8 + 4 * 5).value
        pixels = ctypes.string_at(data, stride * height)
        self.x.XDestroyImage(image)
        return pixels


def differs(a, b, step=4001):
    """The share of sampled pixels that differ noticeably between two pictures."""
    if a is None or b is None or len(a) != len(b):
        return 1.0
    count = changed = 0
    for i in range(0, len(a) - 3, step * 4):
        count += 1
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 24:
            changed += 1
    return changed / max(count, 1)


def family(root):
    """The process and every process descended from it."""
    tree = children()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(tree.get(pid, []))
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / CLOCK


def resume_button_shown(image, width, height):
    """Whether the page's pause screen stands in the picture: its focused Resume button (gold)
    on the window's middle column, between 15 % and 65 % of its height."""
    return gold_on_column(image, width, height, 0.5, 0.15, 0.65) >= 5


class Stopwatch:
    def __init__(self, g):
        self.g = g
        self.reader = WindowReader(g.display, g.window)

    def grab(self):
        return self.reader.grab()

    def watch(self, key, seconds):
        """Presses the key (held for HOLD seconds, as a player does) and reads the window from
        the moment it went down, for `seconds`: (ms to the first changed picture, ms to the first
        picture from which on the window stays as it ends)."""
        before = self.grab()
        start = time.monotonic()
        self.reader.key(key, True)
        held = True
        frames = []
        while time.monotonic() - start < seconds:
            frames.append((time.monotonic() - start, self.grab()))
            if held and time.monotonic() - start >= HOLD:
                self.reader.key(key, False)
                held = False
        if held:
            self.reader.key(key, False)
        width, height = self.reader.size()
        changed = next((at for at, image in frames if differs(image, before) > 0.02), None)
        final = frames[-1][1]
        shown = frames[-1][0]
        for at, image in reversed(frames):
            if differs(image, final) > 0.005 or not resume_button_shown(image, width, height):
                break
            shown = at
        if changed is None:
            return float("nan"), float("nan")
        if not resume_button_shown(final, width, height):
            return changed * 1000, float("nan")
        return changed * 1000, shown * 1000


def percentile(values, share):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def summary(what, values):
    seen = [v for v in values if v == v]
    if not seen:
        return "%-28s never seen" % what
    return "%-28s median %6.0f  p90 %6.0f  worst %6.0f ms  (%d of %d seen)" % (
        what, percentile(seen, 0.5), percentile(seen, 0.9), max(seen), len(seen), len(values))


def press(watch, key):
    """A player's press: the key held for HOLD seconds."""
    watch.reader.key(key, True)
    time.sleep(HOLD)
    watch.reader.key(key, False)


def pauses(g, watch, count):
    stalls, finished = [], []
    for _ in range(count):
        # Play a moment, so the timer the pause screen shows has moved on.
        time.sleep(0.7)
        first, shown = watch.watch("Escape", 1.5)
        stalls.append(first)
        finished.append(shown)
        press(watch, "Return")
        time.sleep(0.8)
    return stalls, finished


class BusyCores:
    """A busy loop on every core, ended on leaving."""

    def __enter__(self):
        self.loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(os.cpu_count() or 1)]
        time.sleep(1.0)
        return self

    def __exit__(self, *_):
        for loop in self.loops:
            loop.kill()
            loop.wait()
        return False


class StartTimedSession(Session):
    """A session that notes when the game was started and hands over as soon as its window
    exists (the start-up is watched from there on)."""

    def spawn(self, command, **kwargs):
        if command and command[0] == self.program:
            self.started = time.monotonic()
        return super().spawn(command, **kwargs)

    def wait(self, condition, what, *arguments, **kwargs):
        if what == "start-up to complete":
            return True
        return super().wait(condition, what, *arguments, **kwargs)


def first_picture(watch, started):
    """Seconds from the program's start to the window's first picture that is not all black."""
    while time.monotonic() - started < 60:
        image = watch.grab()
        if image is not None and any(image[i] > 16 or image[i + 1] > 16 or image[i + 2] > 16
                                     for i in range(0, len(image) - 3, 4001 * 4)):
            return time.monotonic() - started
        time.sleep(0.01)
    return float("nan")


def gold_on_column(image, width, height, fx, fy0, fy1):
    """How many pixels of the page's focus gold stand on the column at fx (a share of the
    width) between the shares fy0 and fy1 of the height."""
    if image is None or width <= 0:
        return 0
    x = int(width * fx)
    gold = 0
    for y in range(int(height * fy0), int(height * fy1)):
        i = (y * width + x) * 4
        if i + 2 < len(image):
            b, g, r = image[i], image[i + 1], image[i + 2]
            gold += r > 200 and 140 < g < 230 and b < 110
    return gold


def menu_shown(watch, started):
    """Seconds from the program's start to the first picture of the page's main menu: its
    focused Play button (gold) at the top of the menu on the right."""
    while time.monotonic() - started < 60:
        image = watch.grab()
        at = time.monotonic() - started
        width, height = watch.reader.size()
        if gold_on_column(image, width, height, 0.75, 0.1, 0.3) >= 5:
            return at
        time.sleep(0.01)
    return float("nan")


def changed_frames(watch, seconds):
    """How many different pictures a second the window shows over the next `seconds` (read as
    fast as the X server gives them, about a millisecond a picture), and the median time between
    two changes in ms. The robot's bob eases in and out, so at its turns the page itself paints
    the same picture a few times over: the median time between changes is the window's pace
    while the picture moves."""
    start = time.monotonic()
    previous = watch.grab()
    changes = []
    while time.monotonic() - start < seconds:
        image = watch.grab()
        if image != previous:
            changes.append(time.monotonic())
        previous = image
    gaps = [(b - a) * 1000 for a, b in zip(changes, changes[1:])]
    return len(changes) / (time.monotonic() - start), percentile(gaps, 0.5)


def measure(g, started, count):
    watch = Stopwatch(g)
    menu_at = menu_shown(watch, started)
    print("%-28s %.2f s from the program's start" % ("main menu shown", menu_at), flush=True)
    rate, gap = changed_frames(watch, ANIMATION_SECONDS)
    print("%-28s %.0f changed frames a second, a change every %.0f ms (median)"
          % ("animating main menu", rate, gap), flush=True)

    # The program's start-up ends with a background load; the idle menu is what follows.
    g.wait(lambda: "Game.Startups=1" in g.read("settings.txt"), "the background load to end")
    time.sleep(GREETING_SECONDS)
    pids = family(g.game.pid)
    before, t0 = cpu_seconds(pids), time.monotonic()
    time.sleep(IDLE_SECONDS)
    idle = (cpu_seconds(family(g.game.pid)) - before) / (time.monotonic() - t0)
    print("%-28s %.1f %% of a core (game and page processes, %d processes)"
          % ("idle main menu", idle * 100, len(pids)), flush=True)

    g.press_until_log(lambda: g.key("Return"), r"^.* Level: started %s," % FIRST_LEVEL,
                      "level 1 to start")
    time.sleep(2.0)
    measure_pauses(g, watch, count)


def measure_usable(g):
    """Start-up until the menu takes input: Return every 0.2 s from the window's first
    appearance until one of them has started the first level; the time of that press."""
    start = g.started
    watch = Stopwatch(g)
    log = ""
    while time.monotonic() - start < 60:
        press(watch, "Return")
        time.sleep(0.15)
        log = g.read("logs/game.log")
        if re.search(r"^.* Level: started %s," % FIRST_LEVEL, log, re.M):
            break
    # From the game log's own clock: its first line to the level's start.
    stamps = re.findall(r"^\d+-\d+ (\d+):(\d+):(\d+\.\d+) .*?(the game starts|Level: started)",
                        log, re.M)
    seconds = {kind: int(h) * 3600 + int(m) * 60 + float(s) for h, m, s, kind in stamps}
    if len(seconds) < 2:
        raise JourneyFailed("the first level did not start within 60 s")
    took = seconds["Level: started"] - seconds["the game starts"]
    print("%-28s %.2f s from the game's first log line" % ("main menu takes input", took),
          flush=True)


def measure_pauses(g, watch, count):
    stalls, finished = pauses(g, watch, count)
    print(summary("pause: game's frame changes", stalls), flush=True)
    print(summary("pause: screen finished", finished), flush=True)
    with BusyCores():
        stalls, finished = pauses(g, watch, count)
    print(summary("busy: game's frame changes", stalls), flush=True)
    print(summary("busy: screen finished", finished), flush=True)


def startup_once(package):
    """One start of the game: (seconds to its first picture, seconds to the main menu)."""
    artefacts = tempfile.mkdtemp(prefix="brindlemark-response-")
    try:
        with StartTimedSession("webmenu-response", package, artefacts,
                               settings=["Controls.Pick=false"]) as g:
            watch = Stopwatch(g)
            first = first_picture(watch, g.started)
            return first, menu_shown(watch, g.started)
    finally:
        shutil.rmtree(artefacts, ignore_errors=True)


def measure_starts(package, count):
    for busy in (False, True):
        firsts, menus = [], []
        for _ in range(count):
            if busy:
                with BusyCores():
                    first, menu = startup_once(package)
            else:
                first, menu = startup_once(package)
            firsts.append(first)
            menus.append(menu)
        prefix = "busy: " if busy else ""
        print("%-28s %s s" % (prefix + "first picture", " ".join("%.2f" % v for v in firsts)),
              flush=True)
        print("%-28s %s s" % (prefix + "main menu shown", " ".join("%.2f" % v for v in menus)),
              flush=True)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    package = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    if os.environ.get("BRINDLEMARK_RESPONSE_STARTS"):
        try:
            measure_starts(package, int(os.environ["BRINDLEMARK_RESPONSE_STARTS"]))
        except JourneyFailed as failure:
            print("FAILED: %s" % failure)
            return 1
        return 0
    artefacts = tempfile.mkdtemp(prefix="brindlemark-response-")
    session = StartTimedSession("webmenu-response", package, artefacts,
                                settings=["Controls.Pick=false"])
    try:
        with session as g:
            if os.environ.get("BRINDLEMARK_RESPONSE_USABLE"):
                measure_usable(g)
            else:
                measure(g, g.started, count)
    except JourneyFailed as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(artefacts, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
