"""The crawl: every screen of the game entered, used and left with one device alone (the keyboard,
the mouse or the scripted pad), in one start of the game per device, with a screenshot of each.

SCREENS is the table of the game's screens: how each is reached and left, and which walk visits
it. A screen added to the game joins the table, and the walks visit it. `python3 crawl.py`
prints the table.
"""

import os
import time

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
    {"name": "setup", "variant": "both", "walked": True,
     "reach": "settings > Controls and keys (walked, over a level in play), main menu > Controls, "
              "or the game's pause menu > SETUP (walked)",
     "leave": "DONE, Escape, the pad's B"},
    {"name": "setup-controls", "variant": "both", "walked": True,
     "reach": "setup > CONTROLS: TWEAK",
     "leave": "the header's back arrow (clicked, or focused with Up and Left and chosen: walked) "
              "back to setup; DONE, Escape, the pad's B (the whole dialog)"},
    {"name": "control-picker", "variant": "both", "walked": True,
     "reach": "setup > CONTROLS > a key or pad-button field",
     "leave": "a key or pad button pressed (it is taken), a click elsewhere (nothing is taken)"},
    {"name": "message-box", "variant": "nopage", "walked": True,
     "reach": "the game's pause menu > RESTART LEVEL with Ask before restarting on",
     "leave": "YES / NO, Escape, the pad's B (NO)"},
    {"name": "level", "variant": "both", "walked": True,
     "reach": "level list > a level (page); the game's level list > an entry (no page)",
     "leave": "the pause screen's Quit level"},
    {"name": "pause", "variant": "both", "walked": True,
     "reach": "Escape, the pad's Start or the round pause button at the top left, in a level",
     "leave": "Resume (also Escape, the pad's B); Quit level leaves the level",
     "note": "the page's hint names the controls of the device that paused (checked)"},
    {"name": "map", "variant": "both", "walked": True,
     "reach": "the pause screen > Map, or Tab / the pad's Back in a level",
     "leave": "back (Escape, the pad's B) to the pause screen; a click, Tab or the pad's A resumes"},
    {"name": "won", "variant": "both", "walked": True,
     "reach": "a level won (walked: the editor's test run, won by the level's solution)",
     "leave": "Next level / Continue / Back to editor, Return, the pad's A, a click",
     "note": "the game's own won picture without the page: journey.win (keyboard)"},
    {"name": "replay-viewer", "variant": "both", "walked": True,
     "reach": "Replays > a run (walked), or VZD_RUN",
     "leave": "pause (Escape, the pad's Start, the round pause button), then QUIT LEVEL",
     "note": "without the page (VZD_RUN): journey.watch (mouse)"},
    {"name": "editor", "variant": "page", "walked": True,
     "reach": "My levels > New level", "leave": "Done"},
    {"name": "editor-test-run", "variant": "page", "walked": True,
     "reach": "editor > Test", "leave": "won: Back to editor; or the pause screen's Back to editor"},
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
# The Back button of each of the page's screens, and the pause screen's entries. The level
# list's Back is clicked in its middle, over the main menu's Settings: one click acts once, on
# the screen it was made on (it once also opened Settings under load).
BACK_AT = {"level-list": (0.86, 0.63), "my-levels": (0.65, 0.16), "replays": (0.64, 0.88),
           "community": (0.21, 0.39), "settings": (0.4, 0.82)}
PAUSE_AT = {name: (0.5, 0.326 + 0.107 * i) for i, name in enumerate(PAUSE)}
# The page's settings screen, top to bottom, and where the mouse finds its "Controls and keys".
SETTINGS = ["Sound volume", "Music volume", "Fewer flashes", "Ask before restarting",
            "Full screen", "Controls and keys", "Back"]
