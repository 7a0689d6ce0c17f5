// The menu page: its screens, the way the keyboard, the mouse and the gamepad move through
// them, and the answers to the game's events. Screens are functions that build their elements
// from scratch each time they are shown; the game keeps every state that matters.

import {installBridge, CommandError} from './bridge.js';
import {h, button, clear} from './dom.js';
import {pickNext, keyAction} from './nav.js';
import {base64ToBytes} from './base64.js';
import {BUILTIN_LEVELS, builtinEntries, suggestedLevel, formatTimer, wonCounters, pausedItems, runFromLink, pictureIsBlank} from './menudata.js';
import {recordingRows, sentence, levelNumber, communityLevel, communityPlayArgs} from './runs.js';
import {isTextField, keyboardOpen, openKeyboard, closeKeyboard, keyboardAction, keyboardType} from './osk.js';
import {myLevelsScreen, editorScreen} from './mylevels.js';
import {runTour} from './tour.js';

const query = new URLSearchParams(location.search);
export const bridge = installBridge(window);
const root = document.getElementById('screen');
const toastEl = document.getElementById('toast');
const hintEl = document.getElementById('hint');
if (query.has('still')) document.body.classList.add('still');

// --- app state ------------------------------------------------------------------------------

export const app = {
  screen: null,        // {name, el, back, pad?, key?}
  stack: [],           // screens to go back to: [name, params]
  playing: null,       // {kind: 'builtin'|'mine'|'editor'|'community', index?, name?, id?}
  watching: null,      // {screen, params}: where a watched replay was started from
  settings: null,
  padUsed: false,
};

export function toast(text, ms = 2600) {
  toastEl.textContent = String(text);
  toastEl.classList.add('show');
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => toastEl.classList.remove('show'), ms);
}

export function log(text) {
  bridge.send('log', {text: String(text)});
}

export function click() {
  bridge.send('sound', {name: 'click'});
}

function errorText(e) {
  if (e instanceof CommandError) return e.message;
  return 'something went wrong';
}
export {errorText};

// --- screens --------------------------------------------------------------------------------

const screens = {};

export function register(name, build) {
  screens[name] = build;
}

// Shows a screen; push keeps the current one to go back to.
export async function show(name, params = {}, push = true) {
  if (push && app.screen && app.screen.name !== name) app.stack.push([app.screen.name, app.screen.params]);
  const built = await screens[name](params);
  closeKeyboard();
  if (app.screen?.leave) app.screen.leave();
  clear(root);
  document.querySelectorAll('.dialog-back').forEach((d) => d.remove());
  document.body.classList.toggle('over-level', !!built.overLevel);
  root.appendChild(built.el);
  app.screen = {name, params, ...built};
  updateHint();
  focusFirst(built.focus);
  return built;
}

export function back() {
  if (app.screen?.back) {
    app.screen.back();
    return;
  }
  const prev = app.stack.pop();
  if (prev) show(prev[0], prev[1], false);
}

export function resetTo(name, params = {}) {
  app.stack = [];
  return show(name, params, false);
}

function focusables() {
  const scope = document.querySelector('.dialog-back .dialog') ?? root;
  return [...scope.querySelectorAll('button, input, select, textarea, [data-nav]')]
      .filter((el) => !el.disabled && el.offsetParent !== null);
}

export function focusFirst(which) {
  const list = focusables();
  const el = (which && list.find((e) => e.dataset.id === which)) ?? list[0];
  if (el) el.focus({preventScroll: false});
}

