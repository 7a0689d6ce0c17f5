// The community levels: a level of the level-sharing service by its number, its best times, and
// playing it.

import {h, button, clear} from './dom.js';
import {levelNumber, communityLevel, communityPlayArgs, sentence} from './runs.js';
import {app, bridge, register, back, click, errorText} from './app.js';
import {watch} from './screen_replays.js';

// Fills the community screen's right side with a level's best times and its play buttons.
async function showCommunityLevel(box, typed, el) {
  const stillHere = () => el.isConnected;
  const fill = (...children) => {
    clear(box);
    box.append(...children.flat().filter(Boolean));
  };
  const asked = levelNumber(typed);
  if (asked.error) {
    fill(h('h3', {text: 'A level by its number'}), h('div', {class: 'note big error', text: asked.error}));
    return;
  }
  fill(h('h3', {text: `Level ${asked.id}`}), h('div', {class: 'note', text: 'Asking the level-sharing service…'}));
  let answer = null;
  let failure = '';
  try {
    answer = await bridge.call('community.level', {id: asked.id});
    if (!answer) failure = 'The level-sharing service didn\'t answer.';
  } catch (e) {
    failure = sentence(errorText(e));
  }
  if (!stillHere()) return;
  if (failure) {
    fill(h('h3', {text: `Level ${asked.id}`}), h('div', {class: 'note big error', text: failure}));
    return;
  }
  const level = communityLevel(answer, asked.id);
  let resumable = false;
  if (level.playable) {
    try {
      resumable = (await bridge.call('resume.exists', {id: level.id})) === true;
    } catch (e) {
      resumable = false;
    }
  }
  if (!stillHere()) return;
  const from = {screen: 'community', params: {level: level.id}};
  const table = level.rows.length
    ? h('div', {class: 'list scores', 'data-id': 'scores'},
        h('div', {class: 'score head'}, h('span', {class: 'place', text: '#'}), h('span', {text: 'Player'}), h('span', {text: 'Time'}),
          h('span', {class: 'deaths', text: 'Deaths'}), h('span', {})),
        level.rows.map((r, i) => h('div', {class: 'score'},
          h('span', {class: 'place', text: String(r.place)}),
          h('span', {class: 'player', text: r.player}),
          h('span', {class: 'time', text: r.time}),
          h('span', {class: 'deaths', text: String(r.deaths)}),
          button(`watch-${i}`, 'Watch', () => watch(r.run, from), {class: 'small', icon: '▶', disabled: !r.run}))))
    : h('div', {class: 'note', text: 'No best times yet.'});
  fill(h('h3', {text: level.title}),
       h('div', {class: 'row'},
         level.playable ? button('play-level', resumable ? 'Play from the start' : 'Play', () => playCommunityLevel(level, false),
                                 {icon: resumable ? '⟲' : '▶', class: resumable ? '' : 'go'}) : null,
         level.playable && resumable ? button('resume-level', 'Resume', () => playCommunityLevel(level, true), {icon: '▶', class: 'go'}) : null),
       level.note ? h('div', {class: 'note big', text: level.note}) : null,
       table);
  const first = box.querySelector('[data-id="play-level"], [data-id="watch-0"]:not(:disabled)');
  if (first && (!document.activeElement || document.activeElement === document.body || el.contains(document.activeElement))) first.focus();
}

async function playCommunityLevel(level, resume) {
  click();
  app.playing = {kind: 'community', id: level.id, title: level.title};
  await bridge.call('play', communityPlayArgs(level, resume));
}

register('community', async (params) => {
  let on = false;
  try {
    on = (await bridge.call('community.on')) === true;
  } catch (e) {
    on = false;
  }
  if (!on) {
    const el = h('div', {class: 'screen-fill'},
                 h('h2', {text: 'Community'}),
                 h('div', {class: 'panel', style: {display: 'flex', flexDirection: 'column', gap: '1.2em', width: 'calc(var(--u) * 90)'}},
                   h('div', {class: 'note big', text: 'The level-sharing service is not set up in this game, so community levels and runs can\'t be fetched here.'}),
                   h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'}))));
    return {el, focus: 'back'};
  }
  // A text field, so that the pad's left and right move on to the button beside it; the
  // on-screen keyboard gives it the number pad.
  const levelInput = h('input', {type: 'text', inputmode: 'numeric', placeholder: 'level number', 'aria-label': 'Level number',
                                 'data-id': 'level', 'data-keys': 'number', maxlength: 9, spellcheck: 'false', value: params.level ?? ''});
  const runInput = h('input', {type: 'text', placeholder: 'run link or id', 'data-id': 'run', spellcheck: 'false', maxlength: 300});
  const results = h('div', {class: 'panel col'},
                    h('h3', {text: 'A level by its number'}),
                    h('div', {class: 'note', text: 'Type a community level\'s number to see its best times, watch them and play the level.'}));
  let el = null;
  const lookUp = () => showCommunityLevel(results, levelInput.value, el);
  levelInput.addEventListener('submit-field', lookUp);
  runInput.addEventListener('submit-field', () => watch(runInput.value, {screen: 'community', params: {}}));
  el = h('div', {class: 'screen-fill'},
         h('h2', {text: 'Community'}),
         params.note ? h('div', {class: 'note big', text: params.note}) : null,
         h('div', {class: 'two-cols'},
           results,
           h('div', {class: 'panel col side'},
             h('h3', {text: 'A level by its number'}),
             h('div', {class: 'row'}, levelInput, button('show-level', 'Show', lookUp, {icon: '☰', class: 'small go'})),
             h('h3', {text: 'A run by its link'}),
             h('div', {class: 'row'}, runInput, button('watch', 'Watch', () => watch(runInput.value, {screen: 'community', params: {}}), {icon: '▶', class: 'small'})),
             h('div', {class: 'grow'}),
             h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'})))));
  if (params.level) lookUp();
  return {el, focus: 'level'};
});
