// The on-screen keyboard: a panel at the bottom of the window that lets a gamepad type into the
// focused text field. The pad's confirm button on a field opens it; the directions move over
// its keys, confirm presses one, back cancels. The field keeps the focus meanwhile; "Done"
// writes the text into it (with the 'input' and 'change' events a typed text gives).

import {h, clear} from './dom.js';
import {takesText} from './nav.js';
import {keyboardRows, startCursor, moveCursor, keyAt, keyLabel, startEdit, applyKey} from './keyboard.js';

let open = null;  // {field, rows, cursor, edit, panel, keys, preview, onClose}

// The fields the keyboard types into.
export function isTextField(el) {
  return takesText(el);
}

export function keyboardOpen() {
  return open !== null;
}

// What the field is for, from its own words or the words next to it.
function fieldLabel(field) {
  const own = field.getAttribute('aria-label') || field.placeholder;
  if (own) return own;
  const label = field.closest('label');
  const span = label?.querySelector('span');
  if (span?.textContent) return span.textContent;
  const note = field.closest('.dialog')?.querySelector('.note');
  if (note?.textContent) return note.textContent;
  const heading = field.previousElementSibling;
  return heading?.tagName === 'H3' && heading.textContent ? heading.textContent : 'Text';
}

export function openKeyboard(field, onClose = () => {}) {
  closeKeyboard();
  const number = field.type === 'number' || field.dataset.keys === 'number';
  const multiline = field.tagName === 'TEXTAREA';
  const rows = keyboardRows({number, multiline});
  const maxLength = field.maxLength > 0 ? field.maxLength : -1;
  const preview = h('div', {class: `osk-preview${multiline ? ' multi' : ''}`});
  const keys = rows.map((row) => row.map((key) => {
    const b = h('button', {class: `btn key ${key.type === 'char' ? '' : 'special'} k-${key.type}`, type: 'button', tabindex: '-1',
                           'data-id': `osk-${key.id}`, style: {flexGrow: String(key.width), flexBasis: '0'}});
    // The mouse may press keys too, without taking the focus from the field.
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => press(key));
    return b;
  }));
  const panel = h('div', {class: `osk panel${number ? ' number' : ''}`, role: 'dialog', 'aria-label': 'on-screen keyboard'},
                  h('div', {class: 'osk-top'}, h('span', {class: 'osk-label', text: fieldLabel(field)}),
                    h('span', {class: 'osk-help'})),
                  preview,
                  h('div', {class: 'osk-keys'}, keys.map((row) => h('div', {class: 'osk-row'}, row))));
  document.body.appendChild(panel);
  document.body.classList.add('osk-open');
  open = {field, rows, cursor: startCursor(rows, {number}), edit: startEdit(field.value, {maxLength, multiline}), panel, keys, preview, onClose};
  render();
  return panel;
}

export function closeKeyboard() {
  if (!open) return;
  const {panel, onClose} = open;
  open = null;
  panel.remove();
  document.body.classList.remove('osk-open');
  onClose();
}

function render() {
  const {rows, keys, cursor, edit, preview} = open;
  rows.forEach((row, r) => row.forEach((key, c) => {
    const b = keys[r][c];
    b.textContent = keyLabel(key, edit.shift);
    b.classList.toggle('at', r === cursor.row && c === cursor.col);
    b.classList.toggle('on', key.type === 'shift' && edit.shift);
  }));
  clear(preview);
  const caret = h('span', {class: 'caret'});
  preview.append(h('span', {text: edit.value.slice(0, edit.caret)}), caret, h('span', {text: edit.value.slice(edit.caret)}));
  if (!edit.value) preview.appendChild(h('span', {class: 'empty', text: 'empty'}));
  caret.scrollIntoView?.({block: 'nearest', inline: 'nearest'});
}

function press(key) {
  if (!open) return;
  open.edit = applyKey(open.edit, key);
  const {field, edit} = open;
  if (edit.outcome === 'done') {
    closeKeyboard();
    field.value = edit.value;
    field.dispatchEvent(new Event('input', {bubbles: true}));
    field.dispatchEvent(new Event('change', {bubbles: true}));
    field.focus();
    return;
  }
  if (edit.outcome === 'cancel') {
    closeKeyboard();
    field.focus();
    return;
  }
  render();
}

// A menu action while the keyboard is open: directions move over the keys, confirm presses
// the key, back cancels. Answers whether the keyboard took it.
export function keyboardAction(action) {
  if (!open) return false;
  if (action === 'confirm') press(keyAt(open.rows, open.cursor));
  else if (action === 'back') press({type: 'cancel'});
  else if (action === 'erase') press({type: 'backspace'});
  else {
    open.cursor = moveCursor(open.rows, open.cursor, action);
    render();
  }
  return true;
}

// A character typed on a real keyboard while the panel is open goes in at the caret.
export function keyboardType(ch) {
  if (!open || typeof ch !== 'string' || ch.length === 0) return;
  press({type: 'char', ch, shifted: ch});
}

// For the page's own tour: where the cursor is and the keyboard's rows.
export function keyboardState() {
  return open ? {rows: open.rows, cursor: open.cursor, value: open.edit.value, caret: open.edit.caret, shift: open.edit.shift} : null;
}
