// The pause screen over the level: its time and what the robot holds, over the game's own
// picture of the standing level. Built at once from the event, so the page is shown with the
// figures of this pause and nothing else.

import {h, button} from './dom.js';
import {formatTimer, pausedItems} from './menudata.js';
import {app, bridge, register, show, useDevice} from './app.js';
import {playingTitle, resume, restart, openMap, quitLevel} from './screen_playing.js';

register('paused', (ev) => {
  const items = pausedItems(ev.apps);
  const leaveLabel = app.playing?.kind === 'editor' ? 'Back to editor' : 'Quit level';
  const el = h('div', {},
               h('h2', {text: `Paused — ${playingTitle()}`}),
               h('div', {class: 'overlay-layout'},
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1em'}},
                   h('div', {class: 'facts'},
                     h('span', {class: 'k', text: 'Time'}), h('span', {class: 'v', text: formatTimer(ev.timer)}),
                     h('span', {class: 'k', text: 'Gold keys'}), h('span', {class: 'v', text: String(ev.goldKeys ?? 0)}),
                     ev.halted ? [h('span', {class: 'k', text: 'Robot'}), h('span', {class: 'v error', text: 'down!'})] : null),
                   items.length ? h('div', {class: 'chips'}, items.map(([k, v]) => h('span', {class: 'chip', text: v === '' ? k : `${k}: ${v}`}))) : null,
                   h('div', {class: 'menu', style: {width: 'auto'}},
                     button('resume', 'Resume', resume, {icon: '▶', class: 'go'}),
                     button('restart', 'Restart', restart, {icon: '⟲'}),
                     button('map', 'Map', openMap, {icon: '▦'}),
                     button('settings', 'Settings', () => show('settings'), {icon: '⚙'}),
                     button('quit', leaveLabel, quitLevel, {icon: '⏏', class: 'danger'})))));
  return {el, overLevel: true, back: resume, focus: 'resume'};
});

// The hint speaks of the device that paused (Escape, the pad's Start, the round pause button).
bridge.on('paused', (e) => {
  useDevice(e.device);
  show('paused', e, false);
});