SETTINGS_AT = {"Controls and keys": (0.5, 0.72)}
# Its title (the pause screen has none there).
SETTINGS_TITLE = (0.2, 0.02, 0.4, 0.12)
# A band left of the pause panel, below its title: only the paused level shows there.
BESIDE_PAUSE_PANEL = (0.02, 0.15, 0.33, 0.95)
# The level list's first card, the quit question's Quit, the game's own level list's first
# entry and the cross of the game's pause menu.
LEVEL_ONE_AT = (0.14, 0.24)
QUIT_AT = (0.64, 0.54)
OWN_LEVEL_ONE_AT = (0.5, 0.335)
CROSS_AT = {"MAP": (0.5, 0.27), "QUIT": (0.75, 0.5), "SETUP": (0.5, 0.80),
            "RESTART": (0.25, 0.5)}
# The message box's NO.
NO_AT = (0.62, 0.585)
# Replays' newest run, My levels' New level, the name question's Create, the editor's grid and
# its buttons, and the won screen's "Back to editor" after a test run.
RUN_ONE_AT = (0.5, 0.3)
NEW_LEVEL_AT = (0.3, 0.16)
# My levels' Back once a level is listed (the buttons then stand further left).
MY_LEVELS_BACK_AT = (0.58, 0.165)
CREATE_AT = (0.63, 0.59)
EDITOR_GRID = (0.3, 0.2, 0.7, 0.9)
EDITOR_AT = {"Test": (0.58, 0.045), "Done": (0.68, 0.045)}
BACK_TO_EDITOR_AT = (0.5, 0.505)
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

    def leave(self, screen, at=None):
        if self.kind == "mouse":
            self.g.click(*(at or BACK_AT[screen]))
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
            self.g.button_down(1)
            for step in range(1, 6):
                self.g.xdotool("mousemove", "--window", self.g.window,
                               width // 2 - 20 * step, height // 2)
            self.g.button_up(1)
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
# The page's main menu its big amber name (and, with the focus on Play, an amber Play); its other
# screens their amber title at the top left; the page's pause screen its amber Resume button; the map its green bands; the game's own
# pause menu (its cross) the green RESUME GAME in its middle.
MARKS = {"main": ((0.7, 0.14, 0.95, 0.22), amber, 0.3),
         "menu": ((0.15, 0.52, 0.6, 0.62), amber, 0.2),
         "title": ((0.0, 0.02, 0.45, 0.12), amber, 0.015),
         "pause": ((0.41, 0.29, 0.59, 0.36), amber, 0.3),
         "map": ((0.0, 0.9, 1.0, 1.0), green, 0.02),
         "cross": ((0.47, 0.45, 0.53, 0.55), green, 0.3)}


def wait_drawn(g, step, mark):
    """Waits until the screen shows its mark (the page draws a screen in parts: a changed
    picture alone is not the finished screen), then keeps it."""
    region, test, share = MARKS[mark]
    g.wait(lambda: share_of(g.capture(), region, test) >= share, "the %s to be drawn" % step)
    g.settle()
    return g.shot(step)


# The page's hint at the bottom right of a screen over a level: the band it stands in, and where
# its text begins in the default window for each device's words ("Arrows move · Enter select ·
# Esc back", "A select or type · B back", "Click to choose"; the text is right-aligned, so the
# longer it is, the further left it begins).
HINT_BAND = (0.4, 0.94, 1.0, 0.995)
HINT_BEGINS = {"keyboard": (0.68, 0.78), "pad": (0.78, 0.86), "mouse": (0.86, 0.97)}


def hint_begins(image):
    """Where the text of the hint band begins (a fraction of the width), or None without text."""
    x0, y0 = int(HINT_BAND[0] * image.width), int(HINT_BAND[1] * image.height)
    x1, y1 = int(HINT_BAND[2] * image.width), int(HINT_BAND[3] * image.height)
    for x in range(x0, x1):
        for y in range(y0, y1):
            i = (y * image.width + x) * 3
            if sum(image.pixels[i:i + 3]) > 330:
                return x / image.width
    return None


def check_hint(g, d, image, screen):
    begins = hint_begins(image)
    low, high = HINT_BEGINS[d.kind]
    check(begins is not None and low <= begins < high,
          "the %s's hint names the %s's controls (its text begins at %s)"
          % (screen, d.kind, "nothing" if begins is None else "%.3f" % begins))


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
    # The press that chose is spent there: the next screen (the page's main menu, which then
    # shows, not the level list its Play would open; the game's own list) does not take it. A
    # second press here would be a press of its own, which a page that is already up takes.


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


def drag(g, start, end, steps=8, button=1):
    """Presses a mouse button at start, moves in steps to end (fractions of the window), releases."""
    width, height = g.geometry()
    g.xdotool("mousemove", "--window", g.window, int(start[0] * width), int(start[1] * height))
    g.button_down(button)
    time.sleep(0.15)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i / steps
        y = start[1] + (end[1] - start[1]) * i / steps
        g.xdotool("mousemove", "--window", g.window, int(x * width), int(y * height))
        time.sleep(0.05)
    time.sleep(0.15)
    g.button_up(button)


def lit_share(image, fy, fx0, fx1):
    """The share of the pixels along a row (fractions of the picture) that are light."""
    y = int(fy * image.height)
    xs = range(int(fx0 * image.width), int(fx1 * image.width))
    lit = 0
    for x in xs:
        i = (y * image.width + x) * 3
        if sum(image.pixels[i:i + 3]) > 200:
            lit += 1
    return lit / max(1, len(xs))


def history_step(path):
    """The step a kept undo history is at (its second field), or None while there is none."""
    try:
        with open(path, "rb") as f:
            data = f.read(4)
    except OSError:
        return None
    return data[3] if len(data) == 4 and data[0] == 0x08 and data[2] == 0x10 else None


def check(condition, what):
    from journey_session import JourneyFailed
    if not condition:
        raise JourneyFailed(what)
    print("ok:", what)


# The settings dialog's pages, top to bottom, as far as the crawl walks them: the rows that take
# the focus (headers and spacers do not).
SETUP_ROWS = ["Sound volume", "Music volume", "Controls", "No flashes", "Restart confirm"]
CONTROLS_ROWS = ["Left", "Right", "Up", "Down", "Jump", "Shoot", "Rocket", "Rocket up",
                 "Zoom in", "Zoom out", "Show map", "Menu", "Use controller",
                 "Pad jump", "Pad shoot"]
# Where the mouse finds the dialog's controls in the default window: CONTROLS' TWEAK, the key
# field of UP, DONE, the back arrow, and the title band (no control: a click there ends a key
# grab).
SETUP_AT = {"tweak": (0.85, 0.70), "up-field": (0.78, 0.63), "done": (0.9, 0.1),
            "arrow": (0.07, 0.1), "title": (0.5, 0.1)}
# The dialog's page title in the header (SETUP or CONTROLS).
DIALOG_TITLE = (0.3, 0.02, 0.7, 0.18)
# The key fields' column of the CONTROLS page.
FIELDS = (0.6, 0.2, 0.95, 0.95)
# Window sizes the dialog is looked at in: the smallest the game allows, a large one and one
# narrower than the page (letterboxed).
WINDOW_SIZES = [(569, 320), (1280, 720), (1024, 768)]
PAD_LB = 9


def look_at_sizes(g, step):
    """Screenshots of the open dialog at the smallest and a large window size, then back."""
    width, height = g.geometry()
    for w, h in WINDOW_SIZES:
        g.xdotool("windowsize", g.window, w, h)
        g.wait(lambda: g.geometry() == (w, h), "the window to take %d x %d" % (w, h))
        g.wait_screen("%s-%dx%d" % (step, w, h))
    g.xdotool("windowsize", g.window, width, height)
    g.wait(lambda: g.geometry() == (width, height), "the window to come back")
    g.wait_screen("%s-again" % step)


def setup_dialog(g, d):
    """The settings dialog, just opened: its SETUP page used, its CONTROLS page, the picker of a
    key (keyboard: UP to W) or a pad button (pad: SHOOT to the left shoulder), which the mouse
    opens and ends with a click elsewhere; back to the SETUP page with the header's arrow (clicked,
    or focused from the done button beside it), and the dialog is left (back, or DONE)."""
    setup = g.wait_screen("setup")
    if d.kind == "keyboard":
        look_at_sizes(g, "setup")
    use(g, d, "setup")
    if d.kind == "mouse":
        g.click(*SETUP_AT["tweak"])
    else:
        d.move("Down", SETUP_ROWS.index("Controls") - 1)
        g.shot("controls-focused")
        d.confirm()
    g.wait_screen("controls")
    if d.kind == "mouse":
        g.click(*SETUP_AT["up-field"])
    else:
        d.move("Down", CONTROLS_ROWS.index("Pad shoot" if d.kind == "pad" else "Up"))
        g.settle()
        g.shot("row-focused")
        d.confirm()
    # While the field waits for a key it blinks its prompt.
    g.wait_blinking("the picker's field", region=FIELDS, share=0.004)
    g.shot("picker")
    if d.kind == "pad":
        g.pad_button(PAD_LB)
        g.wait(lambda: g.setting("Controls.Pad.Shoot") == str(PAD_LB),
               "settings.txt to keep Shoot on the left shoulder")
    elif d.kind == "keyboard":
        g.key("w")
        g.wait(lambda: g.setting("Controls.Up") == "26", "settings.txt to keep Up on W")
    else:
        g.click(*SETUP_AT["title"])
    # The field stops blinking and shows its key.
    g.wait_quiet("picker-left", still=1.5, share=0.001)
    if d.kind == "keyboard":
        look_at_sizes(g, "controls")
    controls = g.last
    # Back a page with the arrow: the keys and the pad go up from the focused row to DONE, then
    # left to the arrow.
    if d.kind == "mouse":
        g.click(*SETUP_AT["arrow"])
    else:
        row = CONTROLS_ROWS.index("Pad shoot" if d.kind == "pad" else "Up")
        d.move("Up", row + 1)
        d.move("Left")
        g.settle()
        g.shot("arrow-focused")
        d.confirm()
    back = g.wait_screen("setup-from-arrow", region=DIALOG_TITLE)
    check(back.difference(setup, DIALOG_TITLE) < 0.02 and
          back.difference(controls, DIALOG_TITLE) > 0.02,
          "the arrow leads back to the SETUP page, and the dialog stays open")
    if d.kind == "mouse":
        g.click(*SETUP_AT["done"])
    else:
        d.back()
    g.wait_screen("setup-left")
    check(g.game.poll() is None, "the game runs on after the dialog")


def replay_viewer(g, d):
    """Replays > the newest run: the viewer plays it, is paused with the device and left through
    the pause menu's QUIT LEVEL, back to Replays."""
    wait_drawn(g, "replays-with-a-run", "title")
    if d.kind == "mouse":
        g.click(*RUN_ONE_AT)
    else:
        d.confirm()  # the newest run has the focus
    g.wait_log(r"^.* Level: started \S+ \(a replay\)")
    g.wait_screen("viewer")
    d.pause()
    wait_drawn(g, "viewer-paused", "cross")
    check("REPLAY FAILED" not in g.console(), "the viewer plays the run")
    if d.kind == "mouse":
        g.click(*CROSS_AT["QUIT"])
    else:
        d.move("Right")
        d.confirm()
    wait_drawn(g, "replays-after-viewer", "title")


ENDED = r"^.* Level: ended, recording .* finished"


def editor(g, d):
    """My levels > New level, named (the keyboard types a name, the mouse and the pad take the
    one proposed), the editor used with the device (the keyboard and the pad put a block with the
    grid's cursor, the keyboard takes it back with Ctrl+Z; the mouse paints a row by dragging),
    its test run won (the level's solution plays), the won screen's "Back to editor", Done, and
    the level listed in My levels."""
    name = "Journey level" if d.kind == "keyboard" else "My level 1"
    wait_drawn(g, "my-levels-again", "title")
    if d.kind == "mouse":
        g.click(*NEW_LEVEL_AT)
    else:
        d.confirm()  # New level has the focus
    g.wait_screen("name-question")
    if d.kind == "keyboard":
        # The field opens with its proposed name selected, so typing replaces it.
        g.type(name)
        g.wait_screen("name-typed", region=(0.25, 0.4, 0.75, 0.6))
    if d.kind == "mouse":
        g.click(*CREATE_AT)
    elif d.kind == "pad":
        # A pad cannot type: the proposed name stays. Down from the field to Cancel, right to
        # Create.
        d.move("Down")
        d.move("Right")
        g.settle()
        g.shot("create-focused")
        d.confirm()
    else:
        d.confirm()  # Return in the field creates
    level_file = os.path.join(g.sandbox, "EXTRALEVELS64", name + ".zibble")
    g.wait(lambda: os.path.exists(level_file), "the new level's file")
    g.wait_screen("editor")
    # The editor takes keys once built: the next key waits until the screen has stood still (a
    # loaded machine paints it in steps).
    g.wait_quiet("editor-built", still=1.0)
    history = os.path.join(g.sandbox, "PUBLISHING64", name + ".undo")
    before = g.shot("before-edit")
    ended = g.log_count(ENDED)
    if d.kind == "mouse":
        # One stroke of the left button across the grid paints every cell it passes.
        drag(g, (0.36, 0.27), (0.64, 0.27))
        g.wait(lambda: history_step(history) == 1, "the dragged stroke in the undo history")
        painted = g.wait_screen("dragged", region=EDITOR_GRID, share=0.004)
        before_lit = lit_share(before, 0.27, 0.38, 0.62)
        after_lit = lit_share(painted, 0.27, 0.38, 0.62)
        check(after_lit - before_lit > 0.5, "the drag painted the row of cells it crossed "
              "(lit %.2f before, %.2f after)" % (before_lit, after_lit))
        g.click(*EDITOR_AT["Test"])
    else:
        # A block put above the robot with the grid's cursor.
        d.move("Up", 3)
        d.confirm()
        g.wait(lambda: history_step(history) == 1, "the block in the undo history")
        g.shot("block-put")
        if d.kind == "keyboard":
            g.key("ctrl+z")
            g.wait(lambda: history_step(history) == 0, "Ctrl+Z to undo the block")
            g.shot("block-undone")
        # From the grid to the buttons (Save, Undo, Redo, Test, Done; the one of Undo and Redo
        # with nothing to do is greyed out and passed over), then Test.
        d.back()
        d.move("Right", 2)
        g.shot("test-focused")
        d.confirm()
    g.wait_log(r"^.* Level: started .*%s\.zibble," % name)
    g.wait_log(r"^.* Level: won at \d+ ticks")
    g.wait_screen("won")
    g.settle()
    g.shot("won-settled")
    if d.kind == "mouse":
        g.click(*BACK_TO_EDITOR_AT)
    else:
        d.confirm()  # Back to editor has the focus
    g.wait_log(ENDED, after=ended)
    g.wait_screen("editor-again")
    g.wait_quiet("editor-again-built", still=1.0)
    if d.kind == "mouse":
        g.click(*EDITOR_AT["Done"])
    else:
        d.back()
        d.move("Right", 3)  # Done
        d.confirm()
    wait_drawn(g, "my-levels-listed", "title")
    check(os.path.exists(level_file), "the level is kept in EXTRALEVELS64")


def walk_page(g, d):
    first_start(g, d, True)
    wait_drawn(g, "main-menu", "main")
    for screen, entry in PAGE_LISTS:
        d.pick(MAIN, entry, MAIN_AT)
        # The next click waits for the screen to be drawn: a changed picture may be the click's
        # own feedback on the main menu, still in place, where the click would land instead.
        wait_drawn(g, screen, "title")
        use(g, d, screen)
        d.leave(screen)
        back = wait_drawn(g, "main-menu-from-" + screen, "menu")
        # Only the main menu, once settled: nothing beneath the click (or the key) acted too.
        check(share_of(back, *MARKS["menu"][:2]) >= MARKS["menu"][2],
              "one Back from %s leads to the main menu only" % screen)
    # A level: Play, the suggested first level.
    d.pick(MAIN, "Play", MAIN_AT)
    wait_drawn(g, "level-list-again", "title")
    if d.kind == "mouse":
        g.click(*LEVEL_ONE_AT)
    else:
        d.confirm()
    level_started(g)
    d.pause()
    first_pause = pause_screen(g, "pause", True)
    check_hint(g, d, first_pause, "pause screen")
    # The first level's dirt wall, dimmed, beside the panel: not the page's bluish backdrop.
    check(share_of(first_pause, BESIDE_PAUSE_PANEL, lambda r, gr, b: r > b) >= 0.8,
          "the level shows beside the pause panel")
    map_and_back(g, d, True, lambda: d.pick(PAUSE, "Map", PAUSE_AT))
    d.pick(PAUSE, "Settings", PAUSE_AT)
    settings = wait_drawn(g, "settings-from-pause", "title")
    # The game's own settings dialog over the level in play: settings > Controls and keys.
    d.pick(SETTINGS, "Controls and keys", SETTINGS_AT)
    setup_dialog(g, d)
    # The press that left the dialog went nowhere else: the settings screen is still there.
    check(g.last.difference(settings, SETTINGS_TITLE) < 0.02,
          "the settings screen stays when the dialog closes")
    d.leave("settings")
    again = pause_screen(g, "pause-from-settings", True)
    # Beside the pause panel the dimmed level shows as at the first pause, not what the settings
    # screen (or its backdrop) left in the page's picture.
    check(again.difference(first_pause, BESIDE_PAUSE_PANEL) < 0.05,
          "the level shows beside the pause panel after the settings screen")
    d.pick(PAUSE, "Quit level", PAUSE_AT)
    g.wait_log(r"^.* Level: ended, recording .* finished")
    wait_drawn(g, "level-list-after-level", "title")
    d.leave("level-list")
    wait_drawn(g, "main-menu-after-level", "main")
    # The run just left, watched.
    d.pick(MAIN, "Replays", MAIN_AT)
    replay_viewer(g, d)
    d.leave("replays")
    wait_drawn(g, "main-menu-after-viewer", "main")
    # A level of one's own: made, edited, tested and won.
    d.pick(MAIN, "My levels", MAIN_AT)
    editor(g, d)
    d.leave("my-levels", MY_LEVELS_BACK_AT)
    wait_drawn(g, "main-menu-after-editor", "main")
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
    # SETUP, below RESUME GAME (the frame is on the map: two steps down).
    if d.kind == "mouse":
        g.click(*CROSS_AT["SETUP"])
    else:
        d.move("Down", 2)
        d.confirm()
    setup_dialog(g, d)
    # RESTART LEVEL asks first: the message box, answered NO (back, or its NO).
    starts = g.log_count(r"Level: started")
    if d.kind == "mouse":
        g.click(*CROSS_AT["RESTART"])
    else:
        d.move("Left")  # from SETUP straight to RESTART LEVEL
        d.confirm()
    g.wait_screen("message-box")
    use(g, d, "message-box")
    if d.kind == "mouse":
        g.click(*NO_AT)
    else:
        d.back()
    g.wait_screen("pause-after-message-box")
    check(g.log_count(r"Level: started") == starts, "NO restarts nothing")
    if d.kind == "mouse":
        g.click(*CROSS_AT["QUIT"])
    else:
        # From RESTART LEVEL: right to RESUME GAME, right again to QUIT LEVEL.
        d.move("Right", 2)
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
        # Each press of a mouse button reached the game once (none twice, as a click once
        # seemed to under load).
        read = g.key_events("MOUSEBUTTONDOWN")
        check(read == g.presses, "the game read %d mouse button presses for the %d sent"
              % (read, g.presses))
    return journey


def table():
    lines = ["| screen | with | reach | leave | crawl |", "|---|---|---|---|---|"]
    for s in SCREENS:
        lines.append("| %s | %s | %s | %s | %s |" % (
            s["name"], s["variant"], s["reach"], s["leave"],
            "; ".join(part for part in ("walked" if s["walked"] else "", s.get("note", ""))
                      if part)))
    return "\n".join(lines)


if __name__ == "__main__":
    print(table())
