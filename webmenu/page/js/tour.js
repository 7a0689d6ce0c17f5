// The page's own tour: with the address item "tour=e2e" the page walks through its screens as
// a player would (pressing its own buttons), plays the first built-in level and a level made in
// the editor, watches the recording of that play, shows, watches and plays a community level
// (level 7 of the stand-in service the test starts, with two best runs; level 9 has no
// runs; level 8 is unknown), types with the on-screen keyboard from pad events alone, takes a
// picture of each screen through "tour.shot" and logs each step as
// "E2E ok ..." or "E2E FAIL ...", ending with "E2E done"; then it quits the game through the main
// menu. The game's end-to-end test reads those lines from the game's log.

import {app, bridge, log, show, focusFirst as focusFirstControl} from './app.js';
import {keyboardState} from './osk.js';
import {movesTo, keyForChar} from './keyboard.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(test, ms = 15000, step = 50) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const v = test();
    if (v) return v;
    await sleep(step);
  }
  return null;
}

function el(id) {
  return document.querySelector(`[data-id="${id}"]`);
}

function press(id) {
  const e = el(id);
  if (!e) throw new Error(`no control "${id}" on ${app.screen?.name}`);
  e.focus();
  e.click();
}

async function onScreen(name, ms = 15000) {
  const got = await waitFor(() => app.screen?.name === name, ms);
  if (!got) throw new Error(`screen "${name}" did not come (on ${app.screen?.name})`);
  await sleep(350);
}

async function menuState() {
  return (await bridge.call('state'))?.state;
}

async function untilState(want, ms = 20000) {
  const end = Date.now() + ms;
  let state = null;
  while (Date.now() < end) {
    state = await menuState();
    if (state === want) return;
    await sleep(100);
  }
  throw new Error(`menu state ${state}, not ${want}`);
}

const pad = (button) => bridge.event({ev: 'pad', button});

// Types a text with the on-screen keyboard as a pad would: directions to each key, confirm.
function padType(textToType) {
  const pressKey = (id) => {
    const k = keyboardState();
    if (!k) throw new Error('the on-screen keyboard is not open');
    const path = movesTo(k.rows, k.cursor, id);
    if (!path) throw new Error(`no key ${id}`);
    path.forEach(pad);
    pad('confirm');
  };
  pressKey('clear');
  for (const ch of textToType) {
    const key = keyForChar(keyboardState().rows, ch);
    if (!key) throw new Error(`no key types ${ch}`);
    if (key.shift !== keyboardState().shift) pressKey('shift');
    pressKey(key.id);
  }
  const typed = keyboardState().value;
  if (typed !== textToType) throw new Error(`typed "${typed}"`);
  return pressKey;
}

function focused() {
  return document.activeElement?.dataset?.id;
}