// Moves the focus or acts on it: direction, 'confirm' or 'back'.
export function act(action, fromPad = false) {
  if (keyboardAction(action)) return;
  if (app.screen?.handle && app.screen.handle(action, fromPad)) return;
  const dialog = document.querySelector('.dialog-back .dialog');
  if (action === 'back') {
    if (dialog) dialog.parentElement.dismiss?.();
    else back();
    return;
  }
  const list = focusables();
  const current = list.indexOf(document.activeElement);
  if (action === 'confirm') {
    const el = list[current];
    if (!el) return focusFirst();
    // A gamepad cannot type: its confirm on a text field opens the on-screen keyboard.
    if (fromPad && isTextField(el)) openKeyboard(el, () => updateHint());
    else if (el.tagName === 'BUTTON' || el.type === 'checkbox') el.click();
    else if (fromPad && el.tagName === 'SELECT') stepSelect(el, 1);
    return;
  }
  const el = list[current];
  const stepsByPad = el && el.type === 'number' && fromPad;
  if (el && (el.type === 'range' || stepsByPad) && (action === 'left' || action === 'right')) {
    if (action === 'left') el.stepDown();
    else el.stepUp();
    el.dispatchEvent(new Event('input', {bubbles: true}));
    el.dispatchEvent(new Event('change', {bubbles: true}));
    return;
  }
  if (el && el.tagName === 'SELECT' && (action === 'left' || action === 'right')) {
    stepSelect(el, action === 'left' ? -1 : 1);
    return;
  }
  const rects = list.map((e) => e.getBoundingClientRect());
  const next = pickNext(rects, current, action);
  if (next >= 0) {
    list[next].focus();
    list[next].scrollIntoView({block: 'nearest'});
  }
}

function stepSelect(el, by) {
  const n = el.options.length;
  if (!n) return;
  el.selectedIndex = (el.selectedIndex + by + n) % n;
  el.dispatchEvent(new Event('change', {bubbles: true}));
}

// The focused control always shows it, however the focus came there (the view gets its keys
// from the game, so the browser's own guess about keyboard use is not reliable).
document.addEventListener('focusin', (e) => e.target.classList?.add('nav-focus'));
document.addEventListener('focusout', (e) => e.target.classList?.remove('nav-focus'));

document.addEventListener('keydown', (e) => {
  if (keyboardOpen()) {
    // The on-screen keyboard is open (from the pad): real keys work it as well.
    e.preventDefault();
    if (e.key === 'Backspace') keyboardAction('erase');
    else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) keyboardType(e.key);
    else if (keyAction(e.key)) keyboardAction(keyAction(e.key));
    return;
  }
  const action = keyAction(e.key);
  if (!action) return;
  const t = e.target;
  const typing = t && (t.tagName === 'TEXTAREA' || (t.tagName === 'INPUT' && (t.type === 'text' || t.type === 'number')));
  if (typing && action !== 'up' && action !== 'down' && e.key !== 'Escape' && e.key !== 'Enter') return;
  if (typing && t.tagName === 'TEXTAREA' && e.key === 'Enter') return;
  if (typing && e.key === 'Enter') {
    t.dispatchEvent(new CustomEvent('submit-field', {bubbles: true}));
    e.preventDefault();
    return;
  }
  if (action === 'confirm' && t && t.tagName === 'BUTTON') {
    // The button's own click follows; nothing more to do.
    return;
  }
  if (t && t.type === 'range' && (action === 'left' || action === 'right')) return;
  e.preventDefault();
  app.padUsed = false;
  act(action, false);
});

bridge.on('pad', (e) => {
  if (!app.padUsed) {
    app.padUsed = true;
    updateHint();
  }
  act(e.button, true);
});

function updateHint() {
  hintEl.textContent = app.screen?.hint ?? (app.padUsed ? 'A select or type · B back' : 'Arrows move · Enter select · Esc back');
}

// A question with a yes and a no; resolves true or false, or null when it is dismissed with
// Escape or the pad's back button (neither answer given).
export function confirmDialog(text, yes = 'Yes', no = 'No') {
  return new Promise((resolve) => {
    const done = (answer) => {
      back.remove();
      resolve(answer);
      focusFirst(app.screen?.focus);
    };
    const back = h('div', {class: 'dialog-back'},
                   h('div', {class: 'dialog panel'}, h('div', {class: 'note big', text}),
                     h('div', {class: 'row end'}, button('cancel', no, () => done(false)),
                       button('ok', yes, () => done(true), {class: 'go'}))));
    back.dismiss = () => done(null);
    document.body.appendChild(back);
    back.querySelector('[data-id=ok]').focus();
  });
}

