// The level editor's working state, apart from the screen: the world being edited, the tools
// that change it one cell at a time, undo and redo over whole snapshots of the world, and the
// form in which the undo history is kept with the level between sessions.

import {WorldModel, WorldObject, KIND_NAMES, OWNED_BLOCKS, worldToGrid} from './worldmodel.js';
import {History} from './history.js';
import {paintCell} from './terrain.js';
import {Writer, readFields} from './wire.js';
import {takesText} from './nav.js';

// Block codes the editor names; every other code 0-127 is offered by number.
export const BLOCK_NAMES = {
  0: 'empty', 1: 'solid', 2: 'goo', 3: 'brick', 14: 'red gate top', 15: 'red gate bottom',
  16: 'green gate top', 17: 'green gate bottom', 18: 'blue gate top', 19: 'blue gate bottom',
  29: 'explosive', 30: 'explosive 2', 32: 'computer door', 33: 'music 1', 34: 'music 2',
  35: 'music 3', 37: 'boss', 38: 'teleporter', 39: 'teleporter slot', 43: 'teleporter 2',
  47: 'meltable', 48: 'gun target', 49: 'virus door', 51: 'gold gate top', 52: 'gold gate bottom',
  54: 'one way left', 55: 'one way right', 58: 'coin gate', 59: 'belt right', 60: 'belt left',
  61: 'zoing column', 63: 'water', 64: 'slow', 66: 'velcro', 67: 'open but crates',
  68: 'floor spikes', 69: 'ceiling spikes', 73: 'energy',
};

export function blockName(code) {
  return BLOCK_NAMES[code] ?? `block ${code}`;
}

// Pickup kinds are 0-35 (the message holds kind + 1).
export const PICKUP_KINDS = 36;

export class EditorSession {
  constructor(world) {
    this.world = world;
    this.history = new History(100);
    this.history.record(world.write());
    this.dirty = false;
  }

  // Applies a tool to one cell; true when the world changed. Call commit() after a stroke.
  apply(tool, col, row) {
    const w = this.world;
    if (!w.grid.inside(col, row)) return false;
    const before = this.cellState(col, row);
    switch (tool.kind) {
      case 'block':
        if (w.block(col, row) === tool.code) return false;
        w.setBlock(col, row, tool.code);
        break;
      case 'terrain':
        paintCell(w.grid.paint, w.grid.width, w.grid.height, col, row, tool.style);
        w.changed();
        break;
      case 'key':
        w.setKey(col, row, tool.key);
        break;
      case 'robot':
        w.placeRobot(col, row);
        break;
      case 'goal':
        w.placeGoal(col, row);
        break;
      case 'object':
        if (w.objectsAt(col, row).some((o) => o.kind === tool.objectKind)) return false;
        w.addObject(tool.objectKind, col, row);
        break;
      case 'erase':
        for (const o of w.objectsAt(col, row)) w.removeObject(o);
        if (w.grid.paint[w.grid.index(col, row)]) paintCell(w.grid.paint, w.grid.width, w.grid.height, col, row, 0);
        w.setBlock(col, row, 0);
        w.setKey(col, row, 0);
        break;
      default:
        return false;
    }
    const changed = before !== this.cellState(col, row) || tool.kind === 'robot' || tool.kind === 'goal';
    if (changed) this.dirty = true;
    return changed;
  }

  cellState(col, row) {
    const w = this.world;
    const i = w.grid.index(col, row);
    return `${w.grid.blocks[i]}/${w.grid.paint[i]}/${w.grid.keys[i]}/${w.objectsAt(col, row).map((o) => o.kind).join(',')}`;
  }

  // Records the world after a stroke or a change of settings; false when nothing changed.
  commit() {
    return this.history.record(this.world.write());
  }

  undo() {
    const bytes = this.history.undo();
    if (!bytes) return false;
    this.world = WorldModel.read(bytes);
    this.dirty = true;
    return true;
  }

  redo() {
    const bytes = this.history.redo();
    if (!bytes) return false;
    this.world = WorldModel.read(bytes);
    this.dirty = true;
    return true;
  }

  robotCell() {
    return worldToGrid(this.world.robot.position);
  }

  goalCell() {
    return this.world.goal ? worldToGrid(this.world.goal.position) : null;
  }
}

// --- object settings --------------------------------------------------------------------------

export function objectName(kind) {
  return KIND_NAMES[kind] ?? `kind ${kind}`;
}

