#!/usr/bin/env python3
"""The journeys: the real packaged game played through its window as a newcomer plays it, with
real X key and mouse events and a scripted SDL gamepad, in a fresh home on a private X server
with a window manager. Each step keeps a screenshot in <artefacts>/<journey>/NN-step.png and
checks what the game reports: its log, its files, its exit code and that its screen changed.

Usage: journeys.py PACKAGE_DIR ARTEFACTS_DIR JOURNEY page|nopage [loaded]

"page" plays the package as built, "nopage" a copy of it without its menu page (data/WebMenu),
where the game's own level list stands in. "loaded" plays it with every core of the machine
kept busy the whole time (one busy loop a core, at normal priority, started before the game and
stopped after it): the journeys wait on events, so they pass on a loaded machine too. A journey
prints what it did and ends with 0 when every check held, 1 otherwise (with the reason).
"""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_session import JourneyFailed, Session  # noqa: E402
import crawl  # noqa: E402
from crawl import drag, history_step, lit_share  # noqa: E402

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
    # Trash asks first, with Keep focused: a confirm pressed at once throws nothing away.
    c.move("Right", 3)  # Edit, Play, Rename, Trash
    c.confirm()
    g.wait_screen("trash-question")
    c.confirm()
    g.wait_screen("trash-kept")
    check(os.path.exists(level_file), "a confirm on the Trash question keeps the level")
    c.back()
    g.wait_screen("main-menu")
    quit_game(g, c, page, on_main_menu=True)
    check(os.path.exists(level_file), "the level is kept in EXTRALEVELS64")


def gold_share(image, region):
    """The share of the region's pixels in the page's gold (a message's frame, a focus ring)."""
    x0, y0 = int(region[0] * image.width), int(region[1] * image.height)
    x1, y1 = int(region[2] * image.width), int(region[3] * image.height)
    gold = total = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * image.width + x) * 3
            r, gr, b = image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]
            total += 1
            if r > 110 and gr > 80 and b < 70 and r > 2 * b:
                gold += 1
    return gold / max(1, total)


def wheel(g, at, clicks, button, modifier=None):
    """Turns the wheel (button 4 up, 5 down) at a point, with a modifier key held."""
    width, height = g.geometry()
    g.xdotool("mousemove", "--window", g.window, int(at[0] * width), int(at[1] * height))
    if modifier:
        g.xdotool("keydown", modifier)
        time.sleep(0.15)
    for _ in range(clicks):
        g.xdotool("click", button)
        time.sleep(0.05)
    if modifier:
        time.sleep(0.15)
        g.xdotool("keyup", modifier)