// A question with a text field; resolves the text or null.
export function askText(text, value = '', okLabel = 'OK') {
  return new Promise((resolve) => {
    const input = h('input', {type: 'text', value, maxlength: 100, 'data-id': 'text', spellcheck: 'false'});
    const done = (answer) => {
      back.remove();
      resolve(answer);
    };
    input.addEventListener('submit-field', () => done(input.value));
    const back = h('div', {class: 'dialog-back'},
                   h('div', {class: 'dialog panel'}, h('div', {class: 'note big', text}), input,
                     h('div', {class: 'row end'}, button('cancel', 'Cancel', () => done(null)),
                       button('ok', okLabel, () => done(input.value), {class: 'go'}))));
    back.dismiss = () => done(null);
    document.body.appendChild(back);
    input.focus();
    input.select();
  });
}

// --- main menu ------------------------------------------------------------------------------

register('main', async () => {
  const items = [
    ['play', 'Play', '▶', () => { click(); show('levels'); }],
    ['mine', 'My levels', '✎', () => { click(); show('mine'); }],
    ['replays', 'Replays', '⟲', () => { click(); show('replays'); }],
    ['community', 'Community', '☺', () => { click(); show('community'); }],
    ['settings', 'Settings', '⚙', () => { click(); show('settings'); }],
    ['controls', 'Controls', '✥', () => { click(); openControls(); }],
    ['quit', 'Quit', '✖', async () => {
      if (await confirmDialog('Quit Brindlemark?', 'Quit', 'Stay')) window.close();
    }],
  ];
  const el = h('div', {class: 'main-layout'},
               h('div', {class: 'brand'},
                 h('img', {class: 'robot', src: 'img/robot.png', alt: ''}),
                 h('h1', {text: 'BRINDLEMARK'}),
                 h('div', {class: 'subtitle', text: 'a robot, a goal, and a lot of trouble in between'})),
               h('nav', {class: 'menu panel'}, items.map(([id, label, icon, fn]) => button(id, label, fn, {icon}))));
  return {el, back: () => {}, focus: 'play'};
});

async function openControls() {
  try {
    await bridge.call('controls');
  } catch (e) {
    toast(errorText(e));
  }
}

// --- built-in levels ------------------------------------------------------------------------

register('levels', async () => {
  let list = null;
  try {
    list = await bridge.call('builtin.list');
  } catch (e) {
    toast(errorText(e));
  }
  const entries = builtinEntries(list);
  const cards = entries.map((e) => {
    return h('button', {class: 'btn card', type: 'button', 'data-id': `level-${e.index}`, on: {click: () => playBuiltin(e, true)}},
             h('span', {class: 'num', text: `Level ${e.index + 1}`}),
             h('span', {class: 'name', text: e.title}),
             e.won ? h('span', {class: 'won', text: '★', title: 'won'}) : null,
             h('span', {class: 'times', text: e.times.length ? `Best: ${e.times.join('  ')}` : 'No best time yet'}),
             e.resume ? h('span', {class: 'tag', text: 'Saved: continue'}) : null);
  });
  const won = entries.filter((e) => e.won).length;
  const el = h('div', {},
               h('h2', {text: 'Play'}),
               h('div', {class: 'subtitle', text: `${won} of ${entries.length} levels won`}),
               h('div', {class: 'levels'}, cards, button('back', 'Back', () => back(), {icon: '◀', class: 'card back-card'})));
  return {el, focus: `level-${suggestedLevel(entries)}`, entries};
});

async function playBuiltin(entry, ask) {
  click();
  let resume = entry.resume;
  if (entry.resume && ask) {
    resume = await confirmDialog(`${entry.title}: continue your saved game?`, 'Continue', 'Start over');
    if (resume === null) return;
  }
  app.playing = {kind: 'builtin', index: entry.index, title: entry.title};
  await bridge.call('play', {kind: 'builtin', index: entry.index, resume});
}

// Starts an own level (a test play from the list); from: the screen to come back to.
export async function playMine(name, from) {
  app.playing = {kind: 'mine', name, title: name, from};
  await bridge.call('play', {kind: 'mine', name, resume: false});
}

