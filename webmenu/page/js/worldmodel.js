// The level editor's model of a world message: the grid layers, the robot, the goal item, the
// objects, the songs and the level's scripts, decoded from the message the game writes and
// encoded back in the game's field order and omission rules.
//
// A world that the editor has not changed is written back as the very bytes it was read from,
// so a level saved by the game opens and saves in the editor unchanged. Parts the editor does
// not edit (the running state of a save: belts, queues, music state, the robot's motion) are
// kept as their original field bytes and written back as they are.

import {Writer, WireError, readFields, concatBytes} from './wire.js';
import OBJECT_KINDS from './object_kinds.js';

export const CELL_SIZE = 40;
export const GRID_ORIGIN = 20;
export const MAX_GRID_SIDE = 1048576;
export const MAX_GRID_CELLS = 1048576;  // the game refuses larger grids

// Kind numbers of object messages (20-47), the object each stands for and its saved fields, as
// the game's field tables give them (js/object_kinds.js, made by the build).
export const KINDS = Object.fromEntries(OBJECT_KINDS.kinds.map((k) => [k.kind, k]));
export const KIND_NAMES = Object.fromEntries(OBJECT_KINDS.kinds.map((k) => [k.kind, k.name]));

// Objects that own the block of their cell: their kind and the block codes they stand on.
export const OWNED_BLOCKS = {30: [38, 43], 31: [39], 35: [48], 42: [73]};

export class WorldError extends Error {
  constructor(message) {
    super(message);
    this.name = 'WorldError';
  }
}

export function gridToWorld(col, row) {
  return {x: GRID_ORIGIN + col * CELL_SIZE, y: GRID_ORIGIN + row * CELL_SIZE};
}

export function worldToGrid(point) {
  return {x: Math.floor(point.x / CELL_SIZE), y: Math.floor(point.y / CELL_SIZE)};
}

function last(fields, number) {
  let found = null;
  for (const f of fields) if (f.number === number) found = f;
  return found;
}

function checkAllows(check, value) {
  return check.codes ? check.codes.includes(value) : value >= check.low && value <= check.high;
}

function copy(bytes) {
  return bytes.slice();
}

// ---------------------------------------------------------------------------------------------
// Objects

export class WorldObject {
  constructor(kind) {
    this.kind = kind;
    this.position = {x: 0, y: 0};
    this.hitPoints = null;  // null: the game's own starting value for the kind
    this.energy = 0;
    this.switchId = 0;
    this.paused = false;
    this.offWindow = 0;
    this.cell = null;       // {x, y} when the message names the object's cell
    this.rect = null;       // collision rectangle {x, y, width, height}, null for the default
    this.body = new Uint8Array(0);  // the kind message
    this.raw = null;        // the message as read, while unchanged
  }

  static read(bytes) {
    const fields = readFields(bytes);
    let kindField = null;
    for (const f of fields) if (f.number >= 20 && f.number <= 47) kindField = f;
    if (!kindField) throw new WorldError("an object of a kind this game doesn't know");
    const o = new WorldObject(kindField.number);
    for (const f of fields) {
      switch (f.number) {
        case 1: o.position = f.point(); break;
        case 2: o.hitPoints = f.int32(); break;
        case 3: o.energy = (f.int32() << 24) >> 24; break;
        case 4: {
          const v = f.uint32();
          if (v === 0 || v > 255) throw new WorldError('a key outside 1-255');
          o.switchId = v;
          break;
        }
        case 5: o.paused = f.bool(); break;
        case 6: o.offWindow = f.int32(); break;
        case 7: o.cell = f.gridPoint(); break;
        case 8: {
          const r = {x: 0, y: 0, width: 0, height: 0};
          for (const g of f.fields()) {
            if (g.number === 1) r.x = g.float();
            else if (g.number === 2) r.y = g.float();
            else if (g.number === 3) r.width = g.float();
            else if (g.number === 4) r.height = g.float();
          }
          o.rect = r;
          break;
        }
        default: break;
      }
    }
    // Every occurrence of the kind field is read into the same object, so they are joined.
    o.body = concatBytes(fields.filter((f) => f.number === o.kind).map((f) => f.value()));
    o.checkBody();
    o.raw = copy(bytes);
    return o;
  }

