// The built-in levels, each with its best times and a saved game to continue.

import {h, button} from './dom.js';
import {builtinEntries, suggestedLevel} from './menudata.js';
import {app, bridge, register, back, toast, click, errorText} from './app.js';
import {confirmDialog} from './dialogs.js';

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