// --- while a level runs ---------------------------------------------------------------------

register('playing', async () => ({el: h('div', {}), back: () => {}, hint: ''}));

bridge.on('playing', () => {
  if (app.screen?.name !== 'playing') show('playing', {}, false);
});

async function levelPicture() {
  let shot = null;
  try {
    shot = await bridge.call('issue.level');
  } catch (e) {
    return null;
  }
  if (!shot || !shot.width || !shot.pixels) return null;
  const bytes = base64ToBytes(shot.pixels);
  const width = shot.width | 0;
  const height = shot.height | 0;
  if (bytes.length !== width * height * 4 || pictureIsBlank(bytes, width, height)) return null;
  const canvas = h('canvas', {class: 'shot', width, height});
  const ctx = canvas.getContext('2d');
  const image = ctx.createImageData(width, height);
  image.data.set(bytes);
  // The game's picture has no transparency worth keeping.
  for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
  ctx.putImageData(image, 0, 0);
  return canvas;
}

function playingTitle() {
  return app.playing?.title ?? 'Level';
}

register('paused', async (ev) => {
  const picture = await levelPicture();
  const items = pausedItems(ev.apps);
  const leaveLabel = app.playing?.kind === 'editor' ? 'Back to editor' : 'Quit level';
  const el = h('div', {},
               h('h2', {text: `Paused — ${playingTitle()}`}),
               h('div', {class: 'overlay-layout'},
                 picture,
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1em'}},
                   h('div', {class: 'facts'},
                     h('span', {class: 'k', text: 'Time'}), h('span', {class: 'v', text: formatTimer(ev.timer)}),
                     h('span', {class: 'k', text: 'Gold keys'}), h('span', {class: 'v', text: String(ev.goldKeys ?? 0)}),
                     ev.halted ? [h('span', {class: 'k', text: 'Robot'}), h('span', {class: 'v error', text: 'down!'})] : null),
                   items.length ? h('div', {class: 'chips'}, items.map(([k, v]) => h('span', {class: 'chip', text: `${k}: ${v}`}))) : null,
                   h('div', {class: 'menu', style: {width: 'auto'}},
                     button('resume', 'Resume', resume, {icon: '▶', class: 'go'}),
                     button('restart', 'Restart', restart, {icon: '⟲'}),
                     button('map', 'Map', () => bridge.call('map'), {icon: '▦'}),
                     button('settings', 'Settings', () => show('settings'), {icon: '⚙'}),
                     button('quit', leaveLabel, quitLevel, {icon: '⏏', class: 'danger'})))));
  return {el, overLevel: true, back: resume, focus: 'resume'};
});

async function resume() {
  click();
  await bridge.call('resume');
}

async function restart() {
  const confirmFirst = app.settings?.restartConfirm ?? true;
  if (confirmFirst && !(await confirmDialog('Restart the level from the beginning?', 'Restart', 'Cancel'))) return;
  click();
  await bridge.call('restart');
}

// Leaves the level and goes back to where it was started from.
export async function quitLevel() {
  click();
  await bridge.call('quit');
  await backFromLevel();
}

// The level is over: back to where it was started from.
async function backFromLevel() {
  const playing = app.playing;
  app.playing = null;
  if (playing?.kind === 'editor') await resetToEditor(playing.name);
  else if (playing?.kind === 'mine') {
    app.stack = [['main', {}]];
    await show('mine', {}, false);
  } else if (playing?.kind === 'community') {
    app.stack = [['main', {}]];
    await show('community', {level: playing.id}, false);
  } else {
    app.stack = [['main', {}]];
    await show('levels', {}, false);
  }
}

async function resetToEditor(name) {
  app.stack = [['main', {}], ['mine', {}]];
  await show('editor', {name}, false);
}

bridge.on('paused', (e) => show('paused', e, false));