  // The checks of the kind message, as the game's reader makes them: every occurrence of a
  // checked field must be a value its check allows, and a required field must be there.
  checkBody() {
    const fields = this.kindFields();
    for (const f of KINDS[this.kind]?.fields ?? []) {
      if (!f.check && !f.required) continue;
      const given = fields.filter((g) => g.number === f.number);
      if (f.required && given.length === 0) throw new WorldError("an object's fields are wrong");
      if (f.check && given.some((g) => !checkAllows(f.check, g.uint32()))) {
        throw new WorldError("an object's fields are wrong");
      }
    }
  }

  kindFields() {
    return readFields(this.body);
  }

  kindUInt(number) {
    const f = last(this.kindFields(), number);
    return f ? f.uint32() : null;
  }

  kindText(number) {
    const f = last(this.kindFields(), number);
    return f ? f.text() : '';
  }

  // Replaces kind field `number` with `write(writer)`'s output (nothing written removes it);
  // the body keeps its fields in number order.
  setKindField(number, write) {
    const w = new Writer();
    write(w);
    const replacement = w.finish();
    const parts = [];
    let placed = false;
    for (const f of this.kindFields()) {
      if (f.number === number) continue;
      if (!placed && f.number > number) {
        parts.push(replacement);
        placed = true;
      }
      parts.push(f.raw());
    }
    if (!placed) parts.push(replacement);
    this.body = concatBytes(parts);
    this.raw = null;
  }

  changed() {
    this.raw = null;
  }

  // The object's cell: the one its message names, else the cell of its position.
  gridCell() {
    return this.cell ? {...this.cell} : worldToGrid(this.position);
  }

  write() {
    if (this.raw) return this.raw;
    const w = new Writer();
    w.putPoint(1, this.position);
    if (this.hitPoints !== null) w.int32(2, this.hitPoints);
    w.putInt(3, this.energy);
    w.putUInt(4, this.switchId);
    w.putBool(5, this.paused);
    w.putInt(6, this.offWindow);
    if (this.kind in OWNED_BLOCKS) w.putGridPointAlways(7, this.gridCell());
    else if (this.cell) w.putGridPoint(7, this.cell);
    if (this.rect) {
      w.putMessage(8, (r) => {
        r.putFloat(1, this.rect.x);
        r.putFloat(2, this.rect.y);
        r.putFloat(3, this.rect.width);
        r.putFloat(4, this.rect.height);
      });
    }
    w.bytesField(this.kind, this.body);
    return w.finish();
  }
}

// ---------------------------------------------------------------------------------------------
// The robot

// App numbers of the robot's inventory and what they stand for.
export const APPS = {
  1: 'jump', 2: 'double jump', 3: 'gun', 4: 'rocket', 5: 'rocket up', 6: 'fast fire',
  7: 'helmet', 8: 'explozor', 9: 'haxxor', 10: 'velcro', 11: 'tracks',
};

export class RobotModel {
  constructor() {
    this.position = {x: 0, y: 0};
    this.hitPoints = 0;
    this.apps = new Set();
    this.lazorPower = 0;
    this.keycards = {red: false, green: false, blue: false};
    this.goldKeys = 0;
    this.crystals = 0;
    this.coins = 0;
    this.maxHearts = 0;
    this.inventoryExtra = [];  // inventory fields this model does not edit, as read
    this.motion = [];         // fields 4 and up (the robot's motion and timers), as read
    this.raw = null;
  }

  static read(bytes) {
    const r = new RobotModel();
    for (const f of readFields(bytes)) {
      if (f.number === 1) r.position = f.point();
      else if (f.number === 2) r.hitPoints = f.int32();
      else if (f.number === 3) r.readInventory(f.fields());
      else r.motion.push(copy(f.raw()));
    }
    r.raw = copy(bytes);
    return r;
  }

