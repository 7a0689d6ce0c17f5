// The settings: volumes and the game's switches, each sent to the game as it changes.

import {h, button} from './dom.js';
import {bridge, register, back, click, loadSettings} from './app.js';
import {openControls} from './screen_main.js';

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
