#!/usr/bin/env python3
"""The whole program's memory with the menu page: the packaged game started under a private
Xvfb (the journeys' session), taken to the page's main menu, into the first built-in level,
through the page's pause screen and back to the menu. At each stop it sums the resident memory
of the game and of every process descended from it (the page engine's helpers included) in
three ways: RSS summed (a library both the game and a helper use counts twice), PSS from
/proc/PID/smaps_rollup (each shared page divided among every process of the machine mapping it,
so it drops when other programs load the same libraries), and every physical page the processes
hold counted once (from /proc/PID/pagemap; needs root), which is what the goals are judged on.
Beside the total it prints what each process holds alone (pages no other process of the
family maps), which is what ending that process would give back. It also times how long the
page's pause screen takes to appear after the pause key.

Usage: webmenu_memory.py PACKAGE_DIR [ARTEFACTS_DIR]   (PACKAGE_DIR: build/package)

Goals: at most 250 MB at the menu and on the page's pause screen and 240 MB while a built-in
level is played, every process counted; the pause screen appears at once.
"""

import os
import shutil
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "journeys"))
from journey_session import JourneyFailed, Session  # noqa: E402

GOAL_MENU_MB = 250
GOAL_LEVEL_MB = 240
PAGE = os.sysconf("SC_PAGE_SIZE")
PFN_MASK = (1 << 55) - 1
FIRST_LEVEL = r"data://NOVICELEVEL\.wumble"
# How long memory is left to settle at each stop before it is read.
SETTLE_S = float(os.environ.get("BRINDLEMARK_MEMORY_SETTLE", "4"))
# With BRINDLEMARK_MEMORY_DETAIL=N, each stop also lists the N largest holders of memory
# over all processes, each physical page counted once (shared libraries by file, anonymous
# mappings one by one).
DETAIL = int(os.environ.get("BRINDLEMARK_MEMORY_DETAIL", "0"))
# With BRINDLEMARK_MEMORY_HOLD=S, the level is held for S seconds after it is measured, so that
# its processes can be looked at with other tools.
HOLD_S = float(os.environ.get("BRINDLEMARK_MEMORY_HOLD", "0"))


