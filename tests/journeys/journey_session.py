"""One run of the real game for a journey: a private X server with a small window manager, a
fresh home, real X key and mouse events (xdotool), a screenshot of the game's window after each
step, and waits on what the game reports (its log, its files, its exit code, its screen).

Every wait has a long safety limit and ends as soon as the awaited thing is there; nothing is
synchronised by a fixed pause alone. A key is released only once the game's event pump has taken
it down (the game's pad log, QJT_PADLOG, names every key event it reads) and a short moment has
passed, so that the game, which reads keys once per update, sees it down however loaded the
machine is; the next step begins once the game has taken the release too.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import zlib
import struct

# How long a wait may take before the journey fails. Start-up under a loaded machine with
# software OpenGL can take a while; no step of a journey needs anywhere near this long.
LIMIT = float(os.environ.get("BRINDLEMARK_JOURNEY_LIMIT", "120"))
# How long a key stays down at least, counted from the moment the game took it down.
HOLD = 0.15


class JourneyFailed(Exception):
    pass


class Image:
    """A screenshot as 8-bit RGB rows."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise JourneyFailed("the screenshot is not an 8-bit PPM")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[pos + 1:pos + 1 + width * height * 3]
        return Image(width, height, pixels)

    def write_png(self, path):
        rows = b"".join(b"\x00" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

        with open(path + ".part", "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))
        os.replace(path + ".part", path)

    def difference(self, other, region=(0.0, 0.0, 1.0, 1.0)):
        """The share (0 to 1) of sampled pixels in the region (fractions x0, y0, x1, y1) that
        differ clearly between the two images; 1 when their sizes differ."""
        if (self.width, self.height) != (other.width, other.height):
            return 1.0
        x0, y0 = int(region[0] * self.width), int(region[1] * self.height)
        x1, y1 = int(region[2] * self.width), int(region[3] * self.height)
        changed = total = 0
        for y in range(y0, y1, 4):
            row = y * self.width * 3
            for x in range(x0, x1, 4):
                i = row + x * 3
                a, b = self.pixels[i:i + 3], other.pixels[i:i + 3]
                total += 1
                if abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 48:
                    changed += 1
        return changed / total if total else 0.0


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class WindowReader:
    """Reads a window's pixels over this process's own connection to the X server (Xlib's
    XGetImage through ctypes), as ImageMagick's import does, without starting a process for each
    picture: an import cost about 0.1 s of CPU time, this about 3 ms, and a journey takes a
    picture several times a second while it waits on the screen. None when the window cannot be
    read (gone, or not mapped)."""

    _x11 = None
    _errors = []

    @classmethod
    def _library(cls):
        if cls._x11 is None:
            x11 = ctypes.CDLL("libX11.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            unsigned = ctypes.POINTER(ctypes.c_uint)
            x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                         unsigned, unsigned, unsigned, unsigned]
            x11.XGetImage.restype = ctypes.POINTER(_XImage)
            x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
            # An X error (the window went away between two calls) is noted, not fatal.
            handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
            cls._handler = handler(lambda display, event: cls._errors.append(1) or 0)
            x11.XSetErrorHandler(cls._handler)
            cls._x11 = x11
        return cls._x11

    def __init__(self, display):
        self.x11 = self._library()
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise JourneyFailed("cannot connect to the X server %s" % display)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None

    def read(self, window):
        x11, display, window = self.x11, self.display, int(window)
        del self._errors[:]
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x),
                                ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                ctypes.byref(border), ctypes.byref(depth)) or self._errors:
            return None
        pointer = x11.XGetImage(display, window, 0, 0, width.value, height.value,
                                0xffffffff, 2)  # all planes, ZPixmap
        if not pointer or self._errors:
            return None
        image = pointer.contents
        w, h, line = image.width, image.height, image.bytes_per_line
        layout = (image.bits_per_pixel, image.byte_order, image.red_mask, image.green_mask,
                  image.blue_mask)
        raw = ctypes.string_at(image.data, line * h)
        x11.XDestroyImage(pointer)
        # Xvfb's 24-bit screen: 32 bits a pixel, blue in the lowest byte.
        if layout != (32, 0, 0xff0000, 0xff00, 0xff):
            return None
        if line != w * 4:
            raw = b"".join(raw[row * line:row * line + w * 4] for row in range(h))
        pixels = bytearray(w * h * 3)
        pixels[0::3] = raw[2::4]
        pixels[1::3] = raw[1::4]
        pixels[2::3] = raw[0::4]
        return Image(w, h, bytes(pixels))


