// A level in play: the empty screen while the game is in front, starting an own level, and the
// way back to where a level was started from when it ends. The pause and won screens use the
// actions here.

import {h} from './dom.js';
import {app, bridge, register, show, click} from './app.js';
import {confirmDialog} from './dialogs.js';

// Starts an own level (a test play from the list); from: the screen to come back to.
export async function playMine(name, from) {
  app.playing = {kind: 'mine', name, title: name, from};
  await bridge.call('play', {kind: 'mine', name, resume: false});
}

// --- while a level runs ---------------------------------------------------------------------

register('playing', async () => ({el: h('div', {}), overLevel: true, back: () => {}, hint: ''}));

bridge.on('playing', () => {
  if (app.screen?.name !== 'playing') show('playing', {}, false);
});

// The title of the level in play, for the pause and won screens.
export function playingTitle() {
  return app.playing?.title ?? 'Level';
}

// The level runs again: the page goes to its empty screen before the game hides it, so the
// screen it is hidden with, and first shows when it comes back, never holds this pause's figures.
function backToLevel() {
  return show('playing', {}, false);
}

// Back into the paused level.
export async function resume() {
  click();
  await backToLevel();
  await bridge.call('resume');
}

// The level's map, from the pause screen.
export async function openMap() {
  await backToLevel();
  await bridge.call('map');
}

// Restarts the level, after asking when the settings say so.
export async function restart() {
  const confirmFirst = app.settings?.restartConfirm ?? true;
  if (confirmFirst && !(await confirmDialog('Restart the level from the beginning?', 'Restart', 'Cancel'))) return;
  click();
  await backToLevel();
  await bridge.call('restart');
}

// Leaves the level and goes back to where it was started from.
export async function quitLevel() {
  click();
  await bridge.call('quit');
  await backFromLevel();
}

// The level is over: back to where it was started from.
async function backFromLevel() {
  const playing = app.playing;
  app.playing = null;
  if (playing?.kind === 'editor') await resetToEditor(playing.name);
  else if (playing?.kind === 'mine') {
    app.stack = [['main', {}]];
    await show('mine', {}, false);
  } else if (playing?.kind === 'community') {
    app.stack = [['main', {}]];
    await show('community', {level: playing.id}, false);
  } else {
    app.stack = [['main', {}]];
    await show('levels', {}, false);
  }
}

async function resetToEditor(name) {
  app.stack = [['main', {}], ['mine', {}]];
  await show('editor', {name}, false);
}

// The game left a level the page started by itself (its own pause menu's quit).
bridge.on('levelLeft', () => backFromLevel());
