"""The crawl: every screen of the game entered, used and left with one device alone (the keyboard,
the mouse or the scripted pad), in one start of the game per device, with a screenshot of each.

SCREENS is the table of the game's screens: how each is reached and left, and which walk visits
it. A screen added to the game joins the table, and the walks visit it. `python3 crawl.py`
prints the table.
"""

# What each walk does on a screen is in the walk below; this table says where the screens are.
# variant: "page" (the menu page), "nopage" (the game's own screens without it) or "both".
# walked: True when the crawl visits it; otherwise `note` says which journey covers it, or what
# it waits for.
SCREENS = [
    {"name": "first-start", "variant": "both", "walked": True,
     "reach": "the first start of the game (Controls.Pick unset)",
     "leave": "a choice: a click on a layout, Left/Right and Return, the pad's d-pad and A"},
    {"name": "main-menu", "variant": "page", "walked": True,
     "reach": "after the first start, or back from any of the page's screens",
     "leave": "one of its entries; Quit (with its question) ends the game"},
    {"name": "level-list", "variant": "page", "walked": True,
     "reach": "main menu > Play", "leave": "Back, Escape, the pad's B; a level card starts it"},
    {"name": "my-levels", "variant": "page", "walked": True,
     "reach": "main menu > My levels", "leave": "Back, Escape, the pad's B"},
    {"name": "replays", "variant": "page", "walked": True,
     "reach": "main menu > Replays", "leave": "Back, Escape, the pad's B"},
    {"name": "community", "variant": "page", "walked": True,
     "reach": "main menu > Community", "leave": "Back, Escape, the pad's B"},
    {"name": "settings", "variant": "page", "walked": True,
     "reach": "main menu > Settings, or the pause screen > Settings",
     "leave": "Back, Escape, the pad's B"},
    {"name": "setup", "variant": "both", "walked": False,
     "reach": "settings > Controls and keys, main menu > Controls, or the game's pause menu > SETUP",
     "leave": "DONE, Escape",
     "note": "journey.setup (mouse); keyboard and pad focus wait for the dialog toolkit's focus"},
    {"name": "control-picker", "variant": "both", "walked": False,
     "reach": "setup > CONTROLS: TWEAK > a key", "leave": "a key pressed, Escape",
     "note": "journey.setup (mouse)"},
    {"name": "message-box", "variant": "both", "walked": False,
     "reach": "the game's pause menu > RESTART LEVEL with Ask before restarting on",
     "leave": "YES / NO, Escape", "note": "waits for the dialog toolkit's focus"},
    {"name": "level", "variant": "both", "walked": True,
     "reach": "level list > a level (page); the game's level list > an entry (no page)",
     "leave": "the pause screen's Quit level"},
    {"name": "pause", "variant": "both", "walked": True,
     "reach": "Escape, the pad's Start or the round pause button at the top left, in a level",
     "leave": "Resume (also Escape, the pad's B); Quit level leaves the level"},
    {"name": "map", "variant": "both", "walked": True,
     "reach": "the pause screen > Map, or Tab / the pad's Back in a level",
     "leave": "back (Escape, the pad's B) to the pause screen; a click, Tab or the pad's A resumes"},
    {"name": "won", "variant": "both", "walked": False,
     "reach": "a level won", "leave": "Next level / Continue, Return, a click",
     "note": "journey.win (keyboard)"},
    {"name": "replay-viewer", "variant": "both", "walked": False,
     "reach": "Replays > a run, or VZD_RUN", "leave": "Escape, the pause button",
     "note": "journey.watch; its Escape waits for the replay viewer's helper"},
    {"name": "editor", "variant": "page", "walked": False,
     "reach": "My levels > New level", "leave": "Done",
     "note": "journey.mylevels (keyboard); its mouse tools wait for the editor's helper"},
    {"name": "editor-test-run", "variant": "page", "walked": False,
     "reach": "editor > Test", "leave": "the pause button or Escape, then Back to editor",
     "note": "journey.mylevels (keyboard)"},
    {"name": "quit-question", "variant": "page", "walked": True,
     "reach": "main menu > Quit", "leave": "Stay (back to the menu) or Quit (the game ends)"},
    {"name": "own-level-list", "variant": "nopage", "walked": True,
     "reach": "start without the menu page; leaving a level",
     "leave": "an entry starts it; Escape, the pad's Start ends the game"},
]

# The page's main menu, top to bottom, and the page's pause screen.
MAIN = ["Play", "My levels", "Replays", "Community", "Settings", "Controls", "Quit"]
PAUSE = ["Resume", "Restart", "Map", "Settings", "Quit level"]
# Where the mouse finds them in the default window (fractions of its width and height).
MAIN_AT = {name: (0.83, 0.18 + 0.106 * i) for i, name in enumerate(MAIN)}
# The Back button of each of the page's screens, and the pause screen's entries.
# Each is clicked where the screen it leads back to has no control, so that the release of the
# click lands on nothing there.
BACK_AT = {"level-list": (0.972, 0.66), "my-levels": (0.65, 0.16), "replays": (0.64, 0.88),
           "community": (0.21, 0.39), "settings": (0.4, 0.82)}