export async function runTour(mode) {
  if (mode !== 'e2e') return;
  let failures = 0;
  const ok = (what) => log(`E2E ok ${what}`);
  const fail = (what, e) => {
    failures++;
    log(`E2E FAIL ${what}: ${e?.message ?? e}`);
  };
  const shot = async (name) => {
    await sleep(400);
    const done = await bridge.call('tour.shot', {name});
    if (!done) fail(`picture ${name}`, 'not written');
  };
  const step = async (what, fn) => {
    try {
      await fn();
      ok(what);
      return true;
    } catch (e) {
      fail(what, e);
      return false;
    }
  };

  await sleep(800);
  await step('main menu', async () => {
    await onScreen('main');
    await shot('main-menu');
  });

  // The gamepad's presses as the game forwards them: down twice, confirm, back.
  await step('gamepad moves through the menus', async () => {
    focusFirstControl('play');
    bridge.event({ev: 'pad', button: 'down'});
    bridge.event({ev: 'pad', button: 'down'});
    if (document.activeElement?.dataset.id !== 'replays') throw new Error(`focus on ${document.activeElement?.dataset.id}`);
    bridge.event({ev: 'pad', button: 'confirm'});
    await onScreen('replays');
    bridge.event({ev: 'pad', button: 'back'});
    await onScreen('main');
  });

  await step('built-in levels listed', async () => {
    press('play');
    await onScreen('levels');
    const cards = document.querySelectorAll('.levels .card[data-id^="level-"]');
    if (cards.length !== 11) throw new Error(`${cards.length} levels shown`);
    await shot('levels');
  });

  const started = await step('NOVICELEVEL starts', async () => {
    const playing = bridge.next('playing', 20000);
    press('level-0');
    await sleep(300);
    if (document.querySelector('.dialog-back')) press('cancel');
    if (!(await playing)) throw new Error('no playing event');
    if ((await menuState()) !== 2) throw new Error('not in the playing state');
  });

  if (started) {
    await sleep(1500);
    await step('pause', async () => {
      await bridge.call('pause');
      await onScreen('paused');
      if ((await menuState()) !== 3) throw new Error('not paused');
      await sleep(600);
      await shot('paused');
    });
    await step('resume', async () => {
      press('resume');
      await sleep(400);
      if ((await menuState()) !== 2) throw new Error('not playing again');
    });
    await sleep(1000);
    await step('leave the level', async () => {
      await bridge.call('pause');
      await onScreen('paused');
      press('quit');
      await onScreen('levels');
      if ((await menuState()) !== 0) throw new Error('still in a level');
      await shot('levels-after-play');
    });
  }

  await step('settings', async () => {
    await show('settings');
    await onScreen('settings');
    await shot('settings');
    press('back');
  });

  await step('replays', async () => {
    await show('replays');
    await onScreen('replays');
    await shot('replays');
  });

  // The NOVICELEVEL run played above was recorded; it is listed first and can be watched.
  const recorded = started && await step('replays list the played run', async () => {
    const first = el('rec-0');
    if (!first) throw new Error('no recording listed');
    if (!/novice/i.test(first.querySelector('.name')?.textContent ?? '')) throw new Error(`first run: ${first.textContent}`);
    if (first.classList.contains('unwatchable')) throw new Error('the run is not watchable');
    if (!first.querySelector('.when')?.textContent.match(/\d{4}, \d\d:\d\d/)) throw new Error('no start time shown');
  });

  if (recorded) {
    await step('a recording watched and left', async () => {
      press('rec-0');
      await untilState(5);
      if (!(await bridge.call('state'))?.viewing) throw new Error('no replay running');
      await sleep(2000);
      const left = bridge.next('left', 20000);
      await bridge.call('leave');
      if (!(await left)) throw new Error('no left event');
      await onScreen('replays');
      if ((await menuState()) !== 0) throw new Error('not back in the menu');
      if (!(await waitFor(() => app.screen?.params?.note && el('rec-0'), 5000))) throw new Error('the runs are not listed again');
      await shot('replays-after-watch');
    });
  }

  // A long list (a stand-in answer of 40 runs) scrolls as the pad moves the focus down it.
  await step('a long list of runs scrolls with the pad', async () => {
    const realCall = bridge.call;
    const runs = Array.from({length: 40}, (_, i) => ({
      file: `2026010${1 + (i % 9)}-1200${String(10 + i).padStart(2, '0')}-000_LEVEL${i}.vzdrec`, title: `Run number ${i + 1}`,
      level: `data://LEVEL${i}.wumble`, started: 0, won: i % 3 === 0, ticks: 1000 + i * 77, deaths: i % 4, watchable: i % 5 !== 4,
    }));
    bridge.call = (cmd, args) => (cmd === 'runs.mine' ? Promise.resolve(runs) : realCall(cmd, args));
    try {
      app.stack = [['main', {}]];
      await show('replays', {}, false);
      await onScreen('replays');
    } finally {
      bridge.call = realCall;
    }
    const list = document.querySelector('[data-id="recordings"]');
    if (!list || list.scrollHeight <= list.clientHeight) throw new Error('the list does not need scrolling');
    focusFirstControl('rec-0');
    for (let i = 0; i < 25; i++) pad('down');
    const at = document.activeElement;
    if (!at?.dataset.id?.startsWith('rec-') || at.dataset.id === 'rec-0') throw new Error(`focus on ${at?.dataset.id}`);
    await sleep(300);
    const box = list.getBoundingClientRect();
    const row = at.getBoundingClientRect();
    if (list.scrollTop <= 0 || row.top < box.top - 1 || row.bottom > box.bottom + 1) throw new Error('the focused run is out of view');
    await shot('replays-long');
    pad('back');
    await onScreen('main');
  });

  await step('community', async () => {
    await show('community');
    await onScreen('community');
    await shot('community');
  });

  // The level's number typed on the number pad of the on-screen keyboard.
  const numbered = await step('a level number typed with the on-screen keyboard', async () => {
    const input = el('level');
    if (!input) throw new Error('no level number field (is the service on?)');
    focusFirstControl('level');
    pad('confirm');
    if (!document.querySelector('.osk.number')) throw new Error('no number pad');
    const pressKey = padType('7');
    await shot('keyboard-number');
    pressKey('done');
    if (document.querySelector('.osk')) throw new Error('the keyboard stayed open');
    if (input.value !== '7' || focused() !== 'level') throw new Error(`field "${input.value}", focus on ${focused()}`);
  });

  const listed = numbered && await step('community level best times', async () => {
    pad('right');
    if (focused() !== 'show-level') throw new Error(`focus on ${focused()}`);
    pad('confirm');
    const row = await waitFor(() => document.querySelector('.score:not(.head)'), 20000);
    if (!row) throw new Error(`no best times: ${document.querySelector('.two-cols')?.textContent}`);
    const player = row.querySelector('.player');
    if (player.textContent !== 'Ann <b>&amp;</b>' || player.children.length) throw new Error(`player shown as ${player.textContent} in ${player.children.length} elements`);
    if (!el('play-level')) throw new Error('no Play button');
    if (!el('watch-1') || document.querySelectorAll('.score:not(.head)').length !== 2) throw new Error('not both best times listed');
    if (focused() !== 'play-level') throw new Error(`focus on ${focused()}`);
    await shot('community-level');
  });

  if (listed) {
    await step('community run watched and left', async () => {
      press('watch-1');
      await untilState(5);
      await sleep(2000);
      const left = bridge.next('left', 20000);
      await bridge.call('leave');
      if (!(await left)) throw new Error('no left event');
      await onScreen('community');
      await waitFor(() => el('play-level'), 20000);
      await shot('community-after-watch');
    });

    await step('community level played and left', async () => {
      const playing = bridge.next('playing', 20000);
      press('play-level');
      if (!(await playing)) throw new Error('no playing event');
      if ((await menuState()) !== 2) throw new Error('not in the playing state');
      await sleep(1500);
      await bridge.call('pause');
      await onScreen('paused');
      await sleep(600);
      if (!document.querySelector('h2')?.textContent.includes('Level 7')) throw new Error('not titled as the community level');
      await shot('community-paused');
      press('quit');
      await onScreen('community');
      if ((await menuState()) !== 0) throw new Error('still in a level');
      await waitFor(() => el('play-level'), 20000);
      await shot('community-after-play');
    });
  }

  const lookUp = async (number) => {
    await show('community', {}, false);
    await onScreen('community');
    el('level').value = String(number);
    press('show-level');
    return waitFor(() => {
      const box = document.querySelector('.two-cols .panel');
      return box && !/Asking/.test(box.textContent) && box;
    }, 20000);
  };

  await step('a community level with no runs', async () => {
    const box = await lookUp(9);
    if (!/no runs yet/.test(box?.textContent ?? '')) throw new Error(`shown: ${box?.textContent}`);
    if (el('play-level')) throw new Error('a level without a file offered for play');
    await shot('community-no-runs');
  });

  await step('a community error shown plainly', async () => {
    const box = await lookUp(8);
    if (!/didn't answer/.test(box?.querySelector('.error')?.textContent ?? '')) throw new Error(`shown: ${box?.textContent}`);
    await shot('community-error');
  });

  const levelName = 'E2E level';
  let editorReady = false;
  await step('a new level in the editor', async () => {
    await bridge.call('mine.trash', {name: levelName});
    await show('mine');
    await onScreen('mine');
    await shot('my-levels');
    press('new');
    const input = await waitFor(() => document.querySelector('.dialog-back input'));
    if (!input) throw new Error('no name asked');
    input.value = levelName;
    press('ok');
    await onScreen('editor');
    editorReady = true;
    await shot('editor-new');
  });

  if (editorReady) {
    await step('robot, goal and a coin placed and saved', async () => {
      const t = app.screen.tour;
      const w = t.session.world;
      const row = w.grid.height - 3;
      t.chooseTool('tool-robot');
      t.applyAt(3, row);
      t.edited();
      t.chooseTool('tool-goal');
      t.applyAt(7, row);
      t.edited();
      el('object-kind').value = '38';
      t.chooseTool('use-object');
      t.applyAt(5, row);
      t.edited();
      t.chooseTool('terrain-2');
      for (let col = 1; col < 10; col++) t.applyAt(col, row + 1);
      t.edited();
      await shot('editor-placed');
      if (!(await t.save())) throw new Error('not saved');
      const answer = await bridge.call('mine.read', {name: levelName});
      if (!answer?.file) throw new Error('no file after saving');
    });

    await step('gamepad paints in the editor', async () => {
      const t = app.screen.tour;
      t.chooseTool('block-3');
      el('grid').focus();
      const start = {x: t.cursor.x, y: t.cursor.y};
      bridge.event({ev: 'pad', button: 'up'});
      bridge.event({ev: 'pad', button: 'confirm'});
      const w = t.session.world;
      if (t.cursor.y !== start.y - 1) throw new Error('the cursor did not move');
      if (w.block(t.cursor.x, t.cursor.y) !== 3) throw new Error('no brick painted');
      bridge.event({ev: 'pad', button: 'back'});
      if (document.activeElement?.dataset.id !== 'save') throw new Error('back did not reach the buttons');
      press('undo');
      if (w !== t.session.world && t.session.world.block(t.cursor.x, t.cursor.y) === 3) throw new Error('undo kept the brick');
    });

    await step('undo and redo', async () => {
      const t = app.screen.tour;
      const before = t.session.world.write().length;
      press('undo');
      press('redo');
      if (t.session.world.write().length !== before) throw new Error('redo gave another level');
    });

    await step('test play of the new level', async () => {
      const playing = bridge.next('playing', 20000);
      press('test');
      if (!(await playing)) throw new Error('no playing event');
      await sleep(1500);
      await bridge.call('pause');
      await onScreen('paused');
      await sleep(600);
      await shot('test-paused');
      press('quit');
      await onScreen('editor');
      if ((await menuState()) !== 0) throw new Error('still in a level');
    });

    // The goal item on the robot's start: the test play is won at once.
    await step('a test play won', async () => {
      await sleep(500);
      const t = app.screen.tour;
      const robot = t.session.robotCell();
      t.chooseTool('tool-goal');
      t.applyAt(robot.x, robot.y);
      t.edited();
      const won = bridge.next('won', 30000);
      press('test');
      if (!(await won)) throw new Error('no won event');
      await onScreen('won');
      await sleep(600);
      await shot('test-won');
      press('continue');
      await onScreen('editor');
      if ((await menuState()) !== 0) throw new Error('still in a level');
      await shot('editor-after-test');
    });

    await step('my levels list the new level', async () => {
      press('done');
      await onScreen('mine');
      const names = [...document.querySelectorAll('.item .name')].map((n) => n.textContent);
      if (!names.includes(levelName)) throw new Error(`listed: ${names.join(', ')}`);
      await shot('my-levels-after');
    });

    // A name with characters that mean something in markup shows as plain text.
    const renamed = 'Tom & Jerry\'s &amp; {level}';
    await step('rename shows the name as text', async () => {
      const row = [...document.querySelectorAll('.item')].find((r) => r.querySelector('.name')?.textContent === levelName);
      press(row.querySelector('[data-id^="rename-"]').dataset.id);
      const input = await waitFor(() => document.querySelector('.dialog-back input'));
      input.value = renamed;
      press('ok');
      await waitFor(() => [...document.querySelectorAll('.item .name')].some((n) => n.textContent !== levelName), 5000);
      await sleep(300);
      const names = [...document.querySelectorAll('.item .name')];
      const shown = names.find((n) => n.textContent === renamed);
      if (!shown) throw new Error(`not renamed: ${names.map((n) => n.textContent).join(', ')}`);
      if (shown.children.length) throw new Error('the name became markup');
      await shot('my-levels-renamed');
    });

    await step('trash', async () => {
      const row = [...document.querySelectorAll('.item')][0];
      const name = row.querySelector('.name').textContent;
      press(row.querySelector('[data-id^="trash-"]').dataset.id);
      await waitFor(() => document.querySelector('.dialog-back'));
      press('ok');
      await waitFor(() => ![...document.querySelectorAll('.item .name')].some((n) => n.textContent === name), 5000);
      if (await bridge.call('mine.exists', {name})) throw new Error('the level is still there');
    });
  }

  // A new level named with the pad alone: confirm on the name field opens the keyboard.
  await step('on-screen keyboard names a new level', async () => {
    const name = 'Pad Level 9';
    await bridge.call('mine.trash', {name});
    await show('mine', {}, false);
    await onScreen('mine');
    focusFirstControl('new');
    pad('confirm');
    const input = await waitFor(() => document.querySelector('.dialog-back input'));
    if (!input || document.activeElement !== input) throw new Error('the name field has no focus');
    pad('confirm');
    if (!document.querySelector('.osk')) throw new Error('no on-screen keyboard');
    const pressKey = padType(name);
    await shot('keyboard');
    pressKey('done');
    if (input.value !== name) throw new Error(`the field holds "${input.value}"`);
    pad('down');
    if (focused() === 'cancel') pad('right');
    if (focused() !== 'ok') throw new Error(`focus on ${focused()}`);
    pad('confirm');
    await onScreen('editor');
    const title = document.querySelector('.editor .title')?.textContent;
    if (title !== name) throw new Error(`editor on "${title}"`);
    await shot('keyboard-named');
    // The editor's text fields take the keyboard too; the script's has a key for new lines.
    focusFirstControl('script');
    if (focused() !== 'script') throw new Error('the script field cannot be focused');
    pad('confirm');
    if (!document.querySelector('.osk [data-id="osk-newline"]')) throw new Error('no keyboard of several lines');
    await shot('keyboard-editor');
    pad('back');
    if (document.querySelector('.osk') || focused() !== 'script') throw new Error('back did not close the keyboard');
    press('done');
    await onScreen('mine');
    await bridge.call('mine.trash', {name});
  });

  await show('main');
  log(`E2E done ${failures} failed`);
  // Last, the main menu's quit: the game ends.
  await sleep(500);
  press('quit');
  await waitFor(() => document.querySelector('.dialog-back'));
  press('ok');
}