def journey_editor(g, page):
    """The level maker by mouse: a level named with letters of a keyboard mapping, cells painted
    by dragging, the right button picking without painting, the wheel scrolling the tools and
    zooming the grid with Ctrl, the objects' list opening inside the window and closing when
    chosen; then the window at its smallest, where the editor and the main menu are laid out
    again for it."""
    if not page:
        print("skipped: without the menu page there is no editor")
        return
    c = Controls(g, False)
    name = "B\u00fcrger\u00f6\u00df"

    def layout(which):
        subprocess.run(["setxkbmap", "-layout", which], env=g.env, check=True)
        time.sleep(0.3)
    # Each screen is built after a moment (a loaded machine shows an empty page meanwhile): a
    # key is pressed only once the screen has stood still.
    g.wait_quiet("menu")
    c.move("Down", MAIN_MENU.index("My levels"))
    g.wait_screen("my-levels-focused", share=0.005)
    c.confirm()
    g.wait_screen("my-levels-shown")
    g.wait_quiet("my-levels", still=1.0)
    c.confirm()  # New level
    g.wait_screen("name-question-shown")
    g.wait_quiet("name-question", still=1.0)
    # Typed through a German keyboard mapping: the umlauts and the sharp s on their own keys.
    layout("de")
    g.type(name)
    g.wait_screen("name-typed", region=(0.25, 0.4, 0.75, 0.6), share=0.003)
    g.settle()
    layout("us")
    c.confirm()  # Create
    level_file = os.path.join(g.sandbox, "EXTRALEVELS64", name + ".zibble")
    g.wait(lambda: os.path.exists(level_file), "the new level's file, named with every letter typed")
    check(True, "the level's name keeps the letters typed through the keyboard mapping")
    g.wait_screen("editor")
    g.settle()
    history = os.path.join(g.sandbox, "PUBLISHING64", name + ".undo")
    grid = (0.3, 0.2, 0.7, 0.9)
    before = g.shot("before-drag")
    # One stroke of the left button across the grid paints every cell it passes: one undo step.
    drag(g, (0.36, 0.27), (0.64, 0.27))
    g.wait(lambda: history_step(history) == 1, "the dragged stroke in the undo history")
    painted = g.wait_screen("dragged", region=grid, share=0.004)
    # Along the dragged row the empty grid is dark; painted blocks are light.
    before_lit, after_lit = lit_share(before, 0.27, 0.38, 0.62), lit_share(painted, 0.27, 0.38, 0.62)
    check(after_lit - before_lit > 0.5,
          "the drag painted the row of cells it crossed (lit %.2f before, %.2f after)" % (before_lit, after_lit))
    # The right button picks what is in a cell: nothing is painted.
    width, height = g.geometry()
    g.xdotool("mousemove", "--window", g.window, int(0.5 * width), int(0.6 * height))
    g.xdotool("click", 3)
    time.sleep(1.0)
    g.shot("right-clicked")
    check(history_step(history) == 1, "the right button painted nothing")
    # The wheel over the tools scrolls them down to the objects and keys.
    tools = (0.0, 0.15, 0.27, 1.0)
    before = g.shot("tools")
    wheel(g, (0.12, 0.6), 6, 5)
    g.wait_screen("tools-scrolled", region=tools, since=before)
    g.settle()
    # The objects' list opens inside the window, where the page draws it, and closes when a
    # kind is chosen (the arrows and Return); the next click on the grid places that object.
    before = g.shot("objects-closed")
    g.click(0.07, 0.473)
    listed = g.wait_screen("objects-open", region=(0.0, 0.45, 0.5, 1.0), since=before)
    check(listed.difference(before, (0.0, 0.5, 0.3, 1.0)) > 0.05, "the objects' list opens in the window")
    g.key("Down")
    g.key("Down")
    g.key("Return")
    g.wait_quiet("object-chosen", still=1.0)
    check(history_step(history) == 1, "choosing a kind changed nothing yet")
    g.click(0.45, 0.22)
    g.wait(lambda: history_step(history) == 2, "the next click on the grid to place the object")
    g.settle()
    g.shot("object-placed")
    # Ctrl and the wheel over the grid zoom it.
    before = g.shot("grid")
    wheel(g, (0.5, 0.5), 3, 4, modifier="ctrl")
    g.wait_screen("grid-zoomed", region=grid, since=before)
    # The window at its smallest: everything laid out again inside it.
    g.xdotool("windowsize", g.window, 569, 320)
    g.wait(lambda: g.geometry() == (569, 320), "the window at its smallest size")
    g.settle()
    g.wait_quiet("editor-smallest")
    g.key("Escape")  # from the grid to the buttons
    # Test (it saves first), then the pause screen over the level at this size, and back.
    c.move("Right", 2)
    g.shot("test-focused-smallest")
    c.confirm()
    g.wait_log(r"^.* Level: started .*%s\.zibble," % name)
    g.settle()
    time.sleep(3.0)  # the "Saved" message has had its time
    c.menu()
    g.wait_screen("pause-smallest")
    paused = g.wait_quiet("pause-smallest-settled", still=1.0)
    check(gold_share(paused, (0.35, 0.82, 0.65, 0.97)) == 0,
          "the editor's \"Saved\" message is gone by the time the pause screen shows")
    c.move("Down", PAGE_PAUSE.index("Quit level"))  # here "Back to editor"
    c.confirm()
    g.wait_log(r"^.* Level: ended, recording .* finished")
    g.wait_screen("editor-again-smallest")
    g.wait_quiet("editor-again-smallest-settled", still=1.0)
    g.key("Escape")  # from the grid to the buttons
    c.move("Right", 3)  # Done
    c.confirm()
    g.wait_screen("my-levels-smallest")
    g.wait_quiet("my-levels-smallest-settled", still=1.0)
    g.press_until_screen(c.back, "main-menu-smallest")
    g.wait_quiet("main-menu-smallest-settled", still=1.0)
    # The test run is among the player's runs.
    c.move("Down", MAIN_MENU.index("Replays"))
    c.confirm()
    g.wait_screen("replays-smallest")
    g.wait_quiet("replays-smallest-settled", still=1.0)
    # Watched: the run left with "Back to editor" plays to its last update and stays there.
    c.confirm()
    g.wait_log(r"^.* Level: started \S+ \(a replay\)")
    time.sleep(8.0)
    g.shot("watched-to-its-end")
    check("REPLAY FAILED" not in g.console(), "the run left by quitting plays to its end in the viewer")
    g.game.terminate()
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def journey_watch(g, page):
    """VZD_RUN naming a recording file: the run plays in the replay viewer, paused and resumed by
    mouse, skipped ahead and sped up by keys, to its win; the game then ends as a desktop ends
    it."""
    g.wait_log(r"^.* Level: started \S+ \(a replay\), recording NOVICELEVEL\.vzdrec")
    g.wait_screen("watching", since=g.shot("viewer-opens"))
    # The round pause button at the top left pauses the viewer by mouse; RESUME GAME goes on.
    g.click(*crawl.PAUSE_BUTTON_AT)
    g.wait_screen("viewer-paused")
    g.click(0.5, 0.5)
    g.wait_screen("viewer-resumed")
    # Right three times: the play bar jumps ten seconds ahead each time (the viewer plays the
    # skipped updates at full speed), and the run goes on from there to the same win.
    for _ in range(3):
        g.key("Right")
    g.wait_screen("viewer-jumped", region=(0.0, 0.85, 1.0, 1.0))
    # Space pauses the run, which keeps the bar in full view over a still world. The bound Up
    # and Down keys step the speed at the bar's right end (1X, 2X, then down to 0.5X, up to 4X,
    # where it stops); Space plays on at 4X.
    speed = (0.85, 0.92, 1.0, 1.0)
    g.key("space")
    g.wait_quiet("viewer-paused-by-key", still=1.0)
    g.key("Up")
    g.wait_screen("viewer-2x", region=speed, share=0.005)
    for _ in range(2):
        g.key("Down")
    g.wait_screen("viewer-half-speed", region=speed, share=0.005)
    for _ in range(4):
        g.key("Up")
    g.wait_screen("viewer-4x", region=speed, share=0.005)
    g.key("space")
    g.wait_log(r"^.* Level: won at \d+ ticks")
    g.settle()
    g.shot("replay-won")
    g.game.terminate()
    code = g.wait_exit()
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)


