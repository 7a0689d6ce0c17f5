#!/usr/bin/env python3
"""The menu page end to end in the real game: the game starts with the page's own tour
("tour=e2e"), which presses the page's buttons as a player would: it lists the built-in levels,
starts NOVICELEVEL, pauses, resumes and leaves it, makes a level in the editor with a robot and a
goal item, saves it and test-plays it, and at last quits the game through the main menu. The
page logs each step ("WEBMENU E2E ok ..." or
"WEBMENU E2E FAIL ...") and writes a PNG of each screen into the artefacts folder.

Usage: page_e2e.py GAME ARTEFACTS   (run under xvfb-run; the game gets fresh user folders)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

REQUIRED_STEPS = [
    'main menu',
    'gamepad moves through the menus',
    'built-in levels listed',
    'NOVICELEVEL starts',
    'pause',
    'resume',
    'leave the level',
    'a new level in the editor',
    'robot, goal and a coin placed and saved',
    'gamepad paints in the editor',
    'test play of the new level',
    'a test play won',
    'my levels list the new level',
    'rename shows the name as text',
    'trash',
]
REQUIRED_PICTURES = ['main-menu', 'levels', 'paused', 'levels-after-play', 'settings', 'replays',
                     'community', 'my-levels', 'editor-new', 'editor-placed', 'test-paused', 'test-won',
                     'my-levels-after', 'my-levels-renamed']
TIMEOUT = float(os.environ.get('BRINDLEMARK_E2E_TIMEOUT', '200'))


def main():
    game, artefacts = sys.argv[1], sys.argv[2]
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    home = tempfile.mkdtemp(prefix='brindlemark-e2e-')
    env = dict(os.environ)
    env.update({
        'HOME': home,
        'XDG_DATA_HOME': os.path.join(home, 'data'),
        'XDG_CONFIG_HOME': os.path.join(home, 'config'),
        'XDG_CACHE_HOME': os.path.join(home, 'cache'),
        'VZD_WEBMENU_TOUR': 'e2e',
        'VZD_WEBMENU_STILL': '1',
        'VZD_TOUR_DIR': artefacts,
    })
    env.pop('QJT_HIDDEN', None)
    log_path = os.path.join(artefacts, 'game.log')
    lines = []
    done = threading.Event()

    proc = subprocess.Popen([game], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)

    def read():
        with open(log_path, 'wb') as log:
            for raw in proc.stdout:
                log.write(raw)
                log.flush()
                line = raw.decode('utf-8', 'replace').rstrip('\n')
                lines.append(line)
                if 'E2E done' in line:
                    done.set()
        done.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    finished = done.wait(TIMEOUT)
    # After its last step the tour presses the main menu's quit: the game ends by itself.
    quit_by_itself = False
    if finished:
        try:
            proc.wait(20)
            quit_by_itself = True
        except subprocess.TimeoutExpired:
            pass
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    reader.join(5)
    shutil.rmtree(home, ignore_errors=True)

    problems = []
    oks = set()
    for line in lines:
        if 'WEBMENU E2E ok ' in line:
            oks.add(line.split('WEBMENU E2E ok ', 1)[1].strip())
        elif 'WEBMENU E2E FAIL ' in line:
            problems.append(line.split('WEBMENU ', 1)[1])
    if not finished or not any('E2E done' in l for l in lines):
        problems.append('the tour did not finish within %d s (exit %s)' % (TIMEOUT, proc.returncode))
    # Once the built-in level is in the data folder it must load as itself, not as the
    # placeholder of a refused level.
    novice = os.path.join(os.path.dirname(os.path.abspath(game)), 'data', 'NOVICELEVEL.wumble')
    if os.path.isfile(novice):
        for i, line in enumerate(lines):
            if 'NOVICELEVEL.wumble' in line and i + 1 < len(lines) and 'refused' in lines[i + 1]:
                problems.append('NOVICELEVEL was refused: ' + lines[i + 1])
    if finished and not quit_by_itself:
        problems.append('the game did not end after the main menu\'s quit')
    for step in REQUIRED_STEPS:
        if step not in oks:
            problems.append('step not passed: ' + step)
    for name in REQUIRED_PICTURES:
        path = os.path.join(artefacts, name + '.png')
        if not os.path.isfile(path) or os.path.getsize(path) < 1000:
            problems.append('no picture ' + path)
    for step in sorted(oks):
        print('ok:', step)
    if problems:
        for p in problems:
            print('FAIL:', p)
        print('game log:', log_path)
        return 1
    print('pictures in', artefacts)
    return 0


if __name__ == '__main__':
    sys.exit(main())
