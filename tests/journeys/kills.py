#!/usr/bin/env python3
"""Kills the packaged game with SIGKILL at the moments a player could lose what they earned, and
starts it again each time in the same home:

  1. 0.1-0.3 s after "Level: won", as the won screen shows (level 1 won with its solution's
     keys, from the menu page);
  2. on the won screen, 1.5 s after it showed (level 2 won with its solution's keys);
  3. a few seconds into the next level;
  4. right after the level was left from the pause screen (which saves it to resume);
  5. mid-level after resuming from that save;
  6. right after the save the game makes when the player switches to another window, a few
     seconds after resuming again.

Levels 1 and 2 are won as fast as the game can run (QJT_FAST, which draws no frames), so the
wins cost little time; the won screen is known to show from the pause the page's won event
makes, which the game's pad log names.

On the start after each win it checks that the win, its best time and its won recording are
there and that the recording verifies; on the start after the last kill, that the level resumes
from the save made in the background, in the recording that save names, and that the recording
grows. At the end it checks what is on disk: every recording verifies with the headless verifier
(run with the player's own home, the recording named by its path), every level marked won has
its best time and a won recording, the resumes went on in the recording their save names, and
settings.txt and the saves are whole.

Usage: kills.py PACKAGE_DIR ARTEFACTS_DIR"""

import glob
import os
import random
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from journey_session import JourneyFailed, Session  # noqa: E402
from journeys import ANSWERED, PAGE_PAUSE, SOURCE, Controls, check  # noqa: E402

STARTED_OR_RESUMED = r"^.* Level: (started data://|resumed from save)"
RESUMED = r"Level: resumed from save (\d+) of (\S*), recording (\S*)"


class KillSession(Session):
    """A session whose game records where a player's does (the sandbox's recordings folder),
    and which can be killed and started again in the same home."""

    def spawn(self, command, **kwargs):
        if command and command[0] == self.program and "env" in kwargs:
            kwargs["env"] = {k: v for k, v in kwargs["env"].items() if k != "VZD_RECORDINGS"}
        return super().spawn(command, **kwargs)

    def kill(self, what):
        os.killpg(self.game.pid, signal.SIGKILL)
        self.game.wait()
        print("killed:", what)

    def restart(self):
        starts = int(self.setting("Game.Startups") or "0")
        self.log_file = open(self.output, "ab")
        self.game = self.spawn([self.program], env=self.env, cwd=self.home,
                               stdout=self.log_file, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, start_new_session=True)
        self.window = self.wait(self.find_window, "the game's window")
        self.wait(lambda: self.setting("Game.Startups") == str(starts + 1), "start-up to complete")
        self.focus()


def into_level(g, c):
    """From the page's main menu into the level Play offers (level 1 at first, then the next
    one), started afresh or resumed; returns the log line's text."""
    g.wait_quiet("menu", still=1.0)
    before = g.log_count(STARTED_OR_RESUMED)
    # Play, then the level (or Continue on the question whether to resume); the menu may not
    # take keys the moment it shows, so a press that changed nothing is made again after a
    # second (while QJT_FAST is set the game draws nothing, and every press waits that second).
    g.press_until(c.confirm, lambda: g.log_count(STARTED_OR_RESUMED) > before,
                  "a level to start or resume", every=1.0)
    check(True, "a level starts or resumes")
    return re.findall(r"Level: (?:started|resumed) .*", g.read("logs/game.log"))[-1]


def win(g, c):
    wins = g.log_count(r"Level: won at")
    into_level(g, c)
    return g.wait_log(r"^.* Level: won at \d+ ticks", after=wins)


VERIFIED = {}