  readInventory(fields) {
    for (const f of fields) {
      switch (f.number) {
        case 1:
          for (const n of f.uints()) if (n >= 1 && n <= 11) this.apps.add(n);
          break;
        case 2: this.lazorPower = f.uint32(); break;
        case 3: this.keycards.red = f.bool(); break;
        case 4: this.keycards.green = f.bool(); break;
        case 5: this.keycards.blue = f.bool(); break;
        case 6: this.goldKeys = f.uint32(); break;
        case 7: this.crystals = f.uint32(); break;
        case 8: this.coins = f.uint32(); break;
        case 9: this.maxHearts = f.int32(); break;
        default: this.inventoryExtra.push(copy(f.raw())); break;
      }
    }
  }

  changed() {
    this.raw = null;
  }

  write() {
    if (this.raw) return this.raw;
    const w = new Writer();
    w.putPoint(1, this.position);
    w.putInt(2, this.hitPoints);
    w.putMessage(3, (inv) => {
      const apps = [...this.apps].filter((n) => n >= 1 && n <= 11).sort((a, b) => a - b);
      if (apps.length) inv.packed(1, apps);
      inv.putUInt(2, this.lazorPower);
      inv.putBool(3, this.keycards.red);
      inv.putBool(4, this.keycards.green);
      inv.putBool(5, this.keycards.blue);
      inv.putUInt(6, this.goldKeys);
      inv.putUInt(7, this.crystals);
      inv.putUInt(8, this.coins);
      inv.putInt(9, this.maxHearts);
      for (const extra of this.inventoryExtra) inv.raw(extra);
    });
    for (const m of this.motion) w.raw(m);
    return w.finish();
  }
}

// ---------------------------------------------------------------------------------------------
// The grid

export class GridModel {
  constructor(width, height) {
    if (!(width >= 1 && width <= MAX_GRID_SIDE && height >= 1 && height <= MAX_GRID_SIDE) ||
        width * height > MAX_GRID_CELLS) {
      throw new WorldError("the grid's size is wrong");
    }
    this.width = width;
    this.height = height;
    const n = width * height;
    this.blocks = new Uint8Array(n);
    this.paint = new Uint32Array(n);   // 0 unpainted, else paint index + 1 (1-512)
    this.map = new Uint8Array(n);
    this.markers = new Uint8Array(n);
    this.tubes = null;                 // present only in worlds with tube bytes
    this.crates = null;                // a crate layer from another writer
    this.keys = new Uint8Array(n);     // switch id of each cell, 0 for none
    this.cracks = [];                  // raw field bytes, as read
    this.extra = [];                   // grid fields this model does not know, as read
  }

  index(col, row) {
    return col + row * this.width;
  }

  inside(col, row) {
    return col >= 0 && row >= 0 && col < this.width && row < this.height;
  }

  static read(bytes) {
    const fields = readFields(bytes);
    const width = last(fields, 1)?.uint32() ?? 0;
    const height = last(fields, 2)?.uint32() ?? 0;
    const keyed = [];
    for (const f of fields) {
      if (f.number !== 8) continue;
      const k = {cell: {x: -1, y: -1}, key: 0};
      for (const g of f.fields()) {
        if (g.number === 1) k.cell = g.gridPoint();
        else if (g.number === 2) {
          const v = g.uint32();
          if (v === 0 || v > 255) throw new WorldError('a key outside 1-255');
          k.key = v;
        }
      }
      if (k.key === 0) throw new WorldError('a keyed cell without a key');
      keyed.push(k);
    }
    const g = new GridModel(width, height);
    const n = width * height;
    const layer = (number, what) => {
      const f = last(fields, number);
      if (!f) return null;
      const data = f.bytes();
      if (data.length !== n) throw new WorldError(`the grid's ${what} fit its size`);
      return data;
    };
    const blocks = layer(3, "blocks don't");
    if (blocks) for (let i = 0; i < n; i++) g.blocks[i] = blocks[i] & 0x7f;
    const paintField = last(fields, 4);
    if (paintField) {
      const values = paintField.uints();
      if (values.length !== n) throw new WorldError("the grid's paint doesn't fit its size");
      for (let i = 0; i < n; i++) {
        if (values[i] > 512) throw new WorldError("a paint tile this game doesn't have");
        g.paint[i] = values[i];
      }
    }
    const map = layer(5, "map doesn't");
    if (map) g.map.set(map);
    const tubes = layer(6, "tubes don't");
    if (tubes) g.tubes = copy(tubes);
    const markers = layer(9, "map of objects doesn't");
    if (markers) g.markers.set(markers);
    const crates = layer(10, "crates don't");
    if (crates) g.crates = copy(crates);
    for (const k of keyed) {
      if (!g.inside(k.cell.x, k.cell.y)) throw new WorldError('a keyed cell outside the grid');
      g.keys[g.index(k.cell.x, k.cell.y)] = k.key;
    }
    for (const f of fields) {
      if (f.number === 7) g.cracks.push(copy(f.raw()));
      else if (f.number > 10) g.extra.push(copy(f.raw()));
    }
    return g;
  }

