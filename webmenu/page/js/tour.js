// The page's own tour: with the address item "tour=e2e" the page walks through its screens as
// a player would (pressing its own buttons), plays the first built-in level and a level made in
// the editor, takes a picture of each screen through "tour.shot" and logs each step as
// "E2E ok ..." or "E2E FAIL ...", ending with "E2E done"; then it quits the game through the main
// menu. The game's end-to-end test reads those lines from the game's log.

import {app, bridge, log, show, focusFirst as focusFirstControl} from './main.js';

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

  await step('community', async () => {
    await show('community');
    await onScreen('community');
    await shot('community');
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

  await show('main');
  log(`E2E done ${failures} failed`);
  // Last, the main menu's quit: the game ends.
  await sleep(500);
  press('quit');
  await waitFor(() => document.querySelector('.dialog-back'));
  press('ok');
}
