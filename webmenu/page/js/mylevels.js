// The player's own levels: their list with the publishing state, and the level editor, which
// reads and writes the level file itself and keeps its undo history with the level.

import {bridge, register, show, back, toast, click, errorText, app, focusFirst} from './app.js';
import {confirmDialog, askText} from './dialogs.js';
import {playMine} from './screen_playing.js';
import {h, button, clear} from './dom.js';
import {bytesToBase64, base64ToBytes} from './base64.js';
import {publishState, shortName} from './menudata.js';
import {readLevelFile, writeLevelFile, isLevelFile, emptyLevelParts} from './levelfile.js';
import {WorldModel, newWorld, KIND_NAMES, APPS, worldToGrid, CELL_SIZE} from './worldmodel.js';
import {EditorSession, BLOCK_NAMES, blockName, objectName, objectSettings, setObjectSetting, encodeHistory, resumeHistory, editorShortcut, gridButtonAction, cellsBetween, leaveChoice} from './editor.js';
import {STYLES, styleOf} from './terrain.js';
import {pickNext} from './nav.js';

// --- the list -------------------------------------------------------------------------------

export async function myLevelsScreen() {
  let levels = [];
  let failure = '';
  try {
    levels = (await bridge.call('mine.list')) ?? [];
  } catch (e) {
    failure = errorText(e);
  }
  const rows = levels.map((info, i) =>
    h('div', {class: 'item panel'},
      h('span', {class: 'name', text: info.name}),
      h('span', {class: `badge s${info.state | 0}`, text: publishState(info) + (info.tested && info.state === 0 ? ' ✓' : '')}),
      info.id > 0 ? h('span', {class: 'badge s3', text: `#${info.id}`}) : null,
      button(`edit-${i}`, 'Edit', () => openEditor(info.name), {class: 'small go'}),
      button(`test-${i}`, 'Play', () => playMine(info.name, 'mine'), {class: 'small'}),
      button(`rename-${i}`, 'Rename', () => renameLevel(info.name), {class: 'small'}),
      button(`trash-${i}`, 'Trash', () => trashLevel(info.name), {class: 'small danger'})));
  const fileInput = h('input', {type: 'file', accept: '.zibble,.wumble', style: {display: 'none'}});
  fileInput.addEventListener('change', () => importFile(fileInput.files?.[0]));
  const el = h('div', {},
               h('h2', {text: 'My levels'}),
               failure ? h('div', {class: 'note big error', text: failure}) : null,
               h('div', {class: 'row', style: {marginBottom: '1em'}},
                 button('new', 'New level', createLevel, {icon: '+', class: 'go'}),
                 button('import', 'Import a file…', () => chooseFile(fileInput), {icon: '⇩'}),
                 button('back', 'Back', () => back(), {icon: '◀'}), fileInput),
               rows.length ? h('div', {class: 'list'}, rows)
                           : h('div', {class: 'note big', text: 'No levels of your own yet. Make one with "New level".'}));
  return {el, focus: rows.length ? 'edit-0' : 'new'};
}

// The desktop's file chooser takes the mouse and the keyboard only: a pad's press would leave
// the player before a window it cannot work or close. The pad's player is told how else to bring
// a level in.
function chooseFile(fileInput) {
  if (app.pressedByPad) {
    toast('Choosing a file takes the mouse or the keyboard. A level file can also be dropped on the game\'s window.', 6000);
    return;
  }
  fileInput.click();
}

async function freeName(base) {
  for (let n = 1; n < 1000; n++) {
    const name = `${base} ${n}`;
    try {
      if (!(await bridge.call('mine.exists', {name}))) return name;
    } catch (e) {
      return name;
    }
  }
  return base;
}

async function createLevel() {
  click();
  const name = await askText('Name of the new level:', await freeName('My level'), 'Create');
  if (name === null) return focusFirst('new');
  try {
    const info = await bridge.call('mine.create', {name});
    await openEditor(info?.name ?? name.trim());
  } catch (e) {
    toast(errorText(e), 4000);
  }
}

async function renameLevel(name) {
  const newName = await askText(`New name for "${shortName(name)}":`, name, 'Rename');
  if (newName === null || newName.trim() === name) return focusFirst();
  try {
    await bridge.call('mine.rename', {name, newName});
    show('mine', {}, false);
  } catch (e) {
    toast(errorText(e), 4000);
  }
}