def verify(g, path):
    """The headless verifier on one recording, with the player's home; a file verified before
    and not changed since is not verified again."""
    stat = os.stat(path)
    key = (path, stat.st_size, stat.st_mtime_ns)
    if key in VERIFIED:
        return VERIFIED[key]
    env = {k: v for k, v in g.env.items()
           if k not in ("DISPLAY", "BRINDLEMARK_SOLUTION_KEYS", "QJT_PADLOG", "QJT_FAST")}
    env["QJT_REPLAY"] = path
    result = subprocess.run([g.program], env=env, cwd=g.home, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    VERIFIED[key] = result.returncode, result.stdout.decode(errors="replace")
    return VERIFIED[key]


def recordings(g, level="*"):
    return sorted(glob.glob(os.path.join(g.sandbox, "recordings", "*_%s.vzdrec" % level)))


def best_times(g, n):
    return re.findall(r"^SCORE\d+=(\d+)$", g.read("HS64_%d.HS" % n), re.M)


# The levels won with their solution's keys, in the order the menu's Play offers them, each
# with the slot its win and best times are kept under.
WON_LEVELS = [("NOVICELEVEL", 0), ("EXPERTLEVEL", 2)]


def check_win_kept(g, level):
    """On the start after a kill on or right after the win of WON_LEVELS[level]: the level is
    marked won, its best list holds a time, and its recording is there and verifies as won."""
    name, n = WON_LEVELS[level]
    check(g.setting("WIN_%d" % n) == "true", "the win of %s is kept" % name)
    check(best_times(g, n), "%s's best time is kept" % name)
    won = []
    for path in recordings(g, name):
        code, report = verify(g, path)
        print(report.strip())
        check(code == 0, "%s verifies" % os.path.basename(path))
        if "won at update" in report:
            won.append(path)
    check(len(won) == 1, "%s's won run is recorded (%d won recordings)" % (name, len(won)))


def check_disk(g):
    every = recordings(g)
    check(every, "the runs are recorded in the sandbox")
    reports = {}
    for path in every:
        code, report = verify(g, path)
        print(report.strip())
        check(code == 0, "%s verifies" % os.path.basename(path))
        reports[os.path.basename(path)] = report
    # Every level marked won has its best time and a won recording.
    settings = g.read("settings.txt")
    won = re.findall(r"^WIN_(\d+)=true$", settings, re.M)
    check(won == [str(n) for _, n in WON_LEVELS], "the levels won are marked won: %s" % won)
    for n in won:
        check(g.read("HS64_%s.HS" % n).strip() != "", "level %s's best time is kept" % n)
    for name, _ in WON_LEVELS:
        check(any("won at update" in r and "_%s.vzdrec" % name in r for r in reports.values()),
              "the win of %s is recorded as won" % name)
    # Each resume went on in the recording its save names, and that recording holds it.
    resumes = re.findall(RESUMED, g.read("logs/game.log"))
    check(len(resumes) >= 2, "the level was resumed after the kills")
    for save, named, open_name in resumes:
        check(named != "" and named == open_name,
              "the resume from save %s goes on in %s" % (save, named))
        report = reports.get(named, "")
        segments = re.search(r"in (\d+) segment\(s\)", report)
        check(segments and int(segments.group(1)) >= 2, "%s holds the resumed segment" % named)
    # settings.txt and the saves are whole.
    check(settings.endswith("\n") and all("=" in line or line.startswith("//")
                                          for line in settings.splitlines()),
          "settings.txt is whole")
    check(re.search(r"^Game\.Startups=\d+$", settings, re.M), "settings.txt keeps the game's keys")
    # (The level resumed from its save after each kill, so the save read back whole.)
    for path in glob.glob(os.path.join(g.sandbox, "*.sav")):
        check(os.path.getsize(path) > 0, "%s is not empty" % os.path.basename(path))
    leftovers = [p for p in glob.glob(os.path.join(g.sandbox, "**", ".*"), recursive=True)
                 if re.search(r"\.[A-Za-z0-9]{6}$", p)]
    check(not leftovers, "no temporary file is left behind: %s" % leftovers)


def padlog_count(g, text):
    """How many lines of the game's pad log hold the text (it names each pause of the world and
    each time the game went to the background)."""
    try:
        with open(g.padlog, encoding="utf-8", errors="replace") as f:
            return f.read().count(text)
    except OSError:
        return 0


def pause_count(g):
    return padlog_count(g, "WORLD pause=1")


def switch_away(g):
    """Another window takes the focus, as when the player switches to another program: the
    game saves the running level then. Returns the other window's process."""
    other = g.spawn(["xmessage", "-geometry", "240x60+0+0", "another program"], env=g.env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = g.wait(lambda: g.xdotool("search", "--onlyvisible", "--name", "^xmessage$"),
                    "the other window")
    g.xdotool("windowactivate", window.split()[0])
    return other


def run(g):
    c = Controls(g, False)
    g.focus()
    # 1. Killed 0.1-0.3 s after the win of level 1, as its won screen shows.
    win(g, c)
    time.sleep(random.uniform(0.1, 0.3))
    g.kill("0.1-0.3 s after the win")
    # 2. On the won screen of level 2, a moment after it showed (the won event goes to the page
    # in the update that pauses the world).
    g.restart()
    check_win_kept(g, 0)
    pauses = pause_count(g)
    win(g, c)
    g.wait(lambda: pause_count(g) > pauses, "the won screen")
    time.sleep(1.5)
    g.kill("on the won screen, 1.5 s after it showed")
    # From here on the levels run at their own pace, as a player's do, and take the keys.
    g.env.pop("QJT_FAST", None)
    # 3. A few seconds into the next level.
    g.restart()
    check_win_kept(g, 1)
    into_level(g, c)
    time.sleep(3.0)
    g.kill("a few seconds into the level")
    # 4. Right after the level was left from the pause screen, which saves it to resume.
    g.restart()
    into_level(g, c)
    time.sleep(2.0)
    saves = g.log_count(r"Level: saved to")
    c.menu()
    g.wait_screen("pause")
    c.move("Down", PAGE_PAUSE.index("Quit level"))
    c.confirm()
    g.wait(lambda: g.log_count(r"Level: saved to") > saves, "the save of the level left")
    g.kill("after the save of the level left")
    # 5. Mid-level after resuming from it.
    g.restart()
    line = into_level(g, c)
    check(line.startswith("Level: resumed from save"), "the level resumes from its save")
    time.sleep(6.0)
    g.kill("6 s after the resume")
    # 6. Right after the save made when the player switched to another program, a few seconds
    # after resuming again.
    g.restart()
    line = into_level(g, c)
    check(line.startswith("Level: resumed from save"), "the level resumes from its save")
    time.sleep(3.0)
    saves = g.log_count(r"Level: saved to")
    backgrounds = padlog_count(g, "APP multitasking foreground=0")
    other = switch_away(g)
    g.wait(lambda: padlog_count(g, "APP multitasking foreground=0") > backgrounds
           and g.log_count(r"Level: saved to") > saves, "the save made in the background")
    g.kill("right after the save made in the background")
    other.terminate()
    other.wait()
    _, _, recording = re.findall(RESUMED, g.read("logs/game.log"))[-1]
    path = os.path.join(g.sandbox, "recordings", recording)
    size = os.path.getsize(path)
    # On the next start the level goes on from that save, in the recording it names, and the
    # recording grows.
    g.restart()
    line = into_level(g, c)
    resumed = re.match(RESUMED, line)
    check(resumed and int(resumed.group(1)) >= 2 and resumed.group(2) == recording
          and resumed.group(3) == recording,
          "the level resumes from the save made in the background, in %s (%s)" % (recording, line))
    g.wait(lambda: os.path.getsize(path) > size, "the resumed recording to grow")
    time.sleep(2.0)
    check_disk(g)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    package, artefacts = sys.argv[1:]
    session = KillSession("kills", package, artefacts, page=True,
                          env={"BRINDLEMARK_SOLUTION_KEYS": "solutions", "QJT_FAST": "1"},
                          settings=ANSWERED)
    # Only the solutions of the levels to win: the next level is left to the (idle) player, so
    # it runs on.
    folder = os.path.join(session.home, "solutions")
    os.makedirs(folder)
    for name, _ in WON_LEVELS:
        os.symlink(os.path.join(SOURCE, "assets", "levels", "solutions", name + ".solution"),
                   os.path.join(folder, name + ".solution"))
    session.extra_env["BRINDLEMARK_SOLUTION_KEYS"] = folder
    try:
        with session as g:
            run(g)
    except JourneyFailed as failure:
        print("FAILED: %s (screenshots and the game's output in %s)" % (failure, session.folder))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
