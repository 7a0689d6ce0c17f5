// The won screen: the time, the counters, and the next built-in level, over the game's own
// picture of the standing level.

import {h, button} from './dom.js';
import {BUILTIN_LEVELS, formatTimer, wonCounters} from './menudata.js';
import {app, bridge, register, show, click, useDevice} from './app.js';
import {playingTitle, quitLevel} from './screen_playing.js';

register('won', (ev) => {
  // The screen leaves once: a second press (a held key's repeat, a double click) while the
  // first one's calls are under way would start the next level again or leave twice.
  let left = false;
  const once = (action) => () => {
    if (left) return;
    left = true;
    action();
  };
  const counters = wonCounters(ev.apps);
  const editor = app.playing?.kind === 'editor' || app.playing?.kind === 'mine';
  const nextIndex = app.playing?.kind === 'builtin' && app.playing.index < BUILTIN_LEVELS.length - 1 ? app.playing.index + 1 : -1;
  const el = h('div', {},
               h('h2', {text: 'Level complete!'}),
               h('div', {class: 'subtitle', text: playingTitle()}),
               h('div', {class: 'overlay-layout'},
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1em'}},
                   h('div', {class: 'facts'},
                     h('span', {class: 'k', text: 'Time'}), h('span', {class: 'v', text: formatTimer(ev.timer)}),
                     h('span', {class: 'k', text: 'Deaths'}), h('span', {class: 'v', text: String(ev.deaths ?? 0)})),
                   counters.length ? h('div', {class: 'chips'}, counters.map(([k, v]) => h('span', {class: 'chip', text: `${k}: ${v}`}))) : null,
                   ev.highscore ? h('div', {class: 'note', text: String(ev.highscore)}) : null,
                   ev.unrecorded ? h('div', {class: 'note error', text: 'This run could not be recorded: the disk is full or read-only.'}) : null,
                   editor ? h('div', {class: 'note good', text: 'Test won: the level counts as tested.'}) : null,
                   h('div', {class: 'menu', style: {width: 'auto'}},
                     nextIndex >= 0 ? button('next', 'Next level', once(() => playNext(nextIndex)), {icon: '▶', class: 'go'}) : null,
                     button('continue', app.playing?.kind === 'editor' ? 'Back to editor' : 'Continue', once(quitLevel),
                            {icon: nextIndex >= 0 ? '☰' : '▶', class: nextIndex >= 0 ? '' : 'go'})))));
  return {el, overLevel: true, back: once(quitLevel), focus: nextIndex >= 0 ? 'next' : 'continue'};
});

bridge.on('won', (e) => {
  useDevice(e.device);
  show('won', e, false);
});

// From the won screen straight into the next built-in level, fresh.
async function playNext(index) {
  click();
  await bridge.call('quit');
  const entry = BUILTIN_LEVELS[index];
  app.playing = {kind: 'builtin', index, title: entry.title};
  app.stack = [['main', {}], ['levels', {}]];
  await bridge.call('play', {kind: 'builtin', index, resume: false});
}