  write() {
    const w = new Writer();
    w.uint32(1, this.width);
    w.uint32(2, this.height);
    // The blocks are always written: the game refuses a grid without them.
    w.bytesField(3, this.blocks);
    if (this.paint.some((p) => p !== 0)) w.packed(4, this.paint);
    if (this.map.some((b) => b !== 0)) w.bytesField(5, this.map);
    if (this.markers.some((b) => b !== 0)) w.bytesField(9, this.markers);
    if (this.tubes && this.tubes.some((b) => b !== 0)) w.bytesField(6, this.tubes);
    for (const c of this.cracks) w.raw(c);
    for (let i = 0; i < this.keys.length; i++) {
      if (this.keys[i] === 0) continue;
      w.message(8, (k) => {
        k.putGridPointAlways(1, {x: i % this.width, y: Math.floor(i / this.width)});
        k.uint32(2, this.keys[i]);
      });
    }
    if (this.crates && this.crates.some((b) => b !== 0)) w.bytesField(10, this.crates);
    for (const e of this.extra) w.raw(e);
    return w.finish();
  }

  // A copy of the grid at a new size, the old cells kept at the same column and row.
  resized(width, height) {
    const g = new GridModel(width, height);
    const layers = ['blocks', 'paint', 'map', 'markers', 'keys'];
    for (let row = 0; row < Math.min(height, this.height); row++) {
      for (let col = 0; col < Math.min(width, this.width); col++) {
        for (const name of layers) g[name][g.index(col, row)] = this[name][this.index(col, row)];
      }
    }
    return g;
  }
}

// ---------------------------------------------------------------------------------------------
// Entities: a level script, a music change on a key, or a kind this editor does not know.

export class Entity {
  constructor() {
    this.key = 0;
    this.song = null;    // music entity: 1-3
    this.source = null;  // script entity: the script's text
    this.raw = null;     // an entity of an unknown kind, or one read and unchanged
  }

  static read(bytes) {
    const e = new Entity();
    let script = null;
    let music = null;
    for (const f of readFields(bytes)) {
      if (f.number === 1) {
        const v = f.uint32();
        if (v > 255) throw new WorldError('a key outside 1-255');
        e.key = v;
      } else if (f.number === 2) {
        music = 0;
        for (const g of f.fields()) if (g.number === 1) music = g.uint32();
      } else if (f.number === 3) {
        script = script ?? '';
        for (const g of f.fields()) if (g.number === 1) script = g.text();
      }
    }
    if (script !== null) e.source = script;
    else if (music !== null) {
      if (music < 1 || music > 3) throw new WorldError("a song that isn't 1, 2 or 3");
      e.song = music;
    }
    e.raw = copy(bytes);
    return e;
  }

  changed() {
    this.raw = null;
  }

  write() {
    if (this.raw) return this.raw;
    const w = new Writer();
    w.putUInt(1, this.key);
    if (this.source !== null) {
      w.message(3, (s) => {
        if (this.source) s.text(1, this.source);
      });
    } else if (this.song !== null) {
      w.message(2, (s) => s.putUInt(1, this.song));
    }
    return w.finish();
  }
}