def journey_importpad(g, page):
    """My levels by pad alone: "Import a file…" opens no desktop file chooser, which the pad
    could neither work nor close; the page says how else a level comes in, and B goes on."""
    if not page:
        print("skipped: without the menu page there is no import button")
        return
    c = Controls(g, True)
    g.wait_quiet("menu")
    c.move("Down", MAIN_MENU.index("My levels"))
    c.confirm()
    g.wait_screen("my-levels")
    g.wait_quiet("my-levels-settled", still=1.0)
    c.move("Right")  # New level, Import a file…, Back
    g.wait_quiet("import-focused", still=1.0)
    c.confirm()
    g.wait_screen("import-by-pad", region=(0.0, 0.6, 1.0, 1.0))
    time.sleep(2.0)
    check(not g.xdotool("search", "--onlyvisible", "--name", "^Open a file$"),
          "the pad's press opens no file chooser it could not close")
    c.back()
    g.wait_screen("main-menu")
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


def journey_closed(g, page):
    """A level in play, then the window destroyed by another program (as a window manager's kill
    or `xdotool windowclose` does): the game ends within two seconds, exit code 0, having saved
    as a quit does (the run's recording finished)."""
    c = Controls(g, False)
    g.wait_quiet("menu")
    start_first_level(g, c, page)
    c.run_right()
    g.xdotool("windowclose", g.window)
    began = time.monotonic()
    code = g.wait_exit(limit=10)
    took = time.monotonic() - began
    print("the game ended %.2f s after its window was destroyed" % took)
    check(code == 0, "the game ends with exit code 0 (got %d)" % code)
    check(took < 2.0, "the game ends within 2 s of losing its window (took %.2f s)" % took)
    check(g.log_count(r"Level: ended, recording \S+_NOVICELEVEL\.vzdrec finished") == 1,
          "the run's recording is finished as for a quit")
    check("it ends now" not in g.console(), "the game ended by itself, not by its watch")