async function trashLevel(name) {
  if (!(await confirmDialog(`Throw "${shortName(name)}" away? This cannot be undone.`, 'Trash', 'Keep', true))) return;
  await bridge.call('mine.trash', {name});
  show('mine', {}, false);
}

// A level file chosen by the player becomes one of their levels. A level of the current form is
// read here first; one of the older form (or any other file) is judged by the game, which
// refuses what it cannot play. A level the game refuses is not kept under the new name.
async function importFile(file) {
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (isLevelFile(bytes)) {
    try {
      const parts = await readLevelFile(bytes);
      WorldModel.read(parts.world);
    } catch (e) {
      toast(`That level can't be read: ${e.message}`, 4000);
      return;
    }
  } else if (bytes.length <= 4) {
    toast('That file is not a level.', 4000);
    return;
  }
  const name = await askText('Name of the imported level:', file.name.replace(/\.[^.]*$/, ''), 'Import');
  if (name === null) return focusFirst('import');
  let created = null;
  try {
    const info = await bridge.call('mine.create', {name});
    created = info?.name ?? name.trim();
    await bridge.call('mine.write', {name: created, file: bytesToBase64(bytes)});
    toast(`Imported "${created}"`);
  } catch (e) {
    if (created !== null) await bridge.call('mine.trash', {name: created}).catch(() => {});
    toast(`Not imported: ${errorText(e)}`, 5000);
  }
  show('mine', {}, false);
}

export async function openEditor(name) {
  click();
  await show('editor', {name});
}

// --- loading and saving a level -------------------------------------------------------------

// The level's parts and world; a level without a file starts as a new room.
async function loadLevel(name) {
  let answer = await bridge.call('mine.read', {name});
  let bytes = base64ToBytes(answer?.file ?? '');
  if (bytes.length && !isLevelFile(bytes)) {
    // A level of the older form: the game turns it into the current form first.
    await bridge.call('mine.upgrade', {name});
    answer = await bridge.call('mine.read', {name});
    bytes = base64ToBytes(answer?.file ?? '');
  }
  if (!bytes.length) {
    const parts = emptyLevelParts();
    parts.name = name;
    return {parts, world: newWorld(24, 14)};
  }
  const parts = await readLevelFile(bytes);
  return {parts, world: WorldModel.read(parts.world)};
}

// --- drawing ----------------------------------------------------------------------------------

const BLOCK_COLOURS = {
  1: '#5c6bc0', 2: '#3fbf3f', 3: '#b5653a', 29: '#e04040', 30: '#e06a40', 47: '#9ccc65', 59: '#888',
  60: '#888', 61: '#c0a040', 63: '#2f6fd0', 64: '#6a5acd', 66: '#d0a0ff', 68: '#ddd', 69: '#ddd', 73: '#ffee58',
};
const TERRAIN_COLOURS = ['#6d4c41', '#546e7a', '#8d6e63', '#43a047', '#1e88e5', '#8e24aa', '#f4511e', '#c0ca33', '#00897b', '#6d6d6d', '#ad1457'];

function blockColour(code) {
  if (BLOCK_COLOURS[code]) return BLOCK_COLOURS[code];
  return `hsl(${(code * 47) % 360}, 45%, 45%)`;
}

const OBJECT_MARKS = {
  20: '✚', 21: '⌂', 22: 'R', 23: 'B', 24: 'd', 25: 'a', 26: 'Ⓑ', 27: '▣', 28: 'Ⓡ', 29: 'r', 30: 'T',
  31: 't', 32: 'p', 33: 'Ⓓ', 34: 'f', 35: '◎', 36: 'G', 37: 'z', 38: '¢', 39: '⎍', 40: '♪', 41: 'φ',
  42: 'E', 43: '⚡', 44: '—', 45: 'x', 46: '▤', 47: '▭',
};

// --- the editor -----------------------------------------------------------------------------