// ---------------------------------------------------------------------------------------------
// The world

// Top-level fields the model decodes; every other field is kept as read.
const DECODED = new Set([1, 2, 3, 6, 7, 8, 9, 11, 12]);
// Fields the game writes after the entities, and their place in its order.
const AFTER_ENTITIES = new Set([19, 32]);

export class WorldModel {
  constructor(width = 20, height = 12, physics = 2) {
    this.format = 1;
    this.physics = physics;
    this.seed = 0;
    this.grid = new GridModel(width, height);
    this.robot = new RobotModel();
    this.goal = null;          // {position, raw} or null
    this.objects = [];
    this.songs = ['', '', ''];
    this.entities = [];
    this.rest = [];            // other top-level fields {number, raw}, in the order read
    this.original = null;      // the bytes read, while the world is unchanged
  }

  static read(bytes) {
    let fields;
    try {
      fields = readFields(bytes);
      return WorldModel.fromFields(bytes, fields);
    } catch (e) {
      if (e instanceof WireError) throw new WorldError('the level is damaged');
      throw e;
    }
  }

  static fromFields(bytes, fields) {
    const format = last(fields, 1)?.uint32() ?? 0;
    const physics = last(fields, 2)?.uint32() ?? 0;
    const entities = fields.filter((f) => f.number === 11).map((f) => Entity.read(f.value()));
    if (format !== 1) throw new WorldError("a level format this game doesn't know");
    if (physics === 0) throw new WorldError('a level without a physics version');
    if (physics >= 3) {
      throw new WorldError("a newer physics version than this game knows: update the game");
    }
    const gridField = last(fields, 6);
    if (!gridField) throw new WorldError('the level has no grid');
    const robotField = last(fields, 7);
    if (!robotField) throw new WorldError('the level has no robot');
    const w = Object.create(WorldModel.prototype);
    w.format = 1;
    w.physics = physics;
    w.seed = last(fields, 3)?.uint32() ?? 0;
    w.grid = GridModel.read(gridField.value());
    if (w.grid.crates && physics <= 1) {
      throw new WorldError('crates in a level of the original physics');
    }
    w.robot = RobotModel.read(robotField.value());
    const goalField = last(fields, 8);
    w.goal = goalField ? {position: goalField.point(), raw: copy(goalField.value())} : null;
    if (w.goal) {
      for (const f of goalField.fields()) if (f.number === 1) w.goal.position = f.point();
    }
    w.objects = fields.filter((f) => f.number === 9).map((f) => WorldObject.read(f.value()));
    const songs = fields.filter((f) => f.number === 12).map((f) => f.text());
    w.songs = [songs[0] ?? '', songs[1] ?? '', songs[2] ?? ''];
    w.entities = entities;
    w.rest = fields.filter((f) => !DECODED.has(f.number))
                 .map((f) => ({number: f.number, raw: copy(f.raw())}));
    w.original = copy(bytes);
    return w;
  }

  // Every edit calls this: the world is then written from the model.
  changed() {
    this.original = null;
  }

  write() {
    if (this.original) return this.original;
    const w = new Writer();
    w.uint32(1, this.format);
    w.uint32(2, this.physics);
    if (this.seed >>> 0 !== 0) {
      w.key(3, 5);
      w.fixed32(this.seed);
    }
    w.bytesField(6, this.grid.write());
    w.bytesField(7, this.robot.write());
    if (this.goal) {
      const body = this.goal.raw ?? this.goalBody();
      w.bytesField(8, body);
    }
    for (const o of this.objects) w.bytesField(9, o.write());
    const rest = (filter) => {
      for (const r of this.rest) if (filter(r.number)) w.raw(r.raw);
    };
    rest((n) => n === 10);
    if (this.songs.some((s) => s !== '')) for (const s of this.songs) w.text(12, s);
    rest((n) => !AFTER_ENTITIES.has(n) && n !== 10);
    for (const e of this.entities) {
      const body = e.write();
      if (body.length) w.bytesField(11, body);
    }
    rest((n) => AFTER_ENTITIES.has(n));
    return w.finish();
  }