register('won', async (ev) => {
  const picture = await levelPicture();
  const counters = wonCounters(ev.apps);
  const editor = app.playing?.kind === 'editor' || app.playing?.kind === 'mine';
  const nextIndex = app.playing?.kind === 'builtin' && app.playing.index < BUILTIN_LEVELS.length - 1 ? app.playing.index + 1 : -1;
  const el = h('div', {},
               h('h2', {text: 'Level complete!'}),
               h('div', {class: 'subtitle', text: playingTitle()}),
               h('div', {class: 'overlay-layout'},
                 picture,
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1em'}},
                   h('div', {class: 'facts'},
                     h('span', {class: 'k', text: 'Time'}), h('span', {class: 'v', text: formatTimer(ev.timer)}),
                     h('span', {class: 'k', text: 'Deaths'}), h('span', {class: 'v', text: String(ev.deaths ?? 0)})),
                   counters.length ? h('div', {class: 'chips'}, counters.map(([k, v]) => h('span', {class: 'chip', text: `${k}: ${v}`}))) : null,
                   ev.highscore ? h('div', {class: 'note', text: String(ev.highscore)}) : null,
                   editor ? h('div', {class: 'note good', text: 'Test won: the level counts as tested.'}) : null,
                   h('div', {class: 'menu', style: {width: 'auto'}},
                     nextIndex >= 0 ? button('next', 'Next level', () => playNext(nextIndex), {icon: '▶', class: 'go'}) : null,
                     button('continue', app.playing?.kind === 'editor' ? 'Back to editor' : 'Continue', quitLevel,
                            {icon: nextIndex >= 0 ? '☰' : '▶', class: nextIndex >= 0 ? '' : 'go'})))));
  return {el, overLevel: true, back: quitLevel, focus: nextIndex >= 0 ? 'next' : 'continue'};
});

bridge.on('won', (e) => show('won', e, false));

// From the won screen straight into the next built-in level, fresh.
async function playNext(index) {
  click();
  await bridge.call('quit');
  const entry = BUILTIN_LEVELS[index];
  app.playing = {kind: 'builtin', index, title: entry.title};
  app.stack = [['main', {}], ['levels', {}]];
  await bridge.call('play', {kind: 'builtin', index, resume: false});
}

// A watched replay ended or failed: back to the screen it was started from.
function afterWatching(note) {
  const from = app.watching ?? {screen: 'replays', params: {}};
  app.watching = null;
  app.stack = [['main', {}]];
  show(from.screen, {...from.params, note}, false);
}

bridge.on('left', () => afterWatching('The replay has ended.'));

// The game left a level the page started by itself (its own pause menu's quit).
bridge.on('levelLeft', () => backFromLevel());

bridge.on('watchFailed', (e) => afterWatching(`The replay could not go on: ${String(e.text ?? '')}`));

bridge.on('tell', (e) => toast(e.text ?? '', 5000));

bridge.on('opened', async () => {
  let next = null;
  try {
    next = await bridge.call('opened.next');
  } catch (e) {
    return;
  }
  if (!next) return;
  let question = `Add the level "${next.name}" to your levels?`;
  if (next.check !== 0) question = `The file "${next.name}" can't be added (code ${next.check}). Drop it?`;
  else if (next.existing) question = `Replace your level "${next.existing}" with the opened "${next.name}"?`;
  const yes = await confirmDialog(question, next.check === 0 ? 'Add' : 'Drop', next.check === 0 ? 'Skip' : 'Keep');
  const code = await bridge.call('opened.take', {add: next.check === 0 && yes});
  if (next.check === 0 && yes) toast(code === 0 ? `Added "${next.name}"` : `"${next.name}" couldn't be added (${code})`);
  if (app.screen?.name === 'mine') show('mine', {}, false);
});

// --- settings -------------------------------------------------------------------------------

export async function loadSettings() {
  try {
    app.settings = await bridge.call('settings.get');
  } catch (e) {
    app.settings = null;
  }
  return app.settings;
}