export async function editorScreen(params) {
  const name = params.name;
  let loaded;
  try {
    loaded = await loadLevel(name);
  } catch (e) {
    const el = h('div', {}, h('h2', {text: 'The level cannot be opened'}),
                 h('div', {class: 'note big error', text: `${name}: ${e.message ?? errorText(e)}`}),
                 button('back', 'Back', () => back(), {icon: '◀'}));
    return {el, focus: 'back'};
  }
  bridge.send('editor.open', {name});
  const parts = loaded.parts;
  const session = new EditorSession(loaded.world);
  try {
    const kept = base64ToBytes(await bridge.call('mine.history', {name}));
    if (kept.length) resumeHistory(session, kept);
  } catch (e) {
    // No kept history: undo starts here.
  }

  const zoom = {cell: 26};
  const view = {x: 0, y: 0};
  const cursor = {x: session.robotCell().x, y: session.robotCell().y};
  let tool = {kind: 'block', code: 1};
  let selected = null;  // the object whose settings are shown
  let saved = true;
  let painting = false;

  const canvas = h('canvas', {'data-id': 'grid-canvas'});
  const stage = h('div', {class: 'stage', tabindex: 0, 'data-nav': '', 'data-id': 'grid'}, canvas);
  const status = h('div', {class: 'status'});
  const settingsBox = h('div', {class: 'settings-form'});
  const saveButton = button('save', 'Save', () => save(), {icon: '✔', class: 'go small'});
  const undoButton = button('undo', 'Undo', () => { if (session.undo()) afterHistoryMove(); }, {icon: '↶', class: 'small'});
  const redoButton = button('redo', 'Redo', () => { if (session.redo()) afterHistoryMove(); }, {icon: '↷', class: 'small'});

  function setStatus(extra = '') {
    const w = session.world;
    const i = w.grid.inside(cursor.x, cursor.y) ? w.grid.index(cursor.x, cursor.y) : -1;
    const here = i >= 0 ? `${blockName(w.grid.blocks[i])}${w.grid.paint[i] ? `, terrain ${styleOf(w.grid.paint[i])}` : ''}${w.grid.keys[i] ? `, key ${w.grid.keys[i]}` : ''}` : '';
    status.textContent = `${saved ? 'Saved' : 'Not saved'} · ${w.grid.width}×${w.grid.height} · cell ${cursor.x}, ${cursor.y}: ${here} · tool: ${toolName(tool)}${extra ? ' · ' + extra : ''}`;
    undoButton.disabled = !session.history.canUndo();
    redoButton.disabled = !session.history.canRedo();
  }

  function toolName(t) {
    switch (t.kind) {
      case 'block': return blockName(t.code);
      case 'terrain': return `terrain ${t.style}`;
      case 'object': return objectName(t.objectKind);
      case 'key': return `key ${t.key}`;
      default: return t.kind;
    }
  }

  // --- drawing the grid
  function draw() {
    const w = session.world;
    const rect = stage.getBoundingClientRect();
    const width = Math.max(50, Math.floor(rect.width));
    const height = Math.max(50, Math.floor(rect.height));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const c = canvas.getContext('2d');
    const s = zoom.cell;
    c.fillStyle = '#07061a';
    c.fillRect(0, 0, width, height);
    const col0 = Math.max(0, Math.floor(view.x / s));
    const row0 = Math.max(0, Math.floor(view.y / s));
    const col1 = Math.min(w.grid.width, Math.ceil((view.x + width) / s));
    const row1 = Math.min(w.grid.height, Math.ceil((view.y + height) / s));
    c.fillStyle = '#12103a';
    c.fillRect(-view.x, -view.y, w.grid.width * s, w.grid.height * s);
    c.font = `bold ${Math.floor(s * 0.6)}px Brindle, sans-serif`;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    for (let row = row0; row < row1; row++) {
      for (let col = col0; col < col1; col++) {
        const i = w.grid.index(col, row);
        const x = col * s - view.x;
        const y = row * s - view.y;
        const p = w.grid.paint[i];
        if (p) {
          c.fillStyle = TERRAIN_COLOURS[(styleOf(p) - 1) % TERRAIN_COLOURS.length];
          c.fillRect(x, y, s, s);
          c.fillStyle = 'rgba(255,255,255,0.12)';
          c.fillRect(x, y, s, 3);
        }
        const b = w.grid.blocks[i];
        if (b) {
          c.fillStyle = blockColour(b);
          const inset = p ? s * 0.25 : 1;
          c.fillRect(x + inset, y + inset, s - inset * 2, s - inset * 2);
          if (!BLOCK_COLOURS[b] && s >= 18) {
            c.fillStyle = '#fff';
            c.font = `bold ${Math.floor(s * 0.38)}px Brindle, sans-serif`;
            c.fillText(String(b), x + s / 2, y + s / 2);
            c.font = `bold ${Math.floor(s * 0.6)}px Brindle, sans-serif`;
          }
        }
        if (w.grid.keys[i]) {
          c.strokeStyle = '#ffd23f';
          c.lineWidth = 2;
          c.strokeRect(x + 2, y + 2, s - 4, s - 4);
        }
      }
    }
    c.strokeStyle = 'rgba(255,255,255,0.06)';
    c.lineWidth = 1;
    for (let col = col0; col <= col1; col++) {
      c.beginPath();
      c.moveTo(col * s - view.x + 0.5, row0 * s - view.y);
      c.lineTo(col * s - view.x + 0.5, row1 * s - view.y);
      c.stroke();
    }
    for (let row = row0; row <= row1; row++) {
      c.beginPath();
      c.moveTo(col0 * s - view.x, row * s - view.y + 0.5);
      c.lineTo(col1 * s - view.x, row * s - view.y + 0.5);
      c.stroke();
    }
    for (const o of w.objects) {
      const cell = o.gridCell();
      const x = cell.x * s - view.x + s / 2;
      const y = cell.y * s - view.y + s / 2;
      c.fillStyle = o === selected ? '#ffd23f' : 'rgba(10,9,32,0.8)';
      c.beginPath();
      c.arc(x, y, s * 0.42, 0, Math.PI * 2);
      c.fill();
      c.fillStyle = o === selected ? '#1a1440' : '#46e0ff';
      c.fillText(OBJECT_MARKS[o.kind] ?? '?', x, y + 1);
    }
    const goal = session.goalCell();
    const robot = session.robotCell();
    mark(c, robot, '☻', '#6ff07a');
    // The goal item on the robot's own cell shows as a small star in the cell's corner.
    if (goal && goal.x === robot.x && goal.y === robot.y) mark(c, goal, '★', '#ffd23f', 0.5);
    else if (goal) mark(c, goal, '★', '#ffd23f');
    c.strokeStyle = '#ffd23f';
    c.lineWidth = 3;
    c.strokeRect(cursor.x * s - view.x + 1.5, cursor.y * s - view.y + 1.5, s - 3, s - 3);
  }

  function mark(c, cell, glyph, colour, scale = 1) {
    const s = zoom.cell;
    const x = cell.x * s - view.x + (scale < 1 ? s * 0.78 : s / 2);
    const y = cell.y * s - view.y + (scale < 1 ? s * 0.22 : s / 2);
    c.fillStyle = '#0a0920';
    c.font = `bold ${Math.floor(s * 0.95 * scale)}px Brindle, sans-serif`;
    c.fillText(glyph, x + 2, y + 3);
    c.fillStyle = colour;
    c.fillText(glyph, x, y + 1);
    c.font = `bold ${Math.floor(s * 0.6)}px Brindle, sans-serif`;
  }

  // The cursor's cell on the page.
  function cursorRect() {
    const rect = canvas.getBoundingClientRect();
    const s = zoom.cell;
    return {left: rect.left + cursor.x * s - view.x, top: rect.top + cursor.y * s - view.y, width: s, height: s};
  }

  // Keeps the cursor in view.
  function follow() {
    const rect = stage.getBoundingClientRect();
    const s = zoom.cell;
    if (cursor.x * s < view.x) view.x = cursor.x * s;
    if (cursor.y * s < view.y) view.y = cursor.y * s;
    if ((cursor.x + 1) * s > view.x + rect.width) view.x = (cursor.x + 1) * s - rect.width;
    if ((cursor.y + 1) * s > view.y + rect.height) view.y = (cursor.y + 1) * s - rect.height;
    view.x = Math.max(0, view.x);
    view.y = Math.max(0, view.y);
  }

  // --- editing
  let keepTimer = null;
  function edited() {
    saved = false;
    if (session.commit()) {
      clearTimeout(keepTimer);
      keepTimer = setTimeout(keepHistory, 400);
    }
    refresh();
  }

  function keepHistory() {
    bridge.call('mine.keepHistory', {name, file: bytesToBase64(encodeHistory(session.history))}).catch(() => {});
  }

  function afterHistoryMove() {
    saved = false;
    selected = null;
    keepHistory();
    refresh();
    fillSide();
  }

  function refresh() {
    draw();
    setStatus();
  }

  function applyAt(col, row) {
    if (tool.kind === 'select') {
      selected = session.world.objectsAt(col, row)[0] ?? null;
      fillSide();
      draw();
      return false;
    }
    const changed = session.apply(tool, col, row);
    if (changed && tool.kind === 'object') {
      selected = session.world.objectsAt(col, row).find((o) => o.kind === tool.objectKind) ?? null;
      fillSide();
    }
    if (changed) draw();
    return changed;
  }

  function cellAt(event) {
    const rect = canvas.getBoundingClientRect();
    return {x: Math.floor((event.clientX - rect.left + view.x) / zoom.cell),
            y: Math.floor((event.clientY - rect.top + view.y) / zoom.cell)};
  }

  const endStroke = () => {
    if (!painting) return;
    painting = false;
    edited();
  };
  canvas.addEventListener('mousedown', (e) => {
    e.preventDefault();
    stage.focus();
    const cell = cellAt(e);
    if (!session.world.grid.inside(cell.x, cell.y)) return;
    cursor.x = cell.x;
    cursor.y = cell.y;
    const action = gridButtonAction(e.button);
    if (action === 'pick') {
      selected = session.world.objectsAt(cell.x, cell.y)[0] ?? null;
      fillSide();
      draw();
      setStatus();
      return;
    }
    if (action !== 'tool') return;
    painting = true;
    applyAt(cell.x, cell.y);
    setStatus();
  });
  canvas.addEventListener('mousemove', (e) => {
    // A stroke ends with its button, also where the release was not seen on the grid.
    if (painting && !(e.buttons & 1)) endStroke();
    const cell = cellAt(e);
    if (!session.world.grid.inside(cell.x, cell.y)) return;
    if (cell.x === cursor.x && cell.y === cursor.y) return;
    const from = {x: cursor.x, y: cursor.y};
    cursor.x = cell.x;
    cursor.y = cell.y;
    if (painting && (tool.kind === 'block' || tool.kind === 'terrain' || tool.kind === 'erase' || tool.kind === 'key')) {
      for (const c of cellsBetween(from, cell).slice(1)) applyAt(c.x, c.y);
    }
    draw();
    setStatus();
  });
  canvas.addEventListener('mouseup', endStroke);
  canvas.addEventListener('mouseleave', endStroke);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.ctrlKey) {
      zoom.cell = Math.max(8, Math.min(64, zoom.cell + (e.deltaY < 0 ? 4 : -4)));
    } else {
      view.x = Math.max(0, view.x + (e.shiftKey ? e.deltaY : e.deltaX));
      view.y = Math.max(0, view.y + (e.shiftKey ? 0 : e.deltaY));
    }
    draw();
  }, {passive: false});

  // --- the tool side
  const toolButtons = [];
  // tool: a tool, or a function that makes one from the controls beside the button.
  function toolButton(id, label, tool, extra = {}) {
    const b = button(id, label, () => chooseTool(typeof tool === 'function' ? tool() : tool, b), extra);
    toolButtons.push(b);
    return b;
  }
  function chooseTool(t, b) {
    tool = t;
    for (const x of toolButtons) x.classList.toggle('chosen', x === b);
    click();
    setStatus();
  }

  const blockSelect = h('select', {'data-id': 'block-code', 'aria-label': 'block code'},
                        Array.from({length: 128}, (_, code) => h('option', {value: code, text: `${code} ${blockName(code)}`})));
  blockSelect.value = '1';
  const blockUse = toolButton('use-block', 'Paint block', () => ({kind: 'block', code: Number(blockSelect.value)}), {class: 'small'});
  blockSelect.addEventListener('change', () => blockUse.click());

  const objectSelect = h('select', {'data-id': 'object-kind', 'aria-label': 'object kind'},
                         Object.entries(KIND_NAMES).map(([k, n]) => h('option', {value: k, text: n})));
  const objectUse = toolButton('use-object', 'Place object', () => ({kind: 'object', objectKind: Number(objectSelect.value)}), {class: 'small'});
  objectSelect.addEventListener('change', () => objectUse.click());

  const keyInput = h('input', {type: 'number', min: 0, max: 255, value: 1, 'data-id': 'key-number', style: {width: '5em'}});
  const keyUse = toolButton('use-key', 'Key cells', () => ({kind: 'key', key: Math.max(0, Math.min(255, Number(keyInput.value) | 0))}), {class: 'small'});

  const quickBlocks = [1, 3, 2, 64, 63, 68, 29, 47].map((code) => {
    const b = toolButton(`block-${code}`, BLOCK_NAMES[code], {kind: 'block', code}, {});
    b.prepend(h('span', {class: 'swatch', style: {background: blockColour(code)}}));
    return b;
  });
  const terrain = Array.from({length: STYLES}, (_, i) => {
    const b = toolButton(`terrain-${i + 1}`, `${i + 1}`, {kind: 'terrain', style: i + 1});
    b.prepend(h('span', {class: 'swatch', style: {background: TERRAIN_COLOURS[i]}}));
    return b;
  });

  const left = h('div', {class: 'side panel'},
                 h('h3', {text: 'Place'}),
                 h('div', {class: 'palette'},
                   toolButton('tool-robot', 'Robot', {kind: 'robot'}, {icon: '☻'}),
                   toolButton('tool-goal', 'Goal', {kind: 'goal'}, {icon: '★'}),
                   toolButton('tool-select', 'Select', {kind: 'select'}, {icon: '☝'}),
                   toolButton('tool-erase', 'Erase', {kind: 'erase'}, {icon: '⌫'})),
                 h('h3', {text: 'Blocks'}),
                 h('div', {class: 'palette'}, quickBlocks),
                 h('div', {class: 'palette'}, blockSelect, blockUse),
                 h('h3', {text: 'Terrain'}),
                 h('div', {class: 'palette'}, terrain),
                 h('h3', {text: 'Objects'}),
                 h('div', {class: 'palette'}, objectSelect, objectUse),
                 h('h3', {text: 'Keys'}),
                 h('div', {class: 'palette'}, keyInput, keyUse),
                 h('h3', {text: 'Help'}),
                 h('div', {class: 'status', text: 'Mouse: drag to paint, right-click selects an object, the wheel scrolls, Ctrl+wheel zooms. ' +
                   'Keys and gamepad: on the grid the directions move the cursor, Enter or A applies the tool, Esc or B goes to the buttons. ' +
                   'Ctrl+Z undo, Ctrl+Y redo, Ctrl+S save.'}));
  toolButtons.find((b) => b.dataset.id === 'block-1')?.classList.add('chosen');

  // --- the settings side: the selected object, the robot, the songs, the size
  function fillSide() {
    clear(settingsBox);
    const w = session.world;
    if (selected && w.objects.includes(selected)) {
      settingsBox.append(h('h3', {text: `${objectName(selected.kind)} at ${selected.gridCell().x}, ${selected.gridCell().y}`}));
      for (const s of objectSettings(selected)) {
        let input;
        if (s.type === 'bool') {
          input = h('input', {type: 'checkbox', checked: !!s.value, 'data-id': `set-${s.id}`});
          input.addEventListener('change', () => { setObjectSetting(selected, s.id, input.checked); w.changed(); edited(); });
        } else if (s.type === 'text') {
          input = h('textarea', {'data-id': `set-${s.id}`, value: s.value ?? ''});
          input.addEventListener('change', () => { setObjectSetting(selected, s.id, input.value); w.changed(); edited(); });
        } else {
          input = h('input', {type: 'number', 'data-id': `set-${s.id}`, value: s.value ?? '', min: s.min, max: s.max});
          input.addEventListener('change', () => { setObjectSetting(selected, s.id, input.value); w.changed(); edited(); });
        }
        settingsBox.append(h('label', {}, h('span', {text: s.label}), input));
      }
      settingsBox.append(button('remove-object', 'Remove object', () => {
        w.removeObject(selected);
        selected = null;
        edited();
        fillSide();
      }, {class: 'small danger'}));
    }
    settingsBox.append(h('h3', {text: 'Robot'}));
    const hp = h('input', {type: 'number', min: 1, max: 99, value: w.robot.hitPoints, 'data-id': 'robot-hp'});
    hp.addEventListener('change', () => {
      w.robot.hitPoints = Math.max(1, Math.min(99, hp.value | 0));
      w.robot.maxHearts = Math.max(w.robot.maxHearts, w.robot.hitPoints);
      w.robot.changed();
      w.changed();
      edited();
    });
    settingsBox.append(h('label', {}, h('span', {text: 'hit points'}), hp));
    const apps = h('div', {class: 'palette'});
    for (const [n, label] of Object.entries(APPS)) {
      const on = w.robot.apps.has(Number(n));
      const b = button(`app-${n}`, label, () => {
        if (w.robot.apps.has(Number(n))) w.robot.apps.delete(Number(n));
        else w.robot.apps.add(Number(n));
        w.robot.changed();
        w.changed();
        edited();
        fillSide();
        focusFirst(`app-${n}`);
      }, {class: `small ${on ? 'chosen' : ''}`, icon: on ? '✓' : '·'});
      apps.append(b);
    }
    settingsBox.append(h('span', {text: 'apps at the start'}), apps);
    settingsBox.append(h('h3', {text: 'Songs'}));
    for (let slot = 0; slot < 3; slot++) {
      const t = h('textarea', {'data-id': `song-${slot + 1}`, value: w.songs[slot] ?? '', spellcheck: 'false', placeholder: `song ${slot + 1} (music text)`});
      t.addEventListener('change', () => { w.setSong(slot, t.value); edited(); });
      settingsBox.append(h('label', {}, h('span', {text: `song ${slot + 1}`}), t));
    }
    settingsBox.append(h('h3', {text: 'Level script'}));
    const script = h('textarea', {'data-id': 'script', value: w.script(), spellcheck: 'false'});
    script.addEventListener('change', () => { w.setScript(script.value); edited(); });
    settingsBox.append(script);
    settingsBox.append(h('h3', {text: 'Size'}));
    const wIn = h('input', {type: 'number', min: 4, max: 1000, value: w.grid.width, 'data-id': 'grid-width', style: {width: '5em'}});
    const hIn = h('input', {type: 'number', min: 4, max: 1000, value: w.grid.height, 'data-id': 'grid-height', style: {width: '5em'}});
    settingsBox.append(h('div', {class: 'row'}, wIn, '×', hIn, button('resize', 'Resize', () => {
      const nw = Math.max(4, Math.min(1000, wIn.value | 0));
      const nh = Math.max(4, Math.min(1000, hIn.value | 0));
      w.resize(nw, nh);
      // The robot and the goal item stay inside the grid.
      const r = session.robotCell();
      if (!w.grid.inside(r.x, r.y)) w.placeRobot(Math.min(r.x, nw - 2), Math.min(r.y, nh - 2));
      const g = session.goalCell();
      if (g && !w.grid.inside(g.x, g.y)) w.placeGoal(Math.min(g.x, nw - 2), Math.min(g.y, nh - 2));
      cursor.x = Math.min(cursor.x, nw - 1);
      cursor.y = Math.min(cursor.y, nh - 1);
      edited();
      fillSide();
    }, {class: 'small'})));
  }
  const right = h('div', {class: 'side panel'}, settingsBox);

  // --- saving and testing
  async function save() {
    const bytes = await writeLevelFile({...parts, world: session.world.write()});
    try {
      await bridge.call('mine.write', {name, file: bytesToBase64(bytes)});
      saved = true;
      keepHistory();
      setStatus();
      toast('Saved');
      return true;
    } catch (e) {
      toast(`Not saved: ${errorText(e)}`, 4000);
      return false;
    }
  }

  async function testPlay() {
    if (!(await save())) return;
    app.playing = {kind: 'editor', name, title: name};
    await bridge.call('editor.test', {name});
  }

  async function leave() {
    if (!saved) {
      const choice = leaveChoice(await confirmDialog('Save your changes first?', 'Save', 'Don\'t save'));
      // Put away with back: the player stays with the changes; a failed save stays too.
      if (choice === 'stay' || (choice === 'save' && !(await save()))) return;
    }
    app.stack = [['main', {}]];
    show('mine', {}, false);
  }

  const el = h('div', {class: 'editor'},
               h('div', {class: 'top'},
                 h('div', {class: 'title', text: name}),
                 saveButton, undoButton, redoButton,
                 button('test', 'Test', testPlay, {icon: '▶', class: 'small'}),
                 button('done', 'Done', leave, {icon: '◀', class: 'small'}),
                 status),
               left, stage, right);

  // Keyboard and gamepad on the grid: directions move the cursor, confirm applies the tool,
  // back goes to the buttons. Undo and redo with Ctrl+Z and Ctrl+Y anywhere.
  function handle(action) {
    if (document.activeElement !== stage) return false;
    if (action === 'back') {
      focusFirst('save');
      return true;
    }
    if (action === 'confirm') {
      applyAt(cursor.x, cursor.y);
      edited();
      return true;
    }
    const d = {up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0]}[action];
    if (!d) return false;
    const nx = cursor.x + d[0];
    const ny = cursor.y + d[1];
    if (session.world.grid.inside(nx, ny)) {
      cursor.x = nx;
      cursor.y = ny;
      follow();
      draw();
      setStatus();
    } else {
      // Off the grid's edge: on to the control of the panels beside it nearest the cursor.
      const list = [...el.querySelectorAll('button, input, select, textarea')].filter((x) => !x.disabled && x.offsetParent !== null);
      const next = pickNext([cursorRect(), ...list.map((x) => x.getBoundingClientRect())], 0, action);
      if (next > 0) list[next - 1].focus();
    }
    return true;
  }

  const onKey = (e) => {
    const shortcut = editorShortcut(e);
    if (!shortcut) return;
    e.preventDefault();
    if (shortcut === 'save') save();
    else if (shortcut === 'undo' ? session.undo() : session.redo()) afterHistoryMove();
  };
  document.addEventListener('keydown', onKey);
  const onResize = () => draw();
  window.addEventListener('resize', onResize);

  // The whole grid in view when it fits at a readable size.
  function fitZoom() {
    const rect = stage.getBoundingClientRect();
    const w = session.world.grid;
    if (rect.width < 10 || rect.height < 10) return;
    zoom.cell = Math.max(12, Math.min(48, Math.floor(Math.min(rect.width / w.width, rect.height / w.height))));
  }

  fillSide();
  requestAnimationFrame(() => {
    fitZoom();
    follow();
    refresh();
  });
  setTimeout(refresh, 50);

  return {
    el, focus: 'grid', handle,
    back: leave,
    hint: '',
    leave: () => {
      document.removeEventListener('keydown', onKey);
      window.removeEventListener('resize', onResize);
      bridge.send('editor.open', {name: ''});
    },
    // For the page's own tour: the editor's state and actions.
    tour: {session, chooseTool: (id) => el.querySelector(`[data-id="${id}"]`)?.click(), cursor, applyAt, edited, save, testPlay, draw, get saved() { return saved; }},
  };
}

register('mine', (params) => myLevelsScreen(params));
register('editor', (params) => editorScreen(params));

// A level file opened from outside the game: offered to the player's own levels.
bridge.on('opened', async () => {
  let next = null;
  try {
    next = await bridge.call('opened.next');
  } catch (e) {
    return;
  }
  if (!next) return;
  let question = `Add the level "${next.name}" to your levels?`;
  if (next.check !== 0) question = `The file "${next.name}" can't be added (code ${next.check}). Drop it?`;
  else if (next.existing) question = `Replace your level "${next.existing}" with the opened "${next.name}"?`;
  const yes = await confirmDialog(question, next.check === 0 ? 'Add' : 'Drop', next.check === 0 ? 'Skip' : 'Keep');
  const code = await bridge.call('opened.take', {add: next.check === 0 && yes});
  if (next.check === 0 && yes) toast(code === 0 ? `Added "${next.name}"` : `"${next.name}" couldn't be added (${code})`);
  if (app.screen?.name === 'mine') show('mine', {}, false);
});