  goalBody() {
    const w = new Writer();
    w.putPoint(1, this.goal.position);
    return w.finish();
  }

  // --- editing -------------------------------------------------------------------------------

  cellOf(col, row) {
    if (!this.grid.inside(col, row)) throw new RangeError(`cell (${col}, ${row}) is outside the grid`);
    return this.grid.index(col, row);
  }

  setBlock(col, row, code) {
    this.grid.blocks[this.cellOf(col, row)] = code & 0x7f;
    this.changed();
  }

  block(col, row) {
    return this.grid.blocks[this.cellOf(col, row)];
  }

  // paint: 0 to clear, else the paint index (style - 1) * 47 + shape, 0-511.
  setPaint(col, row, paintIndex) {
    const i = this.cellOf(col, row);
    this.grid.paint[i] = paintIndex === null || paintIndex === undefined ? 0 : paintIndex + 1;
    this.changed();
  }

  setKey(col, row, key) {
    this.grid.keys[this.cellOf(col, row)] = key & 0xff;
    this.changed();
  }

  resize(width, height) {
    this.grid = this.grid.resized(width, height);
    this.objects = this.objects.filter((o) => {
      const c = o.gridCell();
      return this.grid.inside(c.x, c.y);
    });
    this.changed();
  }

  placeRobot(col, row) {
    this.cellOf(col, row);
    this.robot.position = gridToWorld(col, row);
    this.robot.changed();
    this.changed();
  }

  placeGoal(col, row) {
    this.cellOf(col, row);
    this.goal = {position: gridToWorld(col, row), raw: null};
    this.changed();
  }

  objectsAt(col, row) {
    return this.objects.filter((o) => {
      const c = o.gridCell();
      return c.x === col && c.y === row;
    });
  }

  // Adds an object of `kind` in a cell; an object that owns its block also gets that block.
  addObject(kind, col, row) {
    if (!(kind in KIND_NAMES)) throw new RangeError(`no object kind ${kind}`);
    const o = new WorldObject(kind);
    o.position = gridToWorld(col, row);
    this.cellOf(col, row);
    if (kind in OWNED_BLOCKS) {
      o.cell = {x: col, y: row};
      if (!OWNED_BLOCKS[kind].includes(this.block(col, row))) {
        this.grid.blocks[this.grid.index(col, row)] = OWNED_BLOCKS[kind][0];
      }
    }
    if (kind === 20) o.setKindField(1, (w) => w.uint32(1, 1));  // a pickup of kind 0
    this.objects.push(o);
    this.changed();
    return o;
  }

  removeObject(object) {
    const i = this.objects.indexOf(object);
    if (i < 0) return false;
    this.objects.splice(i, 1);
    this.changed();
    return true;
  }

  setSong(slot, text) {
    this.songs[slot] = text;
    this.changed();
  }

  // The level's script: the first script entity, made when there is none.
  script() {
    return this.entities.find((e) => e.source !== null)?.source ?? '';
  }

  setScript(source) {
    let e = this.entities.find((x) => x.source !== null);
    if (!e) {
      e = new Entity();
      this.entities.push(e);
    }
    e.source = source;
    e.changed();
    this.changed();
  }
}

// A new level: an empty room of walls with the robot and the goal item inside.
export function newWorld(width = 20, height = 12, wallCode = 1) {
  const w = new WorldModel(width, height, 2);
  for (let col = 0; col < width; col++) {
    w.setBlock(col, 0, wallCode);
    w.setBlock(col, height - 1, wallCode);
  }
  for (let row = 0; row < height; row++) {
    w.setBlock(0, row, wallCode);
    w.setBlock(width - 1, row, wallCode);
  }
  w.placeRobot(2, height - 2);
  w.placeGoal(width - 3, height - 2);
  w.robot.hitPoints = 3;
  w.robot.maxHearts = 3;
  w.robot.apps = new Set([1, 3]);
  w.robot.changed();
  return w;
}
