// A select's list of choices, drawn by the page itself.

import {h, button} from './dom.js';
import {dropdownPlace} from './nav.js';

// A select's list of choices, drawn by the page over the screen where the select is (the engine's
// own pop-up would open as a window of its own, outside the game's picture). Arrows move over the
// choices, Enter or a click takes one (the select's 'change' follows) and closes the list;
// Escape, the pad's back button or a click beside it closes it unchanged.
export function pickOption(select) {
  if (!select || select.disabled || document.querySelector('.dropdown-back')) return;
  const options = [...select.options];
  const close = () => {
    back.remove();
    select.focus();
  };
  const choose = (i) => {
    close();
    if (select.selectedIndex === i) return;
    select.selectedIndex = i;
    select.dispatchEvent(new Event('input', {bubbles: true}));
    select.dispatchEvent(new Event('change', {bubbles: true}));
  };
  const list = h('div', {class: 'dialog dropdown'},
                 options.map((o, i) => button(`option-${i}`, o.textContent, () => choose(i),
                                              {class: `small option${i === select.selectedIndex ? ' chosen' : ''}`})));
  const back = h('div', {class: 'dialog-back dropdown-back', on: {mousedown: (e) => { if (e.target === back) close(); }}}, list);
  back.dismiss = close;
  document.body.appendChild(back);
  const rect = select.getBoundingClientRect();
  const place = dropdownPlace(rect, list.scrollHeight, window.innerWidth, window.innerHeight);
  Object.assign(list.style, {left: `${place.left}px`, top: `${place.top}px`, minWidth: `${place.width}px`, maxHeight: `${place.height}px`});
  const current = list.children[Math.max(0, select.selectedIndex)];
  current?.focus();
  current?.scrollIntoView({block: 'nearest'});
}
