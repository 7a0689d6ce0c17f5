// The main menu.

import {h, button} from './dom.js';
import {bridge, register, show, toast, click, errorText} from './app.js';
import {confirmDialog} from './dialogs.js';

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

// The game's own controls and keys dialog.
export async function openControls() {
  try {
    await bridge.call('controls');
  } catch (e) {
    toast(errorText(e));
  }
}