register('settings', async () => {
  const s = (await loadSettings()) ?? {sound: 1, music: 1, noFlashes: false, restartConfirm: true, fullscreen: false};
  const slider = (id, label, value) => {
    const out = h('span', {class: 'v', text: `${Math.round(value * 100)}%`});
    const input = h('input', {type: 'range', min: 0, max: 1, step: 0.05, value, 'data-id': id, 'aria-label': label});
    input.addEventListener('input', () => {
      out.textContent = `${Math.round(Number(input.value) * 100)}%`;
    });
    input.addEventListener('change', () => {
      bridge.call('settings.set', {[id]: String(input.value)});
      if (id === 'sound') click();
    });
    return h('label', {class: 'field'}, h('span', {text: label}), input, out);
  };
  const toggle = (id, label, value) => {
    let on = !!value;
    const state = h('span', {class: `state ${on ? 'on' : ''}`, text: on ? 'ON' : 'OFF'});
    const b = button(id, label, () => {
      on = !on;
      state.textContent = on ? 'ON' : 'OFF';
      state.classList.toggle('on', on);
      click();
      bridge.call('settings.set', {[id]: on ? 'true' : 'false'}).then(loadSettings);
    }, {class: 'toggle'});
    b.appendChild(state);
    return b;
  };
  const el = h('div', {},
               h('h2', {text: 'Settings'}),
               h('div', {class: 'panel menu', style: {width: 'calc(var(--u) * 70)'}},
                 slider('sound', 'Sound volume', Number(s.sound) || 0),
                 slider('music', 'Music volume', Number(s.music) || 0),
                 toggle('noFlashes', 'Fewer flashes', s.noFlashes),
                 toggle('restartConfirm', 'Ask before restarting', s.restartConfirm),
                 toggle('fullscreen', 'Full screen', s.fullscreen),
                 button('controls', 'Controls and keys…', openControls, {icon: '✥'}),
                 button('back', 'Back', () => back(), {icon: '◀'})));
  return {el, focus: 'sound'};
});

// --- replays and community ------------------------------------------------------------------

// The runs the player watched by their links, newest first, kept in the page's own document.
async function pageDoc() {
  try {
    const doc = await bridge.call('wins.get');
    if (doc && typeof doc === 'object' && !Array.isArray(doc)) return doc;
  } catch (e) {
    // A missing document is an empty one.
  }
  return {};
}

async function rememberRun(run) {
  const doc = await pageDoc();
  const runs = Array.isArray(doc.runs) ? doc.runs.filter((r) => typeof r === 'string' && r !== run) : [];
  doc.runs = [run, ...runs].slice(0, 20);
  await bridge.call('wins.set', {text: JSON.stringify(doc)});
}

// Where a watched replay was started from: the page comes back there when it ends.
function watchingFrom(from) {
  app.watching = from ?? {screen: 'replays', params: {}};
}

// Watches a run of the level-sharing service by its link or id.
async function watch(run, from) {
  const id = runFromLink(run);
  if (!id) {
    toast('That is not a run link.');
    return;
  }
  click();
  let ok = false;
  let failure = '';
  try {
    ok = await bridge.call('watch', {run: id});
  } catch (e) {
    failure = sentence(errorText(e));
  }
  if (ok) {
    watchingFrom(from);
    await rememberRun(id);
  } else {
    toast(failure || 'The replay could not be started.', 4000);
  }
}

// Watches one of the player's own recordings.
async function watchRecording(row) {
  if (!row.watchable) {
    toast(row.reason, 4000);
    return;
  }
  click();
  try {
    if (await bridge.call('runs.watch', {file: row.file})) watchingFrom({screen: 'replays', params: {}});
    else toast('The replay could not be started.', 4000);
  } catch (e) {
    toast(sentence(errorText(e)), 4000);
  }
}

function recordingButton(row, i) {
  return h('button', {class: `btn item run${row.watchable ? '' : ' unwatchable'}`, type: 'button', 'data-id': `rec-${i}`,
                      'aria-disabled': row.watchable ? undefined : 'true', title: row.reason || undefined,
                      on: {click: () => watchRecording(row)}},
           h('span', {class: 'icon', text: row.watchable ? '▶' : '✖'}),
           h('span', {class: 'run-text'},
             h('span', {class: 'name', text: row.title}),
             h('span', {class: 'when', text: row.when || 'start time unknown'})),
           h('span', {class: 'run-facts'},
             h('span', {class: `result ${row.won ? 'good' : ''}`, text: row.result}),
             h('span', {class: 'deaths', text: row.deathsText})),
           row.watchable ? null : h('span', {class: 'why', text: 'level changed or gone'}));
}

