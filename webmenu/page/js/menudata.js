// What the menu knows of the game without asking it: the built-in levels in page order, how
// their names read on screen, and the words of the game's events.

export const BUILTIN_LEVELS = [
  {name: 'NOVICELEVEL', title: 'Novice Level'},
  {name: 'EXPERTLEVEL', title: 'Expert Level'},
  {name: 'SHORTBOSSY', title: 'Short Bossy'},
  {name: 'ELECTRICMAYHEM', title: 'Electric Mayhem'},
  {name: 'MASTERLEVEL', title: 'Master Level'},
  {name: 'FLASHLEVEL', title: 'Flash Level'},
  {name: 'DISARMED', title: 'Disarmed'},
  {name: 'GIRDERLAND', title: 'Girderland'},
  {name: 'LOVENROCKETS', title: "Love 'n' Rockets"},
  {name: 'TELEFORT', title: 'Telefort'},
  {name: 'SOCLOSE', title: 'So Close'},
];

// The game's level timer counts updates, 50 a second.
export function formatTimer(updates) {
  const n = Math.max(0, Math.trunc(Number(updates) || 0));
  const s = Math.floor(n / 50);
  const h = Math.floor(s / 3600);
  const m = Math.floor(s / 60) % 60;
  const sec = String(s % 60).padStart(2, '0');
  const hundredths = String(Math.floor((n % 50) * 2)).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${sec}.${hundredths}` : `${m}:${sec}.${hundredths}`;
}

// The builtin.list answer merged with the table: one entry per level in page order; an answer
// that is missing or short leaves the rest unplayed.
export function builtinEntries(list) {
  return BUILTIN_LEVELS.map((level, index) => {
    const item = Array.isArray(list) && list[index] && typeof list[index] === 'object' ? list[index] : {};
    return {
      index,
      ...level,
      won: item.won === true,
      resume: item.resume === true,
      times: Array.isArray(item.times) ? item.times.filter((t) => typeof t === 'string').slice(0, 3) : [],
    };
  });
}

// The next level to offer: the first one not yet won, else the first.
export function suggestedLevel(entries) {
  const i = entries.findIndex((e) => !e.won);
  return i < 0 ? 0 : i;
}

// Names of the won event's counters as the player reads them.
export const COUNTER_NAMES = {
  jump: 'Jump', double_jump: 'Double jump', defense: 'Defense', annihilate: 'Annihilate',
  explozor: 'Explozor', gun_control: 'Lazor level', zoom: 'Zoom', launch: 'Launch',
  helmet: 'Helmet', haxxor: 'Haxxor', velcro: 'Velcro', tracks: 'Tracks',
  red_keycard: 'Red keycard', green_keycard: 'Green keycard', blue_keycard: 'Blue keycard',
  gold_keycards: 'Gold keycards', crystals: 'Crystals', hearts: 'Hearts', bitcoins: 'Coins',
};

// [label, value] pairs of a won event's counters, in the event's order; unknown keys keep their
// own name.
export function wonCounters(apps) {
  if (!apps || typeof apps !== 'object') return [];
  return Object.entries(apps)
      .filter(([, v]) => typeof v === 'number')
      .map(([k, v]) => [COUNTER_NAMES[k] ?? k.replace(/_/g, ' '), v]);
}

// The robot's belongings in a paused event by their icon's id, named as the editor names the
// apps; the counted ones (extra hearts, crystals) show their count, the others their name alone.
const PAUSED_NAMES = {
  4: 'jump', 5: 'double jump', 6: 'gun', 7: 'rocket', 8: 'rocket up', 9: 'fast fire',
  10: 'helmet', 25: 'explozor', 26: 'haxxor', 65: 'velcro', tracks: 'tracks',
  11: 'red keycard', 12: 'green keycard', 13: 'blue keycard',
};
const PAUSED_COUNTED = {42: 'extra hearts', 28: 'crystals'};

// [label, value] pairs of a paused event's icons; an empty value shows the label alone.
export function pausedItems(apps) {
  if (!Array.isArray(apps)) return [];
  const out = [];
  for (const a of apps) {
    if (!a || typeof a !== 'object') continue;
    if (a.id === 57 && typeof a.coins === 'number') out.push(['Coins', `${a.coins} / ${a.maxCoins ?? '?'}`]);
    else if (a.id === 72 && typeof a.lazor === 'number') out.push(['Lazor', `level ${a.lazor}`]);
    else if (Object.hasOwn(PAUSED_COUNTED, a.id)) out.push([PAUSED_COUNTED[a.id], String(a.count ?? 1)]);
    else if (Object.hasOwn(PAUSED_NAMES, a.id)) out.push([PAUSED_NAMES[a.id], '']);
    else out.push([`Power-up ${a.id}`, String(a.count ?? 1)]);
  }
  return out;
}

// The publishing state of an own level in words.
export function publishState(info) {
  switch (info?.state) {
    case 1: return 'tested';
    case 2: return 'waiting for review';
    case 3: return 'live';
    default: return 'not tested';
  }
}

// A run's id from a run link or a bare id; '' when the text holds neither.
export function runFromLink(text) {
  const t = String(text ?? '').trim();
  if (/^[A-Za-z0-9_-]{1,64}$/.test(t)) return t;
  const m = t.match(/[?&#/](?:run|r|id)[=/]([A-Za-z0-9_-]{1,64})/);
  if (m) return m[1];
  const last = t.match(/\/([A-Za-z0-9_-]{1,64})\/?$/);
  return last ? last[1] : '';
}

// True when an RGBA picture is (nearly) one colour: a level picture taken before anything was
// drawn, not worth showing.
export function pictureIsBlank(rgba, width, height) {
  const pixels = Math.floor(rgba.length / 4);
  if (pixels === 0 || width * height !== pixels) return true;
  const counts = new Map();
  let samples = 0;
  for (let p = 0; p < pixels; p += 97) {
    const i = p * 4;
    const key = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
    samples++;
  }
  return Math.max(...counts.values()) >= samples * 0.95;
}

// A level's name for a sentence in a dialog: names longer than `most` characters are cut to fit,
// ending in "...", as the list shows them (the whole name stays in the dialog's own field).
export function shortName(name, most = 40) {
  const chars = [...String(name ?? '')];
  return chars.length <= most ? chars.join('') : chars.slice(0, Math.max(1, most - 3)).join('') + '...';
}