def package_without_page(package, folder):
    """A copy of the package without its menu page: the program itself copied (it finds its data
    beside its real path), everything else linked, data/ without WebMenu/."""
    os.makedirs(folder)
    for name in os.listdir(package):
        source = os.path.join(package, name)
        if name == "brindlemark":
            shutil.copy2(source, os.path.join(folder, name))
        elif name == "data":
            os.makedirs(os.path.join(folder, "data"))
            for item in os.listdir(source):
                if item != "WebMenu":
                    os.symlink(os.path.join(source, item), os.path.join(folder, "data", item))
        elif name != "userdata":
            os.symlink(source, os.path.join(folder, name))
    return os.path.join(folder, "brindlemark")


def remove_folder(folder, limit=30.0):
    """Removes the folder and all in it; a helper process that is still ending may write into it
    for a moment, so the removal is tried again until the folder is gone (or limit seconds)."""
    end = time.monotonic() + limit
    while os.path.exists(folder):
        shutil.rmtree(folder, ignore_errors=True)
        if not os.path.exists(folder) or time.monotonic() > end:
            break
        time.sleep(0.2)
    if os.path.exists(folder):
        print("could not remove %s" % folder)


class Session:
    """The game started for one journey. Use as a context manager; the private X server, the
    window manager and the game (if still running) are ended on leaving."""

    def __init__(self, name, package, artefacts, page=True, env=None, settings=None, size="1280x1024"):
        self.name = name
        self.home = tempfile.mkdtemp(prefix="brindlemark-journey-")
        self.folder = os.path.join(artefacts, name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.program = os.path.join(package, "brindlemark")
        if not page:
            self.program = package_without_page(package, os.path.join(self.home, "package"))
        self.sandbox = os.path.join(self.home, "data", "Brindlemark", "_sandbox")
        self.recordings = os.path.join(self.home, "recordings")
        self.extra_env = env or {}
        self.settings_lines = settings or []
        self.size = size
        self.steps = 0
        # Mouse button presses sent (clicks and drags): the game reads each exactly once.
        self.presses = 0
        self.last = None
        self.processes = []
        self.game = None
        self.window = None
        self.display = None
        self.reader = None  # the connection screenshots are read over, opened with the first
        self.output = os.path.join(self.folder, "output.txt")
        self.padscript = os.path.join(self.home, "pad.txt")
        self.padlog = os.path.join(self.home, "padlog.txt")

    # ---- start and end

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        self.close()
        return False

    def spawn(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        for folder in ("run", "data", "cache", "config", "state", "recordings"):
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        if self.settings_lines:
            os.makedirs(self.sandbox, exist_ok=True)
            with open(os.path.join(self.sandbox, "settings.txt"), "w") as out:
                out.write("\n".join(self.settings_lines) + "\n")
        # The X server says which display it took on the pipe.
        read_end, write_end = os.pipe()
        # Without the server's key auto-repeat: a key is held until the game has read it down,
        # which on a busy machine can pass the repeat delay, and a repeat would act again.
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24",
                    "-noreset", "-nolisten", "tcp", "-r"], pass_fds=(write_end,),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise JourneyFailed("Xvfb did not start")
        self.display = ":" + number.decode()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                 "WAYLAND_DISPLAY", "QJT_HIDDEN", "QJT_FAST")}
        self.env.update({
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            # No session bus: nothing is launched and no keyring is asked.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.home, "no-bus"),
            # OpenAL Soft's null output: a real mixing device without a sound card.
            "ALSOFT_DRIVERS": "null",
            "ALSOFT_CONF": "/dev/null",
            "VZD_RECORDINGS": self.recordings,
            # The game's pad log: every key event its pump reads (key() waits on them).
            "QJT_PADLOG": self.padlog,
        })
        self.env.update(self.extra_env)
        if "QJT_PADSCRIPT" in self.extra_env:
            open(self.padscript, "w").close()
            self.env["QJT_PADSCRIPT"] = self.padscript
        self.start_window_manager()
        self.log_file = open(self.output, "wb")
        # Its own process group: the web view's helper processes end with it.
        self.game = self.spawn([self.program], env=self.env, cwd=self.home,
                               stdout=self.log_file, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, start_new_session=True)
        self.window = self.wait(self.find_window, "the game's window")
        self.wait(lambda: "Game.Startups=1" in self.read("settings.txt"), "start-up to complete")

    def window_manager_ready(self):
        """Whether a window manager manages the screen (it names its check window on the root)."""
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True)
        return result.returncode == 0 and "window id" in result.stdout

    def start_window_manager(self):
        """Starts the window manager and waits until it manages the screen, before the game maps
        its window: a window mapped while the manager is still starting (or after it ended) may
        never be shown, and SDL waits for that without end. A manager that ended while starting
        (it has been seen under load) is started again, twice at most."""
        for attempt in range(3):
            with open(os.path.join(self.folder, "openbox.txt"), "ab") as errors:
                manager = self.spawn(["openbox", "--sm-disable"], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=errors)
            end = time.monotonic() + LIMIT
            while manager.poll() is None and not self.window_manager_ready():
                if time.monotonic() > end:
                    raise JourneyFailed("waited %d s for the window manager" % LIMIT)
                time.sleep(0.05)
            if manager.poll() is None:
                return
            print("the window manager ended while starting (exit code %d)" % manager.returncode)
        raise JourneyFailed("the window manager did not start")

    def close(self):
        # The reader's connection ends before the X server does (Xlib ends a process whose
        # server went away).
        if getattr(self, "reader", None) is not None:
            self.reader.close()
            self.reader = None
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        # What is left of the game's group (the web view's helpers) goes too.
        if getattr(self, "game", None) is not None:
            try:
                os.killpg(self.game.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        self.processes = []
        if getattr(self, "log_file", None):
            self.log_file.close()
        # The sandbox's log and settings stay with the screenshots for a reader of a failure.
        for name in ("logs/game.log", "settings.txt"):
            path = os.path.join(self.sandbox, name)
            if os.path.exists(path):
                shutil.copy(path, os.path.join(self.folder, os.path.basename(name)))
        remove_folder(self.home)

    # ---- waiting

    def wait(self, condition, what, limit=LIMIT):
        """Waits until condition() returns something true and returns it; fails after limit
        seconds or when the game ended while it was awaited."""
        end = time.monotonic() + limit
        while True:
            value = condition()
            if value:
                return value
            if self.game and self.game.poll() is not None:
                raise JourneyFailed("the game ended (exit code %d) while waiting for %s"
                                    % (self.game.returncode, what))
            if time.monotonic() > end:
                raise JourneyFailed("waited %d s for %s" % (limit, what))
            time.sleep(0.05)

    def read(self, name):
        """A file of the sandbox as text ('' when it is not there)."""
        try:
            with open(os.path.join(self.sandbox, name), encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def console(self):
        with open(self.output, encoding="utf-8", errors="replace") as f:
            return f.read()

    def log_count(self, pattern):
        return len(re.findall(pattern, self.read("logs/game.log"), re.M))

    def wait_log(self, pattern, after=0, what=None):
        """Waits for the game's log to hold more than `after` lines matching pattern (a regular
        expression); returns the last match."""
        def found():
            matches = re.findall(pattern, self.read("logs/game.log"), re.M)
            return matches[-1] if len(matches) > after else None
        return self.wait(found, what or "the log line /%s/" % pattern)

    def wait_console(self, pattern, after=0):
        def found():
            matches = re.findall(pattern, self.console(), re.M)
            return matches[-1] if len(matches) > after else None
        return self.wait(found, "the console line /%s/" % pattern)

    def wait_exit(self, limit=LIMIT):
        try:
            return self.game.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the game did not end within %d s" % limit)

    def setting(self, key):
        for line in self.read("settings.txt").splitlines():
            if line.startswith(key + "="):
                return line[len(key) + 1:]
        return None

    # ---- the window

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool"] + [str(a) for a in arguments], env=self.env,
                                capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def find_window(self):
        found = self.xdotool("search", "--onlyvisible", "--name", "^Brindlemark$")
        return found.split()[0] if found else None

    def geometry(self):
        text = self.xdotool("getwindowgeometry", "--shell", self.window) or ""
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def capture(self):
        if self.game.poll() is not None:
            raise JourneyFailed("the game ended (exit code %d)" % self.game.returncode)
        if self.reader is None:
            self.reader = WindowReader(self.display)
        image = self.reader.read(self.window)
        if image is not None:
            return image
        # A window the reader cannot take (another pixel layout) goes through ImageMagick.
        try:
            data = subprocess.run(["import", "-silent", "-window", self.window, "-depth", "8",
                                   "ppm:-"], env=self.env, capture_output=True, timeout=LIMIT).stdout
        except subprocess.TimeoutExpired:
            data = b""
        if not data:
            raise JourneyFailed("no screenshot of window %s" % self.window)
        return Image.from_ppm(data)

    def shot(self, step):
        """Keeps a screenshot of the window as NN-step.png and returns it."""
        self.steps += 1
        image = self.capture()
        image.write_png(os.path.join(self.folder, "%02d-%s.png" % (self.steps, step)))
        self.last = image
        return image

    def wait_screen(self, step, region=(0.0, 0.0, 1.0, 1.0), share=0.02, since=None):
        """Waits until the window differs from `since` (default: the last screenshot) in more
        than `share` of the region, then waits for the picture to settle and keeps it."""
        before = since or self.last
        self.wait(lambda: self.capture().difference(before, region) > share,
                  "the screen to change (%s)" % step)
        self.settle()
        return self.shot(step)

    def press_until_screen(self, press, step, region=(0.0, 0.0, 1.0, 1.0), share=0.02, every=3.0):
        """For a screen that takes input only after a moment and says nothing when it does (the
        won picture): presses, and presses again each `every` seconds until the window differs
        from the last screenshot; keeps the new picture."""
        before = self.last
        end = time.monotonic() + LIMIT
        while True:
            press()
            again = time.monotonic() + every
            while time.monotonic() < again:
                if self.capture().difference(before, region) > share:
                    self.settle()
                    return self.shot(step)
                time.sleep(0.05)
            if time.monotonic() > end:
                raise JourneyFailed("waited %d s for the screen to change (%s)" % (LIMIT, step))

    def wait_blinking(self, what, region, changes=3, share=0.02):
        """Waits until the region has changed `changes` times (something in it blinks: more than
        `share` of it each time)."""
        previous = self.capture()
        seen = 0

        def blinked():
            nonlocal previous, seen
            current = self.capture()
            if current.difference(previous, region) > share:
                seen += 1
                previous = current
            return seen >= changes
        self.wait(blinked, "%s to blink" % what)

    def wait_quiet(self, step, still=2.0, share=0.02):
        """Waits until the window stays nearly the same for `still` seconds (the loading
        screen's bar moves until the first screen replaces it; a menu's small animations stay
        below `share`) and keeps the picture."""
        previous = self.capture()
        since = time.monotonic()

        def quiet():
            nonlocal previous, since
            time.sleep(0.2)
            current = self.capture()
            if current.difference(previous) > share:
                since = time.monotonic()
            previous = current
            return time.monotonic() - since >= still
        self.wait(quiet, "the screen to stand still (%s)" % step)
        return self.shot(step)

    def press_until(self, press, condition, what, every=3.0):
        """For a path of screens to one event, whose screens may not take a key the moment they
        show (the first one, while it appears): presses until condition() holds. The next press
        comes once the window has changed and stood still again (the press was taken and its
        screen is there) or, when nothing changed, after `every` seconds (it was lost)."""
        end = time.monotonic() + LIMIT
        while True:
            before = self.capture()
            press()
            again = time.monotonic() + every
            changed = None
            while time.monotonic() < again:
                if condition():
                    return
                if self.game.poll() is not None:
                    raise JourneyFailed("the game ended (exit code %d) while waiting for %s"
                                        % (self.game.returncode, what))
                current = self.capture()
                if changed is not None and current.difference(changed) < 0.003:
                    break  # the new screen stands still: on with the next press
                if changed is not None or current.difference(before) > 0.02:
                    changed = current
                time.sleep(0.05)
            if time.monotonic() > end:
                raise JourneyFailed("waited %d s for %s" % (LIMIT, what))

    def press_until_log(self, press, pattern, what, every=3.0):
        """press_until() a line matching pattern is in the log."""
        self.press_until(press, lambda: re.search(pattern, self.read("logs/game.log"), re.M),
                         what, every)

    def settle(self, seconds=3.0):
        """Gives fades and slides a moment to end: returns once two screenshots a moment apart
        hardly differ, or after `seconds` (a running level never stands still). Only the
        screenshot's looks depend on it; every check waits on its own event."""
        previous = self.capture()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(0.2)
            current = self.capture()
            if current.difference(previous) < 0.003:
                return
            previous = current

    def focus(self):
        self.xdotool("windowactivate", "--sync", self.window)

    def key_events(self, kind):
        """How many key or mouse button events of the kind (KEYDOWN, KEYUP, MOUSEBUTTONDOWN,
        MOUSEBUTTONUP) the game's pump has read so far."""
        try:
            with open(self.padlog, encoding="utf-8", errors="replace") as f:
                return len(re.findall(r" EVENT %s " % kind, f.read()))
        except OSError:
            return 0

    def key(self, name, hold=HOLD):
        """Presses and releases one key or combination (X keysym names joined by '+': Return,
        Escape, Right, space, a, ctrl+z). The release is sent once the game has read every key
        of it down and `hold` seconds have passed since; returns once the game has read the
        releases (or has ended: a key may quit it)."""
        keys = len(name.split("+"))
        downs, ups = self.key_events("KEYDOWN"), self.key_events("KEYUP")
        self.xdotool("keydown", name)
        self.wait(lambda: self.key_events("KEYDOWN") >= downs + keys,
                  "the game to read the key %s down" % name)
        time.sleep(hold)
        self.xdotool("keyup", name)
        game = self.game
        self.game = None  # an ended game is no failure here
        try:
            self.wait(lambda: self.key_events("KEYUP") >= ups + keys or game.poll() is not None,
                      "the game to read the key %s up" % name)
        finally:
            self.game = game

    def hold(self, name, seconds):
        self.key(name, hold=seconds)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def click(self, fx, fy):
        """A left click at a point given as fractions of the window's width and height. As with
        a key, the release is sent once the game has read the press and `HOLD` seconds have
        passed, and the click returns once the game has read the release (or has ended)."""
        width, height = self.geometry()
        self.xdotool("mousemove", "--window", self.window, int(fx * width), int(fy * height))
        self.button_down(1)
        time.sleep(HOLD)
        self.button_up(1)

    def button_down(self, button):
        downs = self.key_events("MOUSEBUTTONDOWN")
        self.xdotool("mousedown", button)
        self.presses += 1
        self.wait(lambda: self.key_events("MOUSEBUTTONDOWN") > downs,
                  "the game to read the mouse button %d down" % button)

    def button_up(self, button):
        ups = self.key_events("MOUSEBUTTONUP")
        self.xdotool("mouseup", button)
        game = self.game
        self.game = None  # an ended game is no failure here
        try:
            self.wait(lambda: self.key_events("MOUSEBUTTONUP") > ups or game.poll() is not None,
                      "the game to read the mouse button %d up" % button)
        finally:
            self.game = game

    # ---- the scripted pad

    def pad(self, line, or_ended=False):
        """Appends one line to the scripted pad and waits until the game applied it (or, with
        or_ended, until it ended: a release after the press that quit the game)."""
        before = self.console().count("PADSCRIPT " + line)
        with open(self.padscript, "a") as out:
            out.write(line + "\n")
        game = self.game
        self.game = None if or_ended else game  # an ended game is no failure then
        try:
            self.wait(lambda: self.console().count("PADSCRIPT " + line) > before
                      or (or_ended and game.poll() is not None),
                      "the pad line '%s' to be applied" % line)
        finally:
            self.game = game

    def pad_button(self, button, hold=HOLD):
        """Presses and releases a pad button; the game sees the press for at least one update,
        as the release is written only once the press was applied."""
        self.pad("button %d 1" % button)
        time.sleep(hold)
        self.pad("button %d 0" % button, or_ended=True)
