// The replays: the player's own recordings and runs of the level-sharing service by their links;
// watching one, and coming back to the screen it was started from.

import {h, button} from './dom.js';
import {runFromLink} from './menudata.js';
import {recordingRows, sentence} from './runs.js';
import {app, bridge, register, show, back, toast, click, errorText} from './app.js';

// The runs the player watched by their links, newest first, kept in the page's own document.
async function pageDoc() {
  try {
    const doc = await bridge.call('wins.get');
    if (doc && typeof doc === 'object' && !Array.isArray(doc)) return doc;
  } catch (e) {
    // A missing document is an empty one.
  }
  return {};
}

async function rememberRun(run) {
  const doc = await pageDoc();
  const runs = Array.isArray(doc.runs) ? doc.runs.filter((r) => typeof r === 'string' && r !== run) : [];
  doc.runs = [run, ...runs].slice(0, 20);
  await bridge.call('wins.set', {text: JSON.stringify(doc)});
}

// Where a watched replay was started from: the page comes back there when it ends.
function watchingFrom(from) {
  app.watching = from ?? {screen: 'replays', params: {}};
}

// Watches a run of the level-sharing service by its link or id; from: the screen to come back to.
export async function watch(run, from) {
  const id = runFromLink(run);
  if (!id) {
    toast('That is not a run link.');
    return;
  }
  click();
  let ok = false;
  let failure = '';
  try {
    ok = await bridge.call('watch', {run: id});
  } catch (e) {
    failure = sentence(errorText(e));
  }
  if (ok) {
    watchingFrom(from);
    await rememberRun(id);
  } else {
    toast(failure || 'The replay could not be started.', 4000);
  }
}

// Watches one of the player's own recordings.
async function watchRecording(row) {
  if (!row.watchable) {
    toast(row.reason, 4000);
    return;
  }
  click();
  try {
    if (await bridge.call('runs.watch', {file: row.file})) watchingFrom({screen: 'replays', params: {}});
    else toast('The replay could not be started.', 4000);
  } catch (e) {
    toast(sentence(errorText(e)), 4000);
  }
}

function recordingButton(row, i) {
  return h('button', {class: `btn item run${row.watchable ? '' : ' unwatchable'}`, type: 'button', 'data-id': `rec-${i}`,
                      'aria-disabled': row.watchable ? undefined : 'true', title: row.reason || undefined,
                      on: {click: () => watchRecording(row)}},
           h('span', {class: 'icon', text: row.watchable ? '▶' : '✖'}),
           h('span', {class: 'run-text'},
             h('span', {class: 'name', text: row.title}),
             h('span', {class: 'when', text: row.when || 'start time unknown'})),
           h('span', {class: 'run-facts'},
             h('span', {class: `result ${row.won ? 'good' : ''}`, text: row.result}),
             h('span', {class: 'deaths', text: row.deathsText})),
           row.watchable ? null : h('span', {class: 'why', text: 'level changed or gone'}));
}

register('replays', async (params) => {
  let recordings = [];
  let failure = '';
  try {
    recordings = recordingRows(await bridge.call('runs.mine'));
  } catch (e) {
    failure = sentence(errorText(e));
  }
  const doc = await pageDoc();
  const runs = Array.isArray(doc.runs) ? doc.runs.filter((r) => typeof r === 'string') : [];
  const input = h('input', {type: 'text', placeholder: 'run link or id', 'data-id': 'run', spellcheck: 'false', maxlength: 300});
  input.addEventListener('submit-field', () => watch(input.value));
  const el = h('div', {class: 'screen-fill'},
               h('h2', {text: 'Replays'}),
               params.note ? h('div', {class: 'note big', text: params.note}) : null,
               h('div', {class: 'two-cols'},
                 h('div', {class: 'panel col'},
                   h('h3', {text: 'Your runs'}),
                   failure ? h('div', {class: 'note error', text: failure}) : null,
                   recordings.length ? h('div', {class: 'list runs', 'data-id': 'recordings'}, recordings.map(recordingButton))
                     : failure ? null : h('div', {class: 'note', text: 'No runs recorded yet: every level you play is recorded, and shows up here.'})),
                 h('div', {class: 'panel col side'},
                   h('h3', {text: 'A run by its link'}),
                   h('div', {class: 'row'}, input, button('watch', 'Watch', () => watch(input.value), {icon: '▶', class: 'go small'})),
                   runs.length ? h('div', {class: 'note', text: 'Watched before:'}) : null,
                   runs.length ? h('div', {class: 'list links'}, runs.map((r, i) =>
                       button(`run-${i}`, r, () => watch(r), {class: 'small link', icon: '▶'}))) : null,
                   h('div', {class: 'grow'}),
                   h('div', {class: 'row'}, button('back', 'Back', () => back(), {icon: '◀'})))));
  return {el, focus: recordings.length ? 'rec-0' : runs.length ? 'run-0' : 'run'};
});

// A watched replay ended or failed: back to the screen it was started from.
function afterWatching(note) {
  const from = app.watching ?? {screen: 'replays', params: {}};
  app.watching = null;
  app.stack = [['main', {}]];
  show(from.screen, {...from.params, note}, false);
}

bridge.on('left', () => afterWatching('The replay has ended.'));

bridge.on('watchFailed', (e) => afterWatching(`The replay could not go on: ${String(e.text ?? '')}`));