PAUSE_AT = {name: (0.5, 0.326 + 0.107 * i) for i, name in enumerate(PAUSE)}
# The level list's first card, the quit question's Quit, the game's own level list's first
# entry and the cross of the game's pause menu.
LEVEL_ONE_AT = (0.14, 0.24)
QUIT_AT = (0.64, 0.54)
OWN_LEVEL_ONE_AT = (0.5, 0.335)
CROSS_AT = {"MAP": (0.5, 0.27), "QUIT": (0.75, 0.5)}
# The round pause button at the top left of the play screen.
PAUSE_BUTTON_AT = (15.0 / 569.0, 16.0 / 320.0)

PAD_A, PAD_B, PAD_BACK, PAD_START = 0, 1, 4, 6
PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT = 11, 12, 13, 14
AXIS_LEFTX = 0


class Device:
    """One device's way of doing the crawl's actions."""

    def __init__(self, g, kind):
        self.g = g
        self.kind = kind

    def confirm(self):
        if self.kind == "pad":
            self.g.pad_button(PAD_A)
        else:
            self.g.key("Return")

    def back(self):
        if self.kind == "pad":
            self.g.pad_button(PAD_B)
        else:
            self.g.key("Escape")

    def move(self, direction, times=1):
        buttons = {"Up": PAD_UP, "Down": PAD_DOWN, "Left": PAD_LEFT, "Right": PAD_RIGHT}
        for _ in range(times):
            if self.kind == "pad":
                self.g.pad_button(buttons[direction])
            else:
                self.g.key(direction)

    def pick(self, entries, name, at=None):
        """Chooses an entry of a list whose focus starts on its first entry."""
        if self.kind == "mouse":
            self.g.click(*at[name])
        else:
            self.move("Down", entries.index(name))
            self.confirm()

    def leave(self, screen):
        if self.kind == "mouse":
            self.g.click(*BACK_AT[screen])
        else:
            self.back()

    def pause(self):
        if self.kind == "pad":
            self.g.pad_button(PAD_START)
        elif self.kind == "mouse":
            self.g.click(*PAUSE_BUTTON_AT)
        else:
            self.g.key("Escape")

    def pan(self):
        """Moves the map a little."""
        if self.kind == "pad":
            before = self.g.last
            self.g.pad("axis %d 32767" % AXIS_LEFTX)
            self.g.wait(lambda: self.g.capture().difference(before) > 0.01, "the map to move")
            self.g.pad("axis %d 0" % AXIS_LEFTX)
            self.g.settle()
            self.g.shot("map-panned")
        elif self.kind == "mouse":
            width, height = self.g.geometry()
            self.g.xdotool("mousemove", "--window", self.g.window, width // 2, height // 2)
            self.g.xdotool("mousedown", 1)
            for step in range(1, 6):
                self.g.xdotool("mousemove", "--window", self.g.window,
                               width // 2 - 20 * step, height // 2)
            self.g.xdotool("mouseup", 1)
            self.g.wait_screen("map-panned", share=0.01)
        else:
            self.g.hold("Right", 0.6)
            self.g.wait_screen("map-panned", share=0.01)


PAGE_LISTS = [("level-list", "Play"), ("my-levels", "My levels"), ("replays", "Replays"),
              ("community", "Community"), ("settings", "Settings")]


def share_of(image, region, test):
    """The share (0 to 1) of sampled pixels in the region (fractions) that pass test(r, g, b)."""
    x0, y0 = int(region[0] * image.width), int(region[1] * image.height)
    x1, y1 = int(region[2] * image.width), int(region[3] * image.height)
    hits = total = 0
    for y in range(y0, y1, 3):
        row = y * image.width * 3
        for x in range(x0, x1, 3):
            r, gr, b = image.pixels[row + x * 3:row + x * 3 + 3]
            total += 1
            hits += 1 if test(r, gr, b) else 0
    return hits / total if total else 0.0


def amber(r, g, b):
    return r > 200 and g > 120 and b < 110


def green(r, g, b):
    return g > 150 and r < 100 and b < 100


# What marks a screen as fully drawn: its region and colour, found in at least a share of it.
# The page's pause screen shows its amber Resume button; the map its green bands.
MARKS = {"main": ((0.7, 0.14, 0.95, 0.22), amber, 0.3),
         "pause": ((0.41, 0.29, 0.59, 0.36), amber, 0.3),
         "map": ((0.0, 0.9, 1.0, 1.0), green, 0.02)}


def wait_drawn(g, step, mark):
    """Waits until the screen shows its mark (the page draws a screen in parts: a changed
    picture alone is not the finished screen), then keeps it."""
    region, test, share = MARKS[mark]
    g.wait(lambda: share_of(g.capture(), region, test) >= share, "the %s to be drawn" % step)
    g.settle()
    return g.shot(step)


def use(g, d, screen):
    """Uses one control of a screen (moves the focus; the mouse points at the middle) and keeps
    the picture."""
    if d.kind == "mouse":
        width, height = g.geometry()
        g.xdotool("mousemove", "--window", g.window, width // 2, height // 2)
    else:
        d.move("Down")
    g.settle()
    g.shot(screen + "-used")


# Seconds within which a choice on the first-start question shows, on a busy machine too.
CHOICE_SHOWS = 3


def first_start(g, d, page):
    question = g.wait_quiet("first-start")
    if d.kind == "mouse":
        g.click(0.25, 0.5)
    else:
        d.confirm()
    # The choice shows at once: the question's hint says what was chosen, or the next screen is
    # already there when the start-up after it is quick; the question never stands unchanged
    # while the start-up goes on (it once did, for seconds).
    answered = lambda: g.capture().difference(question, (0.0, 0.75, 1.0, 0.9)) >= 0.01
    g.wait(answered, "the choice to show", limit=CHOICE_SHOWS)
    g.shot("first-start-chosen")
    g.wait(lambda: g.setting("Controls.Pick") == "false", "the controls question to be answered")


def level_started(g):
    g.wait_log(r"^.* Level: started data://NOVICELEVEL\.wumble,")
    g.settle()
    g.shot("level")


def pause_screen(g, step, page):
    """The pause screen: the page's, fully drawn, or the game's cross."""
    if page:
        return wait_drawn(g, step, "pause")
    return g.wait_screen(step)


def map_and_back(g, d, page, open_map):
    """From the pause screen: the map, panned, then back to the pause screen (a click resumes
    instead: the mouse pauses again with the round button)."""
    open_map()
    wait_drawn(g, "map", "map")
    d.pan()
    if d.kind == "mouse":
        g.click(0.5, 0.5)
        g.wait_screen("resumed-from-map")
        d.pause()
        pause_screen(g, "pause-again", page)
    else:
        d.back()
        pause_screen(g, "pause-from-map", page)
        check(g.game.poll() is None, "the game runs on")


def check(condition, what):
    from journey_session import JourneyFailed
    if not condition:
        raise JourneyFailed(what)
    print("ok:", what)


def walk_page(g, d):
    first_start(g, d, True)
    wait_drawn(g, "main-menu", "main")
    for screen, entry in PAGE_LISTS:
        d.pick(MAIN, entry, MAIN_AT)
        g.wait_screen(screen)
        use(g, d, screen)
        d.leave(screen)
        g.wait_screen("main-menu-from-" + screen)
    # A level: Play, the suggested first level.
    d.pick(MAIN, "Play", MAIN_AT)
    g.wait_screen("level-list-again")
    if d.kind == "mouse":
        g.click(*LEVEL_ONE_AT)
    else:
        d.confirm()
    level_started(g)
    d.pause()
    pause_screen(g, "pause", True)
    map_and_back(g, d, True, lambda: d.pick(PAUSE, "Map", PAUSE_AT))
    d.pick(PAUSE, "Settings", PAUSE_AT)
    g.wait_screen("settings-from-pause")
    d.leave("settings")
    pause_screen(g, "pause-from-settings", True)
    d.pick(PAUSE, "Quit level", PAUSE_AT)
    g.wait_log(r"^.* Level: ended, recording .* finished")
    g.wait_screen("level-list-after-level")
    d.leave("level-list")
    g.wait_screen("main-menu-after-level")
    d.pick(MAIN, "Quit", MAIN_AT)
    g.wait_screen("quit-question")
    if d.kind == "mouse":
        g.click(*QUIT_AT)
    else:
        d.confirm()  # Quit has the focus
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def walk_nopage(g, d):
    first_start(g, d, False)
    g.wait_quiet("own-level-list")
    use(g, d, "own-level-list")
    if d.kind == "mouse":
        g.click(*OWN_LEVEL_ONE_AT)
    else:
        d.move("Up")
        d.confirm()
    level_started(g)
    d.pause()
    g.wait_screen("pause")
    if d.kind == "mouse":
        open_map = lambda: g.click(*CROSS_AT["MAP"])
    else:
        open_map = lambda: (d.move("Up"), d.confirm())
    map_and_back(g, d, False, open_map)
    if d.kind == "mouse":
        g.click(*CROSS_AT["QUIT"])
    else:
        # Back on the cross with the frame on the map: down to resume, right to quit.
        d.move("Down")
        d.move("Right")
        d.confirm()
    g.wait_log(r"^.* Level: ended, recording .* finished")
    g.wait_screen("own-level-list-after-level")
    if d.kind == "mouse":
        g.game.terminate()  # the list has no quit of its own: the desktop ends the game
    elif d.kind == "pad":
        g.pad_button(PAD_START)
    else:
        g.key("Escape")
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def crawl(kind):
    def journey(g, page):
        d = Device(g, kind)
        walk_page(g, d) if page else walk_nopage(g, d)
    return journey


def table():
    lines = ["| screen | with | reach | leave | crawl |", "|---|---|---|---|---|"]
    for s in SCREENS:
        lines.append("| %s | %s | %s | %s | %s |" % (
            s["name"], s["variant"], s["reach"], s["leave"],
            "walked" if s["walked"] else s.get("note", "")))
    return "\n".join(lines)


if __name__ == "__main__":
    print(table())
