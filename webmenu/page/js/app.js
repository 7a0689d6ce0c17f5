// The menu page's shell: the page's state, the screens by name and the way between them (show,
// back), the focus and the way the keyboard, the mouse and the gamepad move through a screen, and
// the short messages at the bottom. Screens are registered by their own modules; each is a
// function that builds its elements from scratch each time it is shown; the game keeps every
// state that matters.

import {installBridge, CommandError} from './bridge.js';
import {clear} from './dom.js';
import {pickNext, keyAction, spaceAction, fitText} from './nav.js';
import {isTextField, keyboardOpen, openKeyboard, closeKeyboard, keyboardAction, keyboardType} from './osk.js';
import {pickOption} from './dropdown.js';
import {deviceNamed, hintFor, pointerMoved} from './device.js';

export const bridge = installBridge(window);
const root = document.getElementById('screen');
const toastEl = document.getElementById('toast');
const hintEl = document.getElementById('hint');

// --- app state ------------------------------------------------------------------------------

export const app = {
  screen: null,        // {name, el, back, pad?, key?}
  stack: [],           // screens to go back to: [name, params]
  playing: null,       // {kind: 'builtin'|'mine'|'editor'|'community', index?, name?, id?}
  watching: null,      // {screen, params}: where a watched replay was started from
  settings: null,
  device: 'keys',       // the device used last, which the hint speaks of: 'keys', 'mouse' or 'pad'
  pressedByPad: false,  // true while a button's click runs from the pad's confirm
};

// Clicks a control for the pad's confirm (fromPad) or a key's; the click's own handler can tell
// which from app.pressedByPad.
function pressByPad(el, fromPad) {
  app.pressedByPad = fromPad;
  try {
    el.click();
  } finally {
    app.pressedByPad = false;
  }
}

export function toast(text, ms = 2600) {
  toastEl.textContent = String(text);
  toastEl.classList.add('show');
  clearTimeout(toast.timer);
  toast.until = Date.now() + ms;
  toast.timer = setTimeout(() => toastEl.classList.remove('show'), ms);
}

// A hidden page's timers wait (the page is hidden while a level is played): a message whose time
// is up goes when the next screen shows, not seconds later over it.
function dropOldToast() {
  if (!(Date.now() < (toast.until ?? 0))) toastEl.classList.remove('show');
}

export function log(text) {
  bridge.send('log', {text: String(text)});
}

export function click() {
  bridge.send('sound', {name: 'click'});
}

export function errorText(e) {
  if (e instanceof CommandError) return e.message;
  return 'something went wrong';
}

// The game's settings as the page last read them (app.settings), or null.
export async function loadSettings() {
  try {
    app.settings = await bridge.call('settings.get');
  } catch (e) {
    app.settings = null;
  }
  return app.settings;
}

// --- screens --------------------------------------------------------------------------------

const screens = {};

export function register(name, build) {
  screens[name] = build;
}

// Shows a screen; push keeps the current one to go back to. A screen whose building waited
// (for the game's answers) while a later show began is dropped: the later one wins, so quick
// presses never leave an older screen over a newer one.
let showing = 0;
export async function show(name, params = {}, push = true) {
  const mine = ++showing;
  if (push && app.screen && app.screen.name !== name) app.stack.push([app.screen.name, app.screen.params]);
  const built = await screens[name](params);
  if (mine !== showing) return built;
  dropOldToast();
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

// The player used a device ('keys', 'mouse' or 'pad'; anything else is ignored): the hint speaks
// of it from now on.
export function useDevice(device) {
  const named = deviceNamed(device);
  if (!named || named === app.device) return;
  app.device = named;
  updateHint();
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
    if (fromPad && isTextField(el)) {
      openKeyboard(el, () => updateHint());
      updateHint();
    }
    else if (el.tagName === 'BUTTON' || el.type === 'checkbox') pressByPad(el, fromPad);
    else if (fromPad && el.tagName === 'SELECT') stepSelect(el, 1);
    else if (el.tagName === 'SELECT') pickOption(el);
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
// A select opens the page's own list of its choices (dropdown.js), never the engine's pop-up.
document.addEventListener('mousedown', (e) => {
  const select = e.target?.closest?.('select');
  if (!select || e.button !== 0) return;
  e.preventDefault();
  select.focus();
  pickOption(select);
}, true);

// The mouse is in use once it presses, turns its wheel or really moves (the engine's own moves,
// sent when the page changes under a pointer that stands still, do not count).
let pointerAt = null;
document.addEventListener('mousedown', () => useDevice('mouse'), true);
document.addEventListener('wheel', () => useDevice('mouse'), {capture: true, passive: true});
document.addEventListener('mousemove', (e) => {
  if (pointerMoved(pointerAt, e.screenX, e.screenY)) useDevice('mouse');
  pointerAt = {x: e.screenX, y: e.screenY};
}, {capture: true, passive: true});

document.addEventListener('focusin', (e) => e.target.classList?.add('nav-focus'));
document.addEventListener('focusout', (e) => e.target.classList?.remove('nav-focus'));

document.addEventListener('keydown', (e) => {
  useDevice('keys');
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
  act(action, false);
});

// Puts typed text into a field at its caret, over its selection, as typing does (an 'input'
// event follows). The engine's own insertion keeps the field's undo, but works only while the
// page's window has the focus, which a page drawn into the game's picture never has; the field's
// length limit holds either way.
function insertText(el, text) {
  if (document.hasFocus() && document.execCommand('insertText', false, text)) return;
  const start = el.selectionStart ?? el.value.length;
  const end = el.selectionEnd ?? start;
  let t = text;
  if (el.maxLength >= 0) t = fitText(t, el.maxLength - (el.value.length - (end - start)));
  if (!t) return;
  if (typeof el.selectionStart === 'number') el.setRangeText(t, start, end, 'end');
  else el.value += t;  // a number field has no caret to insert at
  el.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertText', data: t}));
}

// Text the game's window typed: what its text input committed, whatever keys made it (a keyboard
// mapping's letters, an input method's words), all typed since the last piece. It goes into the
// focused text field, or to the on-screen keyboard while that is open; elsewhere a space presses
// the focused control as the Space key does.
window.vzdText = (text) => {
  const t = String(text ?? '');
  if (keyboardOpen()) {
    for (const ch of t) keyboardType(ch);
    return;
  }
  if (isTextField(document.activeElement)) {
    insertText(document.activeElement, t);
    return;
  }
  for (const ch of t) {
    if (ch !== ' ') continue;
    const el = document.activeElement;
    useDevice('keys');
    if (spaceAction(el) === 'press') el.click();
    else act('confirm', false);
  }
};

bridge.on('pad', (e) => {
  useDevice('pad');
  act(e.button, true);
});

function updateHint() {
  hintEl.textContent = app.screen?.hint ?? hintFor(app.device);
  const keyboardHelp = document.querySelector('.osk-help');
  if (keyboardHelp) keyboardHelp.textContent = hintFor(app.device, 'keyboard');
}

bridge.on('tell', (e) => toast(e.text ?? '', 5000));