def children():
    """Parent id to child ids, for every process of the machine."""
    tree = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold blanks; the parent id follows it.
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        tree.setdefault(parent, []).append(int(name))
    return tree


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def memory_kb(pid):
    """(RSS, PSS) in KiB of one process; (0, 0) once it is gone."""
    rss = pss = 0
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def resident_pages(pid):
    """The physical page numbers of every resident page of the process (needs root to see
    them; an empty set otherwise). Read from /proc/PID/pagemap over the mappings that hold
    resident memory, so the page engine's large reserved address ranges cost nothing."""
    pages = set()
    try:
        ranges = []
        with open("/proc/%d/smaps" % pid) as f:
            start = end = 0
            for line in f:
                if "-" in line.split(" ", 1)[0] and not line[0].isupper():
                    low, high = line.split(" ", 1)[0].split("-")
                    start, end = int(low, 16), int(high, 16)
                elif line.startswith("Rss:") and int(line.split()[1]) > 0:
                    ranges.append((start, end))
        with open("/proc/%d/pagemap" % pid, "rb") as pagemap:
            for start, end in ranges:
                pagemap.seek(start // PAGE * 8)
                data = pagemap.read((end - start) // PAGE * 8)
                for (entry,) in struct.iter_unpack("<Q", data):
                    if entry >> 63 and entry & PFN_MASK:
                        pages.add(entry & PFN_MASK)
    except OSError:
        return set()
    return pages


def mapping_pages(pid, into):
    """Adds the physical pages of each resident mapping of a process to `into`: name -> set of
    page numbers (shared libraries by file name over all their mappings and processes,
    anonymous mappings one by one under the process's name)."""
    comm = process_name(pid)
    try:
        ranges = []
        with open("/proc/%d/smaps" % pid) as f:
            start = end = 0
            name = ""
            for line in f:
                head = line.split(" ", 1)[0]
                if "-" in head and not line[0].isupper():
                    low, high = head.split("-")
                    start, end = int(low, 16), int(high, 16)
                    fields = line.split(None, 5)
                    name = fields[5].strip() if len(fields) > 5 else ""
                    if not name or name.startswith("[anon") or name in ("[heap]", "[stack]"):
                        name = "%s %s %s (%d KiB mapped)" % (comm, name or "anonymous", head,
                                                             (end - start) // 1024)
                elif line.startswith("Rss:") and int(line.split()[1]) > 0:
                    ranges.append((start, end, name))
        with open("/proc/%d/pagemap" % pid, "rb") as pagemap:
            for start, end, name in ranges:
                pagemap.seek(start // PAGE * 8)
                data = pagemap.read((end - start) // PAGE * 8)
                pages = into.setdefault(name, set())
                for (entry,) in struct.iter_unpack("<Q", data):
                    if entry >> 63 and entry & PFN_MASK:
                        pages.add(entry & PFN_MASK)
    except OSError:
        pass


def largest_mappings(pids, count):
    """The `count` largest holders of the processes' memory, each physical page counted once
    (under the first holder listed that has it): [(kib, name)]."""
    holders = {}
    for pid in pids:
        mapping_pages(pid, holders)
    seen = set()
    rows = []
    for name, pages in sorted(holders.items(), key=lambda item: -len(item[1])):
        rows.append((len(pages - seen) * PAGE // 1024, name))
        seen |= pages
    return sorted(rows, reverse=True)[:count]


def family(root):
    """The root process and all its descendants: [(pid, name, rss_kb, pss_kb, alone_kb)], where
    alone_kb is what the process holds that no other one of them maps, and the memory they hold
    together with every physical page counted once (KiB; 0 without root)."""
    tree = children()
    found, todo, held = [], [root], []
    while todo:
        pid = todo.pop()
        rss, pss = memory_kb(pid)
        found.append((pid, process_name(pid), rss, pss))
        held.append(resident_pages(pid))
        todo.extend(tree.get(pid, []))
    pages = set().union(*held)
    counts = {}
    for own in held:
        for page in own:
            counts[page] = counts.get(page, 0) + 1
    alone = [sum(1 for page in own if counts[page] == 1) * PAGE // 1024 for own in held]
    return [p + (kb,) for p, kb in zip(found, alone)], len(pages) * PAGE // 1024


def report(stop, root, goal_mb):
    processes, unique = family(root)
    rss = sum(p[2] for p in processes) / 1024.0
    pss = sum(p[3] for p in processes) / 1024.0
    unique /= 1024.0
    parts = ", ".join("%s %.0f/%.0f" % (name, r / 1024.0, s / 1024.0)
                      for _, name, r, s, _ in processes if r)
    # Without root the page numbers read as zero: the goal is then judged on PSS.
    judged = unique if unique > 0 else pss
    verdict = "  goal <= %d MB%s: %s" % (goal_mb, "" if unique > 0 else " (PSS, not root)",
                                         "met" if judged <= goal_mb else "MISSED")
    print("%-22s RSS %6.1f  PSS %6.1f  each page once %6.1f MB%s" % (stop, rss, pss, unique, verdict))
    print("%-22s (RSS/PSS MB by process: %s)" % ("", parts))
    if unique > 0:
        print("%-22s (held by one process alone, MB: %s)" % ("", ", ".join(
            "%s %.0f" % (name, kb / 1024.0) for _, name, r, _, kb in processes if r)))
    if DETAIL:
        print("%-22s largest holders, each page once (KiB):" % "")
        for kib, name in largest_mappings([p[0] for p in processes if p[2]], DETAIL):
            print("%-24s %8d  %s" % ("", kib, name))
    return judged


def settle():
    time.sleep(SETTLE_S)


def measure(g):
    root = g.game.pid
    g.wait_quiet("menu")
    settle()
    menu = report("menu", root, GOAL_MENU_MB)

    g.press_until_log(lambda: g.key("Return"), r"^.* Level: started %s," % FIRST_LEVEL, "level 1 to start")
    g.settle()
    g.shot("level")
    # Play: run right for a moment, then stand.
    g.xdotool("keydown", "Right")
    time.sleep(2.0)
    g.xdotool("keyup", "Right")
    settle()
    level = report("level", root, GOAL_LEVEL_MB)
    if HOLD_S > 0:
        print("holding the level for %.0f s: the game is process %d" % (HOLD_S, root), flush=True)
        time.sleep(HOLD_S)

    # The pause screen: from the key's press until the window shows the picture it ends on.
    pause_ms = time_to_picture(g, lambda: g.key("Escape"))
    g.shot("pause")
    print("%-22s %.0f ms from the key to the finished picture (one screenshot takes %.0f ms)"
          % ("pause screen shown", pause_ms, screenshot_ms(g)))
    pause = report("pause screen", root, GOAL_MENU_MB)

    # Quit the level from the pause screen (its last entry) and stand at the menu again.
    for _ in range(4):
        g.key("Down")
    g.key("Return")
    g.wait_log(r"^.* Level: ended, recording .* finished")
    g.wait_quiet("menu-after-level")
    settle()
    after = report("menu after the level", root, GOAL_MENU_MB)
    return menu, level, pause, after


def time_to_picture(g, press, watch=3.0):
    """Presses, then takes screenshots for `watch` seconds; the time from the press to the
    first screenshot from which on every later one matches the last (the screen has reached
    the picture it stays on), in ms."""
    start = time.monotonic()
    press()
    frames = []
    while time.monotonic() - start < watch:
        frames.append((time.monotonic() - start, g.capture()))
    final = frames[-1][1]
    shown = frames[-1][0]
    for at, image in reversed(frames):
        if image.difference(final) > 0.02:
            break
        shown = at
    return shown * 1000


def screenshot_ms(g):
    start = time.monotonic()
    for _ in range(3):
        g.capture()
    return (time.monotonic() - start) / 3 * 1000


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    package = os.path.abspath(sys.argv[1])
    # Screenshots are kept only in a folder the caller names.
    keep = len(sys.argv) == 3
    artefacts = sys.argv[2] if keep else tempfile.mkdtemp(prefix="brindlemark-memory-")
    session = Session("webmenu-memory", package, artefacts, settings=["Controls.Pick=false"])
    try:
        with session as g:
            g.focus()
            menu, level, pause, after = measure(g)
    except JourneyFailed as failure:
        print("FAILED: %s%s" % (failure, " (screenshots in %s)" % session.folder if keep else ""))
        return 1
    finally:
        if not keep:
            shutil.rmtree(artefacts, ignore_errors=True)
    met = max(menu, pause, after) <= GOAL_MENU_MB and level <= GOAL_LEVEL_MB
    print("goals (menu and pause screen <= %d MB, level <= %d MB): %s"
          % (GOAL_MENU_MB, GOAL_LEVEL_MB, "met" if met else "MISSED"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