register('replays', async (params) => {
  let recordings = [];
  let failure = '';
  try {
    recordings = recordingRows(await bridge.call('runs.mine'));
  } catch (e) {
    failure = sentence(errorText(e));
  }
  const doc = await pageDoc();
  const runs = Array.isArray(doc.runs) ? doc.runs.filter((r) => typeof r === 'string') : [];
  const input = h('input', {type: 'text', placeholder: 'run link or id', 'data-id': 'run', spellcheck: 'false', maxlength: 300});
  input.addEventListener('submit-field', () => watch(input.value));
  const el = h('div', {class: 'screen-fill'},
               h('h2', {text: 'Replays'}),
               params.note ? h('div', {class: 'note big', text: params.note}) : null,
               h('div', {class: 'two-cols'},
                 h('div', {class: 'panel col'},
                   h('h3', {text: 'Your runs'}),
                   failure ? h('div', {class: 'note error', text: failure}) : null,
                   recordings.length ? h('div', {class: 'list runs', 'data-id': 'recordings'}, recordings.map(recordingButton))
                     : failure ? null : h('div', {class: 'note', text: 'No runs recorded yet: every level you play is recorded, and shows up here.'})),
                 h('div', {class: 'panel col side'},
                   h('h3', {text: 'A run by its link'}),
                   h('div', {class: 'row'}, input, button('watch', 'Watch', () => watch(input.value), {icon: '▶', class: 'go small'})),
                   runs.length ? h('div', {class: 'note', text: 'Watched before:'}) : null,
                   runs.length ? h('div', {class: 'list links'}, runs.map((r, i) =>
                       button(`run-${i}`, r, () => watch(r), {class: 'small link', icon: '▶'}))) : null,
                   h('div', {class: 'grow'}),
                   h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'})))));
  return {el, focus: recordings.length ? 'rec-0' : runs.length ? 'run-0' : 'run'};
});

// Fills the community screen's right side with a level's best times and its play buttons.
async function showCommunityLevel(box, typed, el) {
  const stillHere = () => el.isConnected;
  const fill = (...children) => {
    clear(box);
    box.append(...children.flat().filter(Boolean));
  };
  const asked = levelNumber(typed);
  if (asked.error) {
    fill(h('h3', {text: 'A level by its number'}), h('div', {class: 'note big error', text: asked.error}));
    return;
  }
  fill(h('h3', {text: `Level ${asked.id}`}), h('div', {class: 'note', text: 'Asking the level-sharing service…'}));
  let answer = null;
  let failure = '';
  try {
    answer = await bridge.call('community.level', {id: asked.id});
    if (!answer) failure = 'The level-sharing service didn\'t answer.';
  } catch (e) {
    failure = sentence(errorText(e));
  }
  if (!stillHere()) return;
  if (failure) {
    fill(h('h3', {text: `Level ${asked.id}`}), h('div', {class: 'note big error', text: failure}));
    return;
  }
  const level = communityLevel(answer, asked.id);
  let resumable = false;
  if (level.playable) {
    try {
      resumable = (await bridge.call('resume.exists', {id: level.id})) === true;
    } catch (e) {
      resumable = false;
    }
  }
  if (!stillHere()) return;
  const from = {screen: 'community', params: {level: level.id}};
  const table = level.rows.length
    ? h('div', {class: 'list scores', 'data-id': 'scores'},
        h('div', {class: 'score head'}, h('span', {class: 'place', text: '#'}), h('span', {text: 'Player'}), h('span', {text: 'Time'}),
          h('span', {class: 'deaths', text: 'Deaths'}), h('span', {})),
        level.rows.map((r, i) => h('div', {class: 'score'},
          h('span', {class: 'place', text: String(r.place)}),
          h('span', {class: 'player', text: r.player}),
          h('span', {class: 'time', text: r.time}),
          h('span', {class: 'deaths', text: String(r.deaths)}),
          button(`watch-${i}`, 'Watch', () => watch(r.run, from), {class: 'small', icon: '▶', disabled: !r.run}))))
    : h('div', {class: 'note', text: 'No best times yet.'});
  fill(h('h3', {text: level.title}),
       h('div', {class: 'row'},
         level.playable ? button('play-level', resumable ? 'Play from the start' : 'Play', () => playCommunityLevel(level, false),
                                 {icon: resumable ? '⟲' : '▶', class: resumable ? '' : 'go'}) : null,
         level.playable && resumable ? button('resume-level', 'Resume', () => playCommunityLevel(level, true), {icon: '▶', class: 'go'}) : null),
       level.note ? h('div', {class: 'note big', text: level.note}) : null,
       table);
  const first = box.querySelector('[data-id="play-level"], [data-id="watch-0"]:not(:disabled)');
  if (first && (!document.activeElement || document.activeElement === document.body || el.contains(document.activeElement))) first.focus();
}

async function playCommunityLevel(level, resume) {
  click();
  app.playing = {kind: 'community', id: level.id, title: level.title};
  await bridge.call('play', communityPlayArgs(level, resume));
}

register('community', async (params) => {
  let on = false;
  try {
    on = (await bridge.call('community.on')) === true;
  } catch (e) {
    on = false;
  }
  if (!on) {
    const el = h('div', {class: 'screen-fill'},
                 h('h2', {text: 'Community'}),
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1.2em', width: 'calc(var(--u) * 90)'}},
                   h('div', {class: 'note big', text: 'The level-sharing service is not set up in this game, so community levels and runs can\'t be fetched here.'}),
                   h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'}))));
    return {el, focus: 'back'};
  }
  // A text field, so that the pad's left and right move on to the button beside it; the
  // on-screen keyboard gives it the number pad.
  const levelInput = h('input', {type: 'text', inputmode: 'numeric', placeholder: 'level number', 'aria-label': 'Level number',
                                 'data-id': 'level', 'data-keys': 'number', maxlength: 9, spellcheck: 'false', value: params.level ?? ''});
  const runInput = h('input', {type: 'text', placeholder: 'run link or id', 'data-id': 'run', spellcheck: 'false', maxlength: 300});
  const results = h('div', {class: 'panel col'},
                    h('h3', {text: 'A level by its number'}),
                    h('div', {class: 'note', text: 'Type a community level\'s number to see its best times, watch them and play the level.'}));
  let el = null;
  const lookUp = () => showCommunityLevel(results, levelInput.value, el);
  levelInput.addEventListener('submit-field', lookUp);
  runInput.addEventListener('submit-field', () => watch(runInput.value, {screen: 'community', params: {}}));
  el = h('div', {class: 'screen-fill'},
         h('h2', {text: 'Community'}),
         params.note ? h('div', {class: 'note big', text: params.note}) : null,
         h('div', {class: 'two-cols'},
           results,
           h('div', {class: 'panel col side'},
             h('h3', {text: 'A level by its number'}),
             h('div', {class: 'row'}, levelInput, button('show-level', 'Show', lookUp, {icon: '☰', class: 'small go'})),
             h('h3', {text: 'A run by its link'}),
             h('div', {class: 'row'}, runInput, button('watch', 'Watch', () => watch(runInput.value, {screen: 'community', params: {}}), {icon: '▶', class: 'small'})),
             h('div', {class: 'grow'}),
             h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'})))));
  if (params.level) lookUp();
  return {el, focus: 'level'};
});

register('mine', (params) => myLevelsScreen(params));
register('editor', (params) => editorScreen(params));

// --- start ----------------------------------------------------------------------------------

async function start() {
  await loadSettings();
  let state = null;
  try {
    state = await bridge.call('state');
  } catch (e) {
    state = null;
  }
  await resetTo('main');
  if (state && state.state === 2) show('playing', {}, false);
  if (query.has('tour')) runTour(query.get('tour'));
}

start();
