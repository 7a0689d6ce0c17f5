// What the menu shows of the game's answers: the level list, times, counters and run links.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  BUILTIN_LEVELS, builtinEntries, suggestedLevel, formatTimer, wonCounters, pausedItems, publishState, runFromLink, pictureIsBlank, shortName,
} from '../../../webmenu/page/js/menudata.js';

test('eleven built-in levels in page order, starting and ending as the game lists them', () => {
  assert.equal(BUILTIN_LEVELS.length, 11);
  assert.equal(BUILTIN_LEVELS[0].name, 'NOVICELEVEL');
  assert.equal(BUILTIN_LEVELS[4].name, 'MASTERLEVEL');
  assert.equal(BUILTIN_LEVELS[10].name, 'SOCLOSE');
});

test('the level list merges the game\'s answer and survives a short or odd one', () => {
  const list = [{won: true, resume: false, times: ['1:00', 7, '2:00', '3:00', '4:00']}, {won: 'yes', resume: true}];
  const e = builtinEntries(list);
  assert.equal(e.length, 11);
  assert.deepEqual([e[0].won, e[0].times], [true, ['1:00', '2:00', '3:00']]);
  assert.deepEqual([e[1].won, e[1].resume, e[1].times], [false, true, []]);
  assert.equal(e[10].won, false);
  assert.equal(builtinEntries(null).length, 11);
  assert.equal(suggestedLevel(e), 1);
  assert.equal(suggestedLevel(e.map((x) => ({...x, won: true}))), 0);
});

test('timers read in minutes, seconds and hundredths', () => {
  const cases = [[0, '0:00.00'], [25, '0:00.50'], [3049, '1:00.98'], [180000, '1:00:00.00'], [-5, '0:00.00'], ['x', '0:00.00']];
  for (const [updates, text] of cases) assert.equal(formatTimer(updates), text);
});

test('counters and icons of the events in words', () => {
  assert.deepEqual(wonCounters({jump: 1, bitcoins: 3, new_thing: 2, bad: 'x'}), [['Jump', 1], ['Coins', 3], ['new thing', 2]]);
  assert.deepEqual(wonCounters(null), []);
  assert.deepEqual(pausedItems([{id: 57, count: 3, step: 20, coins: 3, maxCoins: 10}, {id: 72, count: 1, lazor: 2}, {id: 'tracks', count: 1}, {id: 9, count: 2}, null]),
                   [['Coins', '3 / 10'], ['Lazor', 'level 2'], ['tracks', ''], ['fast fire', '']]);
  // The apps by the names the editor gives them, keycards by colour, counted things with their
  // count; an id nothing names keeps its number.
  assert.deepEqual(pausedItems([{id: 4, count: 1}, {id: 65, count: 1}, {id: 11, count: 0}, {id: 42, count: 2}, {id: 28, count: 5}, {id: 47, count: 1}]),
                   [['jump', ''], ['velcro', ''], ['red keycard', ''], ['extra hearts', '2'], ['crystals', '5'], ['Power-up 47', '1']]);
  assert.deepEqual([0, 1, 2, 3, undefined].map((state) => publishState({state})), ['not tested', 'tested', 'waiting for review', 'live', 'not tested']);
});

test('a run from a link or an id', () => {
  const cases = [['abc123', 'abc123'], ['  abc123 ', 'abc123'], ['https://example.org/watch?run=R-9', 'R-9'],
                 ['https://example.org/runs/XYZ/', 'XYZ'], ['<script>', ''], ['', '']];
  for (const [text, run] of cases) assert.equal(runFromLink(text), run, text);
});

test('a picture of one colour is blank; one with a level in it is not', () => {
  const w = 100, hgt = 50;
  const grey = new Uint8Array(w * hgt * 4).fill(128);
  assert.equal(pictureIsBlank(grey, w, hgt), true);
  const hud = grey.slice();
  for (let i = 0; i < 40 * 4; i++) hud[i] = 0;  // a small corner of something drawn
  assert.equal(pictureIsBlank(hud, w, hgt), true);
  const level = grey.slice();
  for (let p = 0; p < w * hgt; p++) if ((p % w) < 50) level[p * 4] = 20;  // half the picture differs
  assert.equal(pictureIsBlank(level, w, hgt), false);
  assert.equal(pictureIsBlank(new Uint8Array(0), 0, 0), true);
  assert.equal(pictureIsBlank(grey, w + 1, hgt), true, 'a size that does not fit the bytes');
});

test('a long level name is shortened for a dialog\'s sentence, a short one kept whole', () => {
  assert.equal(shortName('Castle'), 'Castle');
  assert.equal(shortName('x'.repeat(40)), 'x'.repeat(40));
  assert.equal(shortName('x'.repeat(200)), 'x'.repeat(37) + '...');
  assert.equal([...shortName('ü'.repeat(50))].length, 40, 'counted in characters, not bytes');
  assert.equal(shortName(null), '');
});
