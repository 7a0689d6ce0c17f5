#!/usr/bin/env python3
"""The menu page end to end in the real game: the game starts with the page's own tour
("tour=e2e"), which presses the page's buttons as a player would: it lists the built-in levels,
starts NOVICELEVEL, pauses, resumes and leaves it, makes a level in the editor with a robot and a
goal item, saves it and test-plays it, and at last quits the game through the main menu. On the
way it watches the recording of the NOVICELEVEL run from the replays screen, shows a community
level's best times from a stand-in level-sharing service on this machine, watches one of them and
plays the level, and types with the on-screen keyboard from pad events alone. The page logs each
step ("WEBMENU E2E ok ..." or "WEBMENU E2E FAIL ...") and writes a PNG of each screen into the
artefacts folder.

Usage: page_e2e.py GAME ARTEFACTS   (run under xvfb-run; the game gets fresh user folders)
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RECORDINGS = os.path.join(ROOT, 'assets', 'levels', 'recordings')
# The community level and runs the stand-in service knows (the tour asks for the same ones).
# The level's best run is played on the game's new-level template (an older-form level of a
# player, which the game plays as a community level); the second best is the recording of
# NOVICELEVEL on its level copy, which the tour watches.
LEVEL_ID = 7
EMPTY_LEVEL_ID = 9
BEST_RUN = '6f1c2a3b-0e2e-4000-8000-00000000e2e1'
WATCHED_RUN = '6f1c2a3b-0e2e-4000-8000-00000000e2e2'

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
    'replays list the played run',
    'a recording watched and left',
    'a long list of runs scrolls with the pad',
    'a level number typed with the on-screen keyboard',
    'community level best times',
    'community run watched and left',
    'community level played and left',
    'a community level with no runs',
    'a community error shown plainly',
    'on-screen keyboard names a new level',
]
REQUIRED_PICTURES = ['main-menu', 'levels', 'paused', 'levels-after-play', 'settings', 'replays',
                     'community', 'my-levels', 'editor-new', 'editor-placed', 'test-paused', 'test-won',
                     'my-levels-after', 'my-levels-renamed', 'replays-after-watch', 'replays-long',
                     'keyboard-number', 'community-level', 'community-after-watch', 'community-paused',
                     'community-after-play', 'community-no-runs', 'community-error', 'keyboard',
                     'keyboard-named', 'keyboard-editor']
TIMEOUT = float(os.environ.get('BRINDLEMARK_E2E_TIMEOUT', '300'))


def varint(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def fields(data):
    at = 0
    while at < len(data):
        key, at = varint(data, at)
        number, kind = key >> 3, key & 7
        if kind == 0:
            value, at = varint(data, at)
        elif kind == 1:
            value, at = data[at:at + 8], at + 8
        elif kind == 5:
            value, at = data[at:at + 4], at + 4
        elif kind == 2:
            size, at = varint(data, at)
            value, at = data[at:at + size], at + size
        else:
            raise ValueError('wire type %d' % kind)
        yield number, kind, value


def level_copy(recording):
    """The level copy of a recording: levels/<level hash>.wumble beside it."""
    for number, kind, header in fields(recording):
        if number == 2 and kind == 2:
            for n, k, v in fields(header):
                if n == 3 and k == 5:
                    return os.path.join(RECORDINGS, 'levels', '%08x.wumble' % struct.unpack('<I', v)[0])
    raise ValueError('the recording has no level hash')


def start_service(game):
    """The stand-in level-sharing service with a community level, its best times and runs."""
    service = subprocess.Popen([sys.executable, os.path.join(ROOT, 'tests', 'online', 'plazzo_service.py')],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    port = int(service.stdout.readline().split()[1])
    with open(os.path.join(RECORDINGS, 'NOVICELEVEL.vzdrec'), 'rb') as f:
        recording = f.read()
    with open(level_copy(recording), 'rb') as f:
        novice = f.read()
    with open(os.path.join(os.path.dirname(os.path.abspath(game)), 'data', 'new_level.wumble'), 'rb') as f:
        level = f.read()
    # A player name with markup in it: the page must show it as text.
    best = {'highscores': [{'player': 'Ann <b>&amp;</b>', 'ticks': 3049, 'deaths': 1, 'run': BEST_RUN},
                           {'player': 'Bo', 'ticks': 180000, 'deaths': 12, 'run': WATCHED_RUN}]}
    answers = [
        ('/api/v1/levels/%d/highscores' % LEVEL_ID, json.dumps(best).encode()),
        ('/api/v1/levels/%d/highscores' % EMPTY_LEVEL_ID, b'{"highscores":[]}'),
        ('/api/v1/runs/%s/level' % BEST_RUN, level),
        ('/api/v1/runs/%s' % WATCHED_RUN, json.dumps({'player': 'Bo', 'level': {'id': LEVEL_ID}}).encode()),
        ('/api/v1/runs/%s/recording' % WATCHED_RUN, recording),
        ('/api/v1/runs/%s/level' % WATCHED_RUN, novice),
    ]
    for path, body in answers:
        service.stdin.write(b'CAN GET %s 200 normal %d\n' % (path.encode(), len(body)) + body)
        service.stdin.flush()
        if service.stdout.readline().strip() != b'OK':
            raise RuntimeError('the stand-in service refused ' + path)
    return service, port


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
    env.pop('VZD_RECORDINGS', None)
    service, port = start_service(game)
    env['VZD_API_URL'] = 'http://127.0.0.1:%d/api/v1' % port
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
    service.stdin.close()
    try:
        service.wait(10)
    except subprocess.TimeoutExpired:
        service.kill()
        service.wait()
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