# name: (function, whether it begins with a first start, extra environment)
JOURNEYS = {
    "keyboard": (journey_keyboard, True, {}),
    "gamepad": (journey_gamepad, True, {"QJT_PADSCRIPT": "1"}),
    "setup": (journey_setup, False, {}),
    "win": (journey_win, False, {"BRINDLEMARK_SOLUTION_KEYS": "solutions"}),
    "mylevels": (journey_mylevels, False, {"BRINDLEMARK_SOLUTION_KEYS": "solutions"}),
    "fullscreen": (journey_fullscreen, False, {}),
    "editor": (journey_editor, False, {}),
    "importpad": (journey_importpad, False, {"QJT_PADSCRIPT": "1"}),
    "closed": (journey_closed, False, {}),
    # The crawl's own levels win their test runs with this folder's solutions; the built-in
    # levels it plays have none, so they are the player's.
    "crawl.keyboard": (crawl.crawl("keyboard"), True, {"BRINDLEMARK_SOLUTION_KEYS": "own"}),
    "crawl.mouse": (crawl.crawl("mouse"), True, {"BRINDLEMARK_SOLUTION_KEYS": "own"}),
    "crawl.pad": (crawl.crawl("pad"), True,
                  {"QJT_PADSCRIPT": "1", "BRINDLEMARK_SOLUTION_KEYS": "own"}),
    "watch": (journey_watch, False,
              {"VZD_RUN": os.path.join(SOURCE, "assets", "levels", "recordings", "NOVICELEVEL.vzdrec")}),
}


def solutions_folder(home, builtin=True):
    """This folder's own levels' solutions and (builtin) the built-in levels' ones, in one folder
    of the home."""
    folder = os.path.join(home, "solutions")
    os.makedirs(folder, exist_ok=True)
    sources = [os.path.join(HERE, "solutions")]
    if builtin:
        sources.append(os.path.join(SOURCE, "assets", "levels", "solutions"))
    for source in sources:
        for path in glob.glob(os.path.join(source, "*.solution")):
            link = os.path.join(folder, os.path.basename(path))
            if not os.path.exists(link):
                os.symlink(path, link)
    return folder


# A busy loop that ends by itself once the journey that started it is gone (a journey killed at
# its time limit leaves no load behind).
BUSY_LOOP = """
import os
parent = os.getppid()
while os.getppid() == parent:
    for _ in range(200000):
        pass
"""


class BusyCores:
    """One busy loop a core at normal priority while in use: the machine as loaded as it gets.
    The cores are those this process may run on (a run held to two cores by taskset gets two
    loops, as a two-core machine does, not one for every core of the host)."""

    def __enter__(self):
        self.loops = [subprocess.Popen([sys.executable, "-c", BUSY_LOOP],
                                       stdin=subprocess.DEVNULL)
                      for _ in range(len(os.sched_getaffinity(0)) or 1)]
        print("%d busy loops started" % len(self.loops))
        return self

    def __exit__(self, kind, value, trace):
        for loop in self.loops:
            loop.kill()
        for loop in self.loops:
            loop.wait()
        return False


def main():
    arguments = sys.argv[1:]
    loaded = arguments[4:] == ["loaded"]
    if loaded:
        arguments = arguments[:4]
    if len(arguments) != 4 or arguments[2] not in JOURNEYS or arguments[3] not in ("page", "nopage"):
        print(__doc__)
        return 2
    package, artefacts, name, variant = arguments
    function, first_start, env = JOURNEYS[name]
    page = variant == "page"
    if loaded:
        with BusyCores():
            return play(package, artefacts, name + "-" + variant + "-loaded", function, first_start,
                        env, page)
    return play(package, artefacts, name + "-" + variant, function, first_start, env, page)


def play(package, artefacts, folder, function, first_start, env, page):
    session = Session(folder, package, artefacts, page=page, env=dict(env),
                      settings=None if first_start else ANSWERED)
    if env.get("BRINDLEMARK_SOLUTION_KEYS") in ("solutions", "own"):
        session.extra_env["BRINDLEMARK_SOLUTION_KEYS"] = solutions_folder(
            session.home, builtin=env["BRINDLEMARK_SOLUTION_KEYS"] == "solutions")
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
