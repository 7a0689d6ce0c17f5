// What the replays and community screens show of the game's answers: the player's own
// recordings ("runs.mine") and a community level's best times ("community.level"), as rows of
// plain texts. Nothing here touches the page, so it can be tested on its own.

import {formatTimer, BUILTIN_LEVELS} from './menudata.js';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

const text = (v) => (typeof v === 'string' ? v : '');
const count = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.trunc(v) : 0);

// A recording's start in the player's own time, as "16 Dec 2026, 23:05"; '' when unknown.
export function formatStarted(ms) {
  const n = Number(ms);
  if (!Number.isFinite(n) || n <= 0) return '';
  const d = new Date(n);
  if (Number.isNaN(d.getTime())) return '';
  const two = (x) => String(x).padStart(2, '0');
  return `${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()}, ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// The start time written at the front of a recording's file name ("20261216-230512-042_..."),
// in ms, or 0.
export function startedFromFileName(file) {
  const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-(\d{3})/.exec(text(file));
  if (!m) return 0;
  const [y, mo, d, hh, mm, ss, ms] = m.slice(1).map(Number);
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 60) return 0;
  return new Date(y, mo - 1, d, hh, mm, ss, ms).getTime();
}

// The level's file name without its folders and extension: "data://NOVICELEVEL.wumble" reads
// "NOVICELEVEL".
export function levelBaseName(path) {
  const last = text(path).split(/[/\\]/).pop() ?? '';
  return last.replace(/\.[^.]*$/, '');
}

export function deathsText(n) {
  const d = count(n);
  return d === 0 ? 'no deaths' : d === 1 ? '1 death' : `${d} deaths`;
}

export const UNWATCHABLE = 'Can\'t be watched: the level it was played on has changed or is gone.';

// The "runs.mine" answer as rows, newest first; entries without a plain file name are left
// out, so a strange answer shows fewer rows, never a broken one.
export function recordingRows(list) {
  if (!Array.isArray(list)) return [];
  const rows = [];
  for (const r of list) {
    if (!r || typeof r !== 'object') continue;
    const file = text(r.file);
    if (!file || /[/\\]/.test(file)) continue;
    const started = count(r.started) || startedFromFileName(file);
    const won = r.won === true;
    const ticks = count(r.ticks);
    const watchable = r.watchable === true;
    const name = text(r.title).trim() || levelBaseName(r.level) || file;
    rows.push({
      file,
      // A built-in level reads as the levels screen names it.
      title: BUILTIN_LEVELS.find((b) => b.name === name)?.title ?? name,
      started,
      when: formatStarted(started),
      won,
      result: won ? `Won in ${formatTimer(ticks)}` : ticks > 0 ? `Not won · ${formatTimer(ticks)}` : 'Not won',
      deaths: count(r.deaths),
      deathsText: deathsText(r.deaths),
      watchable,
      reason: watchable ? '' : UNWATCHABLE,
    });
  }
  // File names start with the start time, so the newest sort last.
  return rows.sort((a, b) => (a.file < b.file ? 1 : a.file > b.file ? -1 : 0));
}

// An error of the game as a sentence: "the level-sharing service didn't answer" reads
// "The level-sharing service didn't answer."
export function sentence(message) {
  const t = String(message ?? '').trim();
  if (!t) return '';
  const first = t[0].toUpperCase() + t.slice(1);
  return /[.!?]$/.test(first) ? first : `${first}.`;
}

// The number typed for "a level by its number": {id} or {error}.
export function levelNumber(typed) {
  const t = String(typed ?? '').trim().replace(/^#/, '');
  if (!/^\d{1,9}$/.test(t)) return {error: 'Type the level\'s number: a whole number from 1 up.'};
  const id = Number(t);
  if (id < 1) return {error: 'Level numbers start at 1.'};
  return {id};
}

export const isRunId = (r) => typeof r === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(r);

// The "community.level" answer for the level asked for: its best times as rows and whether it
// can be played. A row's run can be watched only when it is a run id.
export function communityLevel(answer, asked) {
  const a = answer && typeof answer === 'object' && !Array.isArray(answer) ? answer : {};
  const id = count(a.level) || count(asked);
  const times = Array.isArray(a.times) ? a.times.filter((t) => t && typeof t === 'object') : [];
  const rows = times.map((t, i) => ({
    place: i + 1,
    player: text(t.player).trim() || 'someone',
    time: text(t.time) || formatTimer(t.ticks),
    deaths: count(t.deaths),
    run: isRunId(t.run) ? t.run : '',
  }));
  const file = text(a.file);
  return {
    id,
    title: `Level ${id}`,
    rows,
    file,
    playable: file !== '',
    note: file !== '' ? '' : 'This level has no runs yet, so its file can\'t be fetched and it can\'t be played.',
  };
}

// The "play" command's arguments for a community level.
export function communityPlayArgs(level, resume = false) {
  return {kind: 'community', id: level.id, name: level.title, file: level.file, resume};
}
