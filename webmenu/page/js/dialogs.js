// The page's dialogs over the current screen: a question with two answers and a question with a
// text field. Each takes the focus while it is open and gives it back to the screen.

import {h, button} from './dom.js';
import {app, focusFirst} from './app.js';

// A question with a yes and a no; resolves true or false, or null when it is dismissed with
// Escape or the pad's back button (neither answer given). The yes has the focus, unless the
// question is about something that cannot be undone (keepFocus): then the no has it, so that a
// confirm pressed at once loses nothing, and the yes is coloured as a danger.
export function confirmDialog(text, yes = 'Yes', no = 'No', keepFocus = false) {
  return new Promise((resolve) => {
    const done = (answer) => {
      back.remove();
      resolve(answer);
      focusFirst(app.screen?.focus);
    };
    const back = h('div', {class: 'dialog-back'},
                   h('div', {class: 'dialog panel'}, h('div', {class: 'note big', text}),
                     h('div', {class: 'row end'}, button('cancel', no, () => done(false)),
                       button('ok', yes, () => done(true), {class: keepFocus ? 'danger' : 'go'}))));
    back.dismiss = () => done(null);
    document.body.appendChild(back);
    back.querySelector(keepFocus ? '[data-id=cancel]' : '[data-id=ok]').focus();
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

