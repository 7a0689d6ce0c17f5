// The menu page's start: the shell, every screen module (each registers its screens and the
// game's events it answers), the first screen, and the end-to-end tour, loaded only when the
// page's address asks for it.

import {bridge, show, resetTo, loadSettings} from './app.js';
import './screen_main.js';
import './screen_levels.js';
import './screen_playing.js';
import './screen_paused.js';
import './screen_won.js';
import './screen_settings.js';
import './screen_replays.js';
import './screen_community.js';
import './mylevels.js';

const query = new URLSearchParams(location.search);
if (query.has('still')) document.body.classList.add('still');

async function start() {
  await loadSettings();
  let state = null;
  try {
    state = await bridge.call('state');
  } catch (e) {
    state = null;
  }
  await resetTo('main');
  if (state && state.state === 2) show('playing', {}, false);
  if (query.has('tour')) {
    const {runTour} = await import('./tour.js');
    runTour(query.get('tour'));
  }
}

start();
