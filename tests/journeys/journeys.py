#!/usr/bin/env python3
"""The journeys: the real packaged game played through its window as a newcomer plays it, with
real X key and mouse events and a scripted SDL gamepad, in a fresh home on a private X server
with a window manager. Each step keeps a screenshot in <artefacts>/<journey>/NN-step.png and
checks what the game reports: its log, its files, its exit code and that its screen changed.

Usage: journeys.py PACKAGE_DIR ARTEFACTS_DIR JOURNEY page|nopage

"page" plays the package as built, "nopage" a copy of it without its menu page (data/WebMenu),
where the game's own level list stands in. A journey prints what it did and ends with 0 when
every check held, 1 otherwise (with the reason).
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_session import JourneyFailed, Session  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# The answered controls question, for the journeys that do not begin with a first start.
ANSWERED = ["Controls.Pick=false"]
# The main menu of the page, top to bottom; Play has the focus when it opens.
MAIN_MENU = ["Play", "My levels", "Replays", "Community", "Settings", "Controls", "Quit"]
# The page's pause screen, top to bottom; Resume has the focus when it opens.
PAGE_PAUSE = ["Resume", "Restart", "Map", "Settings", "Quit level"]
# The page's settings screen, top to bottom; the first has the focus when it opens.
PAGE_SETTINGS = ["Sound volume", "Music volume", "Fewer flashes", "Ask before restarting",
                 "Full screen", "Controls and keys", "Back"]
# SDL game-controller buttons and axes as the scripted pad takes them.
PAD_A, PAD_B, PAD_START = 0, 1, 6
PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT = 11, 12, 13, 14
AXIS_LEFTX = 0
FIRST_LEVEL = "data://NOVICELEVEL.wumble"


def check(condition, what):
    if not condition:
        raise JourneyFailed(what)
    print("ok:", what)


def level_started(g, path=FIRST_LEVEL, after=0):
    return g.wait_log(r"^.* Level: started %s," % path.replace(".", r"\."), after)


class Controls:
    """The same menu paths by keyboard or by gamepad."""

    def __init__(self, g, pad):
        self.g = g
        self.pad = pad

    def confirm(self):
        self.g.pad_button(PAD_A) if self.pad else self.g.key("Return")

    def back(self):
        self.g.pad_button(PAD_B) if self.pad else self.g.key("Escape")

    def menu(self):
        """Pause in a level (Escape, Start)."""
        self.g.pad_button(PAD_START) if self.pad else self.g.key("Escape")

    def move(self, direction, times=1):
        buttons = {"Up": PAD_UP, "Down": PAD_DOWN, "Left": PAD_LEFT, "Right": PAD_RIGHT}
        for _ in range(times):
            self.g.pad_button(buttons[direction]) if self.pad else self.g.key(direction)

    def run_right(self):
        """Rolls right for a moment and jumps."""
        if self.pad:
            self.g.pad("axis %d 32767" % AXIS_LEFTX)
            self.g.wait_screen("running", region=(0.0, 0.2, 1.0, 1.0))
            self.g.pad_button(PAD_A)
            self.g.pad("axis %d 0" % AXIS_LEFTX)
        else:
            self.g.xdotool("keydown", "Right")
            self.g.wait_screen("running", region=(0.0, 0.2, 1.0, 1.0))
            self.g.key("space")
            self.g.xdotool("keyup", "Right")


def answer_controls_question(g, c):
    g.shot("controls-question")
    check(g.setting("Controls.Pick") != "false", "the first start asks which controls to use")
    c.confirm()
    g.wait(lambda: g.setting("Controls.Pick") == "false", "the controls question to be answered")
    g.wait_screen("main-menu")


def start_first_level(g, c, page):
    """From the main menu (page: Play, then Level 1) or the level list (no page: its first
    entry, Level 1 in the page's order in both) into level 1. Confirm is pressed until the level
    starts, as the first screen may still be appearing."""
    g.press_until_log(c.confirm, r"^.* Level: started %s," % FIRST_LEVEL.replace(".", r"\."),
                      "level 1 to start")
    g.settle()
    g.shot("level-1")


def quit_level_from_pause(g, c, page, mouse=False):
    """From the pause screen to the menu through its Quit level."""
    if mouse and not page:
        g.click(0.75, 0.47)  # the game's pause menu: QUIT LEVEL right of RESUME GAME
    elif page:
        c.move("Down", PAGE_PAUSE.index("Quit level"))
    else:
        # The game's pause menu: Resume in the middle, Quit level to its right.
        c.move("Right")
    if not (mouse and not page):
        g.shot("quit-level-focused")
        c.confirm()
    g.wait_log(r"^.* Level: ended, recording .* finished")
    g.wait_screen("menu-after-level")


def quit_game(g, c, page, on_main_menu=False):
    """Quits from the menu: on the page from its main menu (after a level the page shows its
    Play screen, one step back from there), without it from the level list."""
    if page:
        if not on_main_menu:
            c.back()
            g.wait_screen("main-menu-again")
        c.move("Down", MAIN_MENU.index("Quit"))
        g.shot("quit-focused")
        c.confirm()
        # "Quit Brindlemark?" with Quit (focused) and Stay.
        g.wait_screen("quit-question")
        c.confirm()
    else:
        # The level list: Escape (a pad's Start) quits.
        c.menu()
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def resumed_then_quit(g, c, page, mouse=False):
    """After a resume: the level runs; pause again, quit the level (by mouse on the game's own
    pause menu when `mouse`), quit the game."""
    g.wait_screen("resumed")
    c.menu()
    g.wait_screen("pause-again")
    quit_level_from_pause(g, c, page, mouse)
    quit_game(g, c, page)


def recordings_of(g, name):
    return glob.glob(os.path.join(g.recordings, "*_%s.vzdrec" % name))


def menu_path(g, page, pad):
    """First start to quit: the controls question, the menu, level 1, run and jump, pause,
    resume, pause, quit the level, the menu, quit."""
    c = Controls(g, pad)
    answer_controls_question(g, c)
    start_first_level(g, c, page)
    c.run_right()
    c.menu()
    g.wait_screen("pause")
    if page or pad:
        c.confirm()  # Resume has the focus
    else:
        c.menu()  # Escape again resumes the game's own pause menu
    resumed_then_quit(g, c, page)
    check(g.setting("Controls.Pick") == "false", "settings.txt keeps the answered question")
    check(g.setting("Game.Startups") == "1", "settings.txt counts the start")
    check(recordings_of(g, "NOVICELEVEL"), "the run of level 1 is recorded")
    check(g.log_count(r"Level: ended, recording \S+_NOVICELEVEL\.vzdrec finished") == 1,
          "the log says the run's recording was finished")


def journey_keyboard(g, page):
    menu_path(g, page, pad=False)


def journey_gamepad(g, page):
    menu_path(g, page, pad=True)


def journey_setup(g, page):
    """Pause, SETUP, change a key, DONE, resume, quit: the settings dialog closes over a live
    level and the change is saved."""
    c = Controls(g, False)
    g.wait_quiet("menu")
    start_first_level(g, c, page)
    c.menu()
    g.wait_screen("pause")
    if page:
        # The page's settings screen, and from it the game's own dialog of keys.
        c.move("Down", PAGE_PAUSE.index("Settings"))
        c.confirm()
        g.wait_screen("settings")
        c.move("Down", PAGE_SETTINGS.index("Controls and keys"))
        c.confirm()
    else:
        g.click(0.5, 0.80)  # SETUP under RESUME GAME
    g.wait_screen("setup")
    g.click(0.85, 0.70)  # CONTROLS: TWEAK
    g.wait_screen("controls")
    g.click(0.78, 0.63)  # the key of UP
    # While the field waits for a key it blinks "PRESS KEY"; then it shows the key taken.
    g.wait_blinking("the key of UP", region=(0.6, 0.55, 0.95, 0.72))
    g.shot("press-a-key")
    g.key("w")
    g.wait_quiet("up-is-w")
    g.click(0.9, 0.1)  # DONE
    g.wait_screen("done")
    check(g.game.poll() is None, "the game runs on after DONE")
    if page:
        # Back on the page's settings screen: Escape leads back to the pause screen.
        g.press_until_screen(c.back, "pause-after-settings")
        c.confirm()  # Resume
    else:
        c.menu()  # the game's pause menu is back: Escape resumes
    resumed_then_quit(g, c, page, mouse=True)
    check(g.setting("Controls.Up") == "26", "settings.txt keeps Up on W (scancode 26)")
    check(recordings_of(g, "NOVICELEVEL"), "the run of level 1 is recorded")


def journey_win(g, page):
    """Level 1 won with its solution's keys, the won screen, then on by keyboard."""
    c = Controls(g, False)
    g.wait_quiet("menu")
    start_first_level(g, c, page)
    g.wait_console(r"^SOLUTION KEYS %s$" % FIRST_LEVEL)
    g.wait_log(r"^.* Level: won at \d+ ticks")
    g.wait_screen("won")
    if page:
        # The page's won screen: Next level has the focus.
        g.settle()
        g.shot("won-screen")
        # The page may not take the key the moment its won screen shows, and a changed picture
        # does not prove the key was taken: press until the next level has started.
        g.press_until_log(c.confirm, r"^.* Level: started data://EXPERTLEVEL\.wumble,",
                          "the next level to start")
        g.shot("next-level")
        c.menu()
        g.wait_screen("pause")
        quit_level_from_pause(g, c, page)
        check(g.log_count(r"Level: ended, recording \S+_EXPERTLEVEL\.vzdrec finished") == 1,
              "the next level's recording went on until the level was quit")
    else:
        # Without the page a key leaves the won picture for the game's level list, and only
        # that: no level starts from the same key.
        g.wait_log(r"^.* Level: ended, recording .* finished")
        g.wait_quiet("won-picture")
        g.press_until_screen(c.confirm, "level-list", share=0.1)
        check(g.log_count(r"Level: started") == 1, "the key that left the won screen started nothing")
    quit_game(g, c, page)
    check(recordings_of(g, "NOVICELEVEL"), "the won run is recorded")
    # A win from either menu marks the level won and keeps its best time.
    check(g.setting("WIN_0") == "true", "level 1 is kept as won")
    check(g.read("HS64_0.HS") != "", "level 1's best time is kept")


def history_step(path):
    """The step a kept undo history is at (its second field), or None while there is none."""
    try:
        with open(path, "rb") as f:
            data = f.read(4)
    except OSError:
        return None
    return data[3] if len(data) == 4 and data[0] == 0x08 and data[2] == 0x10 else None


def journey_mylevels(g, page):
    """My levels: a new level named by typing, the editor, Test, win, back to the editor, Done,
    the level listed."""
    if not page:
        print("skipped: without the menu page there is no editor")
        return
    c = Controls(g, False)
    name = "Journey level"
    g.wait_quiet("menu")
    c.move("Down", MAIN_MENU.index("My levels"))
    g.wait_screen("my-levels-focused")
    c.confirm()
    g.wait_screen("my-levels")
    c.confirm()  # New level
    g.wait_screen("name-question")
    # The field opens with its proposed name selected, so typing replaces it.
    g.type(name)
    g.wait_screen("name-typed", region=(0.25, 0.4, 0.75, 0.6))
    c.confirm()  # Create
    level_file = os.path.join(g.sandbox, "EXTRALEVELS64", name + ".zibble")
    g.wait(lambda: os.path.exists(level_file), "the new level's file")
    g.wait_screen("editor")
    # A block put above the robot, then taken back with Ctrl+Z: the kept undo history (fields
    # 1 and 2 as varints: its version, then the step it is at) steps forward and back again.
    history = os.path.join(g.sandbox, "PUBLISHING64", name + ".undo")
    c.move("Up", 3)
    c.confirm()
    g.wait(lambda: history_step(history) == 1, "the block in the undo history")
    g.shot("block-put")
    g.key("ctrl+z")
    g.wait(lambda: history_step(history) == 0, "Ctrl+Z to undo the block")
    g.shot("block-undone")
    # From the grid to the buttons: Save, Undo, Redo, Test, Done; Undo is greyed out and passed
    # over with nothing left to undo, Redo is not.
    c.back()
    c.move("Right", 2)
    g.shot("test-focused")
    c.confirm()
    g.wait_log(r"^.* Level: started .*%s\.zibble," % name)
    g.wait_console(r"^SOLUTION KEYS .*%s\.zibble$" % name)
    g.wait_log(r"^.* Level: won at \d+ ticks")
    g.wait_screen("won")
    c.confirm()  # back to the editor
    g.wait_screen("editor-again")
    c.back()
    c.move("Right", 3)  # Done
    c.confirm()
    g.wait_screen("my-levels-listed")
    c.back()
    g.wait_screen("main-menu")
    quit_game(g, c, page, on_main_menu=True)
    check(os.path.exists(level_file), "the level is kept in EXTRALEVELS64")


def journey_watch(g, page):
    """VZD_RUN naming a recording file: the run plays in the replay viewer to its win; the game
    then ends as a desktop ends it."""
    g.wait_log(r"^.* Level: started \S+ \(a replay\), recording NOVICELEVEL\.vzdrec")
    g.wait_screen("watching", since=g.shot("viewer-opens"))
    g.wait_log(r"^.* Level: won at \d+ ticks")
    g.settle()
    g.shot("replay-won")
    g.game.terminate()
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def journey_fullscreen(g, page):
    """Full screen from the settings page on a desktop with a window manager: the window covers
    the display, the whole page shows, and a click lands where it is seen (it turns full screen
    off again)."""
    if not page:
        print("skipped: without the menu page there is no settings page")
        return
    g.wait_quiet("menu")
    g.click(0.83, 0.61)  # Settings
    g.wait_screen("settings")
    g.click(0.35, 0.61)  # Full screen
    g.wait(lambda: g.geometry() == (1280, 1024), "the window to cover the display")
    g.wait(lambda: g.setting("Graphics.Fullscreen") == "true", "settings.txt to say full screen")
    g.wait_screen("full-screen")
    # The page is laid out for the band it is shown in (1280 x 720 between the bars): its
    # Full screen row lies at a quarter of the width, a little below the middle.
    g.click(0.25, 0.55)
    g.wait(lambda: g.geometry() == (736, 414), "the window to come back")
    g.wait(lambda: g.setting("Graphics.Fullscreen") == "false", "settings.txt to say windowed")
    g.wait_screen("windowed-again")
    g.game.terminate()
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


# name: (function, whether it begins with a first start, extra environment)
JOURNEYS = {
    "keyboard": (journey_keyboard, True, {}),
    "gamepad": (journey_gamepad, True, {"QJT_PADSCRIPT": "1"}),
    "setup": (journey_setup, False, {}),
    "win": (journey_win, False, {"BRINDLEMARK_SOLUTION_KEYS": "solutions"}),
    "mylevels": (journey_mylevels, False, {"BRINDLEMARK_SOLUTION_KEYS": "solutions"}),
    "fullscreen": (journey_fullscreen, False, {}),
    "watch": (journey_watch, False,
              {"VZD_RUN": os.path.join(SOURCE, "assets", "levels", "recordings", "NOVICELEVEL.vzdrec")}),
}


def solutions_folder(home):
    """The built-in levels' solutions and this folder's own ones, in one folder of the home."""
    folder = os.path.join(home, "solutions")
    os.makedirs(folder, exist_ok=True)
    for source in (os.path.join(SOURCE, "assets", "levels", "solutions"),
                   os.path.join(HERE, "solutions")):
        for path in glob.glob(os.path.join(source, "*.solution")):
            link = os.path.join(folder, os.path.basename(path))
            if not os.path.exists(link):
                os.symlink(path, link)
    return folder


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in JOURNEYS or sys.argv[4] not in ("page", "nopage"):
        print(__doc__)
        return 2
    package, artefacts, name, variant = sys.argv[1:]
    function, first_start, env = JOURNEYS[name]
    page = variant == "page"
    session = Session(name + "-" + variant, package, artefacts, page=page, env=dict(env),
                      settings=None if first_start else ANSWERED)
    if env.get("BRINDLEMARK_SOLUTION_KEYS") == "solutions":
        session.extra_env["BRINDLEMARK_SOLUTION_KEYS"] = solutions_folder(session.home)
    try:
        with session as g:
            g.focus()
            function(g, page)
    except JourneyFailed as failure:
        print("FAILED: %s (screenshots and the game's output in %s)" % (failure, session.folder))
        return 1
    print("PASSED: %s (screenshots in %s)" % (session.name, session.folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