// The settings the editor offers for an object: [{id, label, type, value}] with type 'int',
// 'bool' or 'text'.
export function objectSettings(o) {
  const list = [
    {id: 'switchId', label: 'key (0-255)', type: 'int', min: 0, max: 255, value: o.switchId},
    {id: 'hitPoints', label: 'hit points (blank: normal)', type: 'optint', value: o.hitPoints},
    {id: 'paused', label: 'asleep until its key', type: 'bool', value: o.paused},
  ];
  if (o.kind === 20) list.push({id: 'pickup', label: `pickup kind (0-${PICKUP_KINDS - 1})`, type: 'int', min: 0, max: PICKUP_KINDS - 1, value: (o.kindUInt(1) ?? 1) - 1});
  if (o.kind === 40) list.push({id: 'radio', label: 'radio text', type: 'text', value: o.kindText(1)});
  if (o.kind === 22 || o.kind === 28) {
    const f = o.kindFields().filter((x) => x.number === 1).pop();
    list.push({id: 'facing', label: 'walks left', type: 'bool', value: f ? f.float() < 0 : false});
  }
  return list;
}

// Sets one setting of objectSettings(o); values out of range are clamped.
export function setObjectSetting(o, id, value) {
  const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, Math.trunc(Number(v) || 0)));
  switch (id) {
    case 'switchId': o.switchId = clamp(value, 0, 255); break;
    case 'hitPoints': o.hitPoints = value === '' || value === null ? null : clamp(value, -2147483648, 2147483647); break;
    case 'paused': o.paused = !!value; break;
    case 'pickup': {
      const k = clamp(value, 0, PICKUP_KINDS - 1);
      o.setKindField(1, (w) => w.uint32(1, k + 1));
      break;
    }
    case 'radio': o.setKindField(1, (w) => { if (value) w.text(1, String(value)); }); break;
    case 'facing': o.setKindField(1, (w) => { if (value) w.float(1, -1); }); break;
    default: return;
  }
  o.changed();
}

// --- the kept undo history ----------------------------------------------------------------------
// A message: 1 the format (1), 2 the index of the current state, 3 each state's world bytes.

export const KEPT_STATES = 30;

export function encodeHistory(history) {
  const first = Math.max(0, history.states.length - KEPT_STATES);
  const w = new Writer();
  w.uint32(1, 1);
  w.uint32(2, Math.max(0, history.at - first));
  for (const s of history.states.slice(first)) w.bytesField(3, s);
  return w.finish();
}

// A History from kept bytes; null when they are not a kept history.
export function decodeHistory(bytes, limit = 100) {
  let fields;
  try {
    fields = readFields(bytes);
  } catch (e) {
    return null;
  }
  if (fields.find((f) => f.number === 1)?.uint32() !== 1) return null;
  const states = fields.filter((f) => f.number === 3 && f.wireType === 2).map((f) => f.bytes().slice());
  if (!states.length) return null;
  const h = new History(limit);
  h.states = states;
  h.at = Math.min(states.length - 1, fields.find((f) => f.number === 2)?.uint32() ?? 0);
  return h;
}

// A kept history continues only when its current state is the level as it is now.
export function resumeHistory(session, bytes) {
  const h = decodeHistory(bytes, session.history.limit);
  if (!h) return false;
  const now = session.world.write();
  const cur = h.states[h.at];
  if (cur.length !== now.length || cur.some((b, i) => b !== now[i])) return false;
  session.history = h;
  return true;
}

// The editor's shortcut of a key event: 'undo' (Ctrl+Z), 'redo' (Ctrl+Y, Ctrl+Shift+Z), 'save'
// (Ctrl+S) or null. In a text field (a song, the script, an object's text) undo and redo are the
// field's own and leave the grid alone.
export function editorShortcut(e) {
  if (!e || !(e.ctrlKey || e.metaKey)) return null;
  const key = String(e.key ?? '').toLowerCase();
  if (key === 's') return 'save';
  if (takesText(e.target)) return null;
  if (key === 'z') return e.shiftKey ? 'redo' : 'undo';
  if (key === 'y') return 'redo';
  return null;
}

// The cells of a straight stroke from cell a to cell b, both included, each next to the one
// before (sideways, up or down, or across a corner): a drag paints every cell it crosses, however
// far the pointer went between two of its moves.
export function cellsBetween(a, b) {
  const cells = [];
  const dx = Math.abs(b.x - a.x);
  const dy = Math.abs(b.y - a.y);
  const sx = a.x < b.x ? 1 : -1;
  const sy = a.y < b.y ? 1 : -1;
  let x = a.x;
  let y = a.y;
  let err = dx - dy;
  for (;;) {
    cells.push({x, y});
    if (x === b.x && y === b.y) return cells;
    const e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

// What a mouse button does on the grid: the left one uses the tool ('tool'), the right one picks
// the object in the cell to show its settings ('pick'), never the left one's tool; others nothing.
export function gridButtonAction(button) {
  if (button === 0) return 'tool';
  if (button === 2) return 'pick';
  return null;
}

// What leaving the editor with unsaved changes does after the question "Save your changes
// first?": its yes saves and leaves ('save'), its no leaves without saving ('leave'), and the
// question put away with back or Escape (null) stays in the editor ('stay'), so that a back
// press never throws the changes away.
export function leaveChoice(answer) {
  if (answer === null || answer === undefined) return 'stay';
  return answer ? 'save' : 'leave';
}

export {KIND_NAMES, OWNED_BLOCKS, WorldObject};
