// What the replays and community screens make of the game's answers: the player's recordings
// and a community level's best times, as plain texts, whatever the answer holds.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  recordingRows, formatStarted, startedFromFileName, levelBaseName, deathsText, UNWATCHABLE, sentence, levelNumber,
  communityLevel, communityPlayArgs,
} from '../../../webmenu/page/js/runs.js';

const local = (y, mo, d, hh, mm, ss = 0, ms = 0) => new Date(y, mo - 1, d, hh, mm, ss, ms).getTime();

test('recordings are listed newest first with their level, start, result and deaths', () => {
  const list = [
    {file: '20261215-080000-000_NOVICELEVEL.vzdrec', title: 'NOVICELEVEL', level: 'data://NOVICELEVEL.wumble',
     started: local(2026, 12, 15, 8, 0), won: false, ticks: 900, deaths: 1, watchable: true},
    {file: '20261216-230512-042_My level.vzdrec', title: '', level: 'sandbox://mylevels/My level.zibble',
     started: 0, won: true, ticks: 3049, deaths: 0, watchable: false},
    {file: '20261214-000000-000_x.vzdrec', title: 'Old', won: 'yes', ticks: -4, deaths: 'many', watchable: 1},
  ];
  const rows = recordingRows(list);
  assert.deepEqual(rows.map((r) => r.title), ['My level', 'Novice Level', 'Old'], 'a built-in level by its title');
  const [mine, novice, old] = rows;
  assert.deepEqual([mine.when, mine.result, mine.deathsText, mine.watchable, mine.reason],
                   ['16 Dec 2026, 23:05', 'Won in 1:00.98', 'no deaths', false, UNWATCHABLE]);
  assert.deepEqual([novice.when, novice.result, novice.deathsText, novice.watchable, novice.reason],
                   ['15 Dec 2026, 08:00', 'Not won · 0:18.00', '1 death', true, '']);
  assert.deepEqual([old.won, old.deaths, old.watchable, old.result], [false, 0, false, 'Not won'], 'odd values read as nothing');
});

test('entries that are no plain recording file are left out', () => {
  const rows = recordingRows([null, 7, {}, {file: ''}, {file: '../x.vzdrec'}, {file: 'a\\b.vzdrec'}, {file: 'ok.vzdrec'}]);
  assert.deepEqual(rows.map((r) => [r.file, r.title, r.when]), [['ok.vzdrec', 'ok.vzdrec', '']]);
  assert.deepEqual(recordingRows(null), []);
  assert.deepEqual(recordingRows({file: 'x'}), []);
});

test('times, names and counts in words', () => {
  assert.equal(formatStarted(local(2027, 1, 3, 9, 7)), '3 Jan 2027, 09:07');
  for (const bad of [0, -1, 'x', null, Infinity, 1e20]) assert.equal(formatStarted(bad), '', String(bad));
  assert.equal(startedFromFileName('20261216-230512-042_NOVICELEVEL.vzdrec'), local(2026, 12, 16, 23, 5, 12, 42));
  for (const bad of ['NOVICELEVEL.vzdrec', '20261316-230512-042_x', '2026121-230512-042_x', 42]) assert.equal(startedFromFileName(bad), 0, String(bad));
  const names = [['data://NOVICELEVEL.wumble', 'NOVICELEVEL'], ['C:\\levels\\a.b.zibble', 'a.b'], ['', ''], [null, '']];
  for (const [path, name] of names) assert.equal(levelBaseName(path), name);
  assert.deepEqual([0, 1, 2, -3].map(deathsText), ['no deaths', '1 death', '2 deaths', 'no deaths']);
});

test('the game\'s error texts read as sentences', () => {
  const cases = [['the level-sharing service didn\'t answer', 'The level-sharing service didn\'t answer.'],
                 ['no such recording', 'No such recording.'], ['THIS REPLAY ISN\'T THERE (ANY MORE).', 'THIS REPLAY ISN\'T THERE (ANY MORE).'],
                 ['', ''], [undefined, ''], ['  ok? ', 'Ok?']];
  for (const [message, shown] of cases) assert.equal(sentence(message), shown);
});

test('a level number is a whole number from 1 up', () => {
  const cases = [['7', {id: 7}], [' 12 ', {id: 12}], ['#3', {id: 3}], [42, {id: 42}]];
  for (const [typed, want] of cases) assert.deepEqual(levelNumber(typed), want, String(typed));
  for (const typed of ['', '0', '-1', '1.5', 'seven', '1e3', '9999999999', null]) assert.ok(levelNumber(typed).error, String(typed));
  assert.equal(levelNumber('0').error, 'Level numbers start at 1.');
});

test('a community level\'s best times, watchable by run, and its play arguments', () => {
  const answer = {level: 7, file: 'VlpETA==',
                  times: [{player: 'ann', time: '1:02', ticks: 3100, deaths: 0, run: 'r-1'},
                          {player: '<b>bob</b>', ticks: 3600, deaths: 2, run: '../evil'},
                          {player: '', time: 5, deaths: -1}, null]};
  const level = communityLevel(answer, 7);
  assert.deepEqual([level.id, level.title, level.playable, level.note], [7, 'Level 7', true, '']);
  assert.deepEqual(level.rows.map((r) => [r.place, r.player, r.time, r.deaths, r.run]),
                   [[1, 'ann', '1:02', 0, 'r-1'], [2, '<b>bob</b>', '1:12.00', 2, ''], [3, 'someone', '0:00.00', 0, '']]);
  assert.deepEqual(communityPlayArgs(level), {kind: 'community', id: 7, name: 'Level 7', file: 'VlpETA==', resume: false});
  assert.equal(communityPlayArgs(level, true).resume, true);

  const empty = communityLevel({level: 9, times: [], file: ''}, 9);
  assert.deepEqual([empty.playable, empty.rows.length], [false, 0]);
  assert.match(empty.note, /no runs yet/);
  const odd = communityLevel('nonsense', 4);
  assert.deepEqual([odd.id, odd.rows, odd.playable], [4, [], false]);
});
