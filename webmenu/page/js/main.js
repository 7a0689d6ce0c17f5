// The menu page: its screens, the way the keyboard, the mouse and the gamepad move through
// them, and the answers to the game's events. Screens are functions that build their elements
// from scratch each time they are shown; the game keeps every state that matters.

import {installBridge, CommandError} from './bridge.js';
import {h, button, clear} from './dom.js';
import {pickNext, keyAction} from './nav.js';
import {base64ToBytes} from './base64.js';
import {BUILTIN_LEVELS, builtinEntries, suggestedLevel, formatTimer, wonCounters, pausedItems, runFromLink, pictureIsBlank} from './menudata.js';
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
  playing: null,       // {kind: 'builtin'|'mine'|'editor', index?, name?}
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
  if (app.screen?.leave) app.screen.leave();
  clear(root);
  document.querySelectorAll('.dialog-back').forEach((d) => d.remove());
  document.body.classList.toggle('over-level', !!built.overLevel);
  root.appendChild(built.el);
  app.screen = {name, params, ...built};
  hintEl.textContent = built.hint ?? (app.padUsed ? 'A select · B back' : 'Arrows move · Enter select · Esc back');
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
    if (el.tagName === 'BUTTON' || el.type === 'checkbox') el.click();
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
    hintEl.textContent = app.screen?.hint ?? 'A select · B back';
  }
  act(e.button, true);
});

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
  const playing = app.playing;
  await bridge.call('quit');
  app.playing = null;
  if (playing?.kind === 'editor') await resetToEditor(playing.name);
  else if (playing?.kind === 'mine') {
    app.stack = [['main', {}]];
    await show('mine', {}, false);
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

bridge.on('left', () => {
  app.stack = [['main', {}]];
  show('replays', {note: 'The replay has ended.'}, false);
});

bridge.on('watchFailed', (e) => {
  app.stack = [['main', {}]];
  show('replays', {note: `The replay could not go on: ${e.text ?? ''}`}, false);
});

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

// The runs the player watched, newest first, kept in the page's own document.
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

async function watch(run) {
  const id = runFromLink(run);
  if (!id) {
    toast('That is not a run link.');
    return;
  }
  click();
  let ok = false;
  try {
    ok = await bridge.call('watch', {run: id});
  } catch (e) {
    ok = false;
  }
  if (ok) await rememberRun(id);
  else toast('The replay could not be started.');
}

register('replays', async (params) => {
  const doc = await pageDoc();
  const runs = Array.isArray(doc.runs) ? doc.runs.filter((r) => typeof r === 'string') : [];
  const input = h('input', {type: 'text', placeholder: 'run link or id', 'data-id': 'run', spellcheck: 'false', style: {flex: 1}});
  input.addEventListener('submit-field', () => watch(input.value));
  const el = h('div', {},
               h('h2', {text: 'Replays'}),
               params.note ? h('div', {class: 'note big', text: params.note}) : null,
               h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1em', width: 'calc(var(--u) * 90)'}},
                 h('div', {class: 'note', text: 'Watch a recorded run: paste its link, or pick one you watched before.'}),
                 h('div', {class: 'row'}, input, button('watch', 'Watch', () => watch(input.value), {icon: '▶', class: 'go'})),
                 runs.length ? h('div', {class: 'list'}, runs.map((r, i) =>
                     h('div', {class: 'item panel'}, h('span', {class: 'name', text: r}),
                       button(`run-${i}`, 'Watch', () => watch(r), {class: 'small'}))))
                   : h('div', {class: 'note', text: 'No replays watched yet.'}),
                 h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'}))));
  return {el, focus: runs.length ? 'run-0' : 'run'};
});

register('community', async () => {
  const api = query.get('api');
  const configured = !!api;
  const runInput = h('input', {type: 'text', placeholder: 'run link', 'data-id': 'run', spellcheck: 'false', style: {flex: 1}});
  const levelInput = h('input', {type: 'number', placeholder: 'level id', 'data-id': 'level', min: 1, style: {width: '8em'}});
  runInput.addEventListener('submit-field', () => watch(runInput.value));
  levelInput.addEventListener('submit-field', () => playCommunity(levelInput.value));
  const el = h('div', {},
               h('h2', {text: 'Community'}),
               h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1.2em', width: 'calc(var(--u) * 90)'}},
                 configured ? h('div', {class: 'note good', text: 'Connected to the level-sharing service.'})
                            : h('div', {class: 'note big error', text: 'The level-sharing service is not set up in this game, so community levels and runs cannot be fetched.'}),
                 h('div', {class: 'note', text: 'Watch a run by its link:'}),
                 h('div', {class: 'row'}, runInput, button('watch', 'Watch', () => watch(runInput.value), {icon: '▶', disabled: !configured})),
                 h('div', {class: 'note', text: 'Play a community level by its number:'}),
                 h('div', {class: 'row'}, levelInput, button('playlevel', 'Play', () => playCommunity(levelInput.value), {icon: '▶', disabled: !configured})),
                 h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'}))));
  return {el, focus: 'back'};
});

// A community level by id: the game fetches it through its level-sharing client.
async function playCommunity(idText) {
  const id = Math.trunc(Number(idText));
  if (!(id > 0)) {
    toast('Level numbers are whole numbers from 1 up.');
    return;
  }
  try {
    const level = await bridge.call('community.level', {id});
    if (!level || !level.file) {
      toast('That level could not be fetched.');
      return;
    }
    app.playing = {kind: 'community', title: level.name ?? `Level ${id}`};
    await bridge.call('play', {kind: 'community', id, name: level.name ?? '', author: level.author ?? '',
                               plazID: level.plazID ?? '', oneUp: !!level.oneUp, file: level.file});
  } catch (e) {
    toast(`That level could not be fetched: ${errorText(e)}`);
  }
}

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
