#!/usr/bin/env python3
"""Kills the packaged game with SIGKILL at the moments a player could lose what they earned, and
starts it again each time in the same home:

  1. 0-300 ms after "Level: won" (level 1 won with its solution's keys, from the menu page);
  2. a few seconds into the next level;
  3. right after the level was left from the pause screen (which saves it to resume);
  4. mid-level after resuming from that save, twice.

Level 1 is won as fast as the game can run (QJT_FAST), so the test costs little time.

Then checks what is on disk: every recording verifies with the headless verifier (run with the
player's own home, the recording named by its path), every level marked won has its best time
and a won recording, the resumes went on in the recording their save names, and settings.txt
and the saves are whole.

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
    g.wait_quiet("menu")
    before = g.log_count(STARTED_OR_RESUMED)
    # The menu may not take keys the moment it shows: confirm again every 3 s.
    end = time.monotonic() + 120
    while g.log_count(STARTED_OR_RESUMED) == before:
        check(time.monotonic() < end, "a level starts or resumes within 120 s")
        c.confirm()
        pressed = time.monotonic()
        while g.log_count(STARTED_OR_RESUMED) == before and time.monotonic() < pressed + 3.0:
            time.sleep(0.05)
    return re.findall(r"Level: (?:started|resumed) .*", g.read("logs/game.log"))[-1]


def win(g, c):
    wins = g.log_count(r"Level: won at")
    into_level(g, c)
    return g.wait_log(r"^.* Level: won at \d+ ticks", after=wins)


def verify(g, path):
    """The headless verifier on one recording, with the player's home."""
    env = {k: v for k, v in g.env.items()
           if k not in ("DISPLAY", "BRINDLEMARK_SOLUTION_KEYS", "QJT_PADLOG", "QJT_FAST")}
    env["QJT_REPLAY"] = path
    result = subprocess.run([g.program], env=env, cwd=g.home, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    return result.returncode, result.stdout.decode(errors="replace")


def check_disk(g):
    recordings = sorted(glob.glob(os.path.join(g.sandbox, "recordings", "*.vzdrec")))
    check(recordings, "the runs are recorded in the sandbox")
    reports = {}
    for path in recordings:
        code, report = verify(g, path)
        print(report.strip())
        check(code == 0, "%s verifies" % os.path.basename(path))
        reports[os.path.basename(path)] = report
    # Every level marked won has its best time and a won recording.
    settings = g.read("settings.txt")
    won = re.findall(r"^WIN_(\d+)=true$", settings, re.M)
    check(won == ["0"], "level 1 is marked won")
    for n in won:
        check(g.read("HS64_%s.HS" % n).strip() != "", "level %s's best time is kept" % n)
    check(any("won at update" in r and "_NOVICELEVEL.vzdrec" in r for r in reports.values()),
          "the win is recorded as won")
    # Each resume went on in the recording its save names, and that recording holds it.
    resumes = re.findall(r"Level: resumed from save (\d+) of (\S*), recording (\S*)",
                         g.read("logs/game.log"))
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


def run(g):
    c = Controls(g, False)
    g.focus()
    # 1. Killed 0-300 ms after the win.
    win(g, c)
    time.sleep(random.uniform(0.0, 0.3))
    g.kill("right after the win")
    # From here on the levels run at their own pace, as a player's do, and take the keys.
    g.env.pop("QJT_FAST", None)
    # 2. A few seconds into the next level.
    g.restart()
    into_level(g, c)
    time.sleep(3.0)
    g.kill("a few seconds into the level")
    # 3. Right after the level was left from the pause screen, which saves it to resume.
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
    # 4. Mid-level after resuming from it, and once more.
    for seconds in (6.0, 3.0):
        g.restart()
        line = into_level(g, c)
        check(line.startswith("Level: resumed from save"), "the level resumes from its save")
        time.sleep(seconds)
        g.kill("%g s after the resume" % seconds)
    check_disk(g)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    package, artefacts = sys.argv[1:]
    session = KillSession("kills", package, artefacts, page=True,
                          env={"BRINDLEMARK_SOLUTION_KEYS": "solutions", "QJT_FAST": "1"},
                          settings=ANSWERED)
    # Only level 1's solution: the next level is left to the (idle) player, so it runs on.
    folder = os.path.join(session.home, "solutions")
    os.makedirs(folder)
    os.symlink(os.path.join(SOURCE, "assets", "levels", "solutions", "NOVICELEVEL.solution"),
               os.path.join(folder, "NOVICELEVEL.solution"))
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
