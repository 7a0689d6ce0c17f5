// The editor's world model: what it refuses, what it writes, and that a world read and not
// changed is written back byte for byte.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {Writer, readFields} from '../../../webmenu/page/js/wire.js';
import {readLevelFile, writeLevelFile} from '../../../webmenu/page/js/levelfile.js';
import {
  WorldModel, WorldError, newWorld, gridToWorld, worldToGrid, KINDS, KIND_NAMES,
} from '../../../webmenu/page/js/worldmodel.js';

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// A world message built field by field, for the refusal cases.
function message({format = 1, physics = 2, grid, robot = true, extra = () => {}} = {}) {
  const w = new Writer();
  w.putUInt(1, format);
  w.putUInt(2, physics);
  if (grid !== null) {
    w.message(6, (g) => {
      if (grid) grid(g);
      else {
        g.uint32(1, 1);
        g.uint32(2, 1);
        g.bytesField(3, new Uint8Array(1));
      }
    });
  }
  if (robot) w.message(7, (r) => r.putPoint(1, {x: 20, y: 20}));
  extra(w);
  return w.finish();
}

function refusal(bytes) {
  try {
    WorldModel.read(bytes);
  } catch (e) {
    assert.ok(e instanceof WorldError, `unexpected ${e}`);
    return e.message;
  }
  return null;
}

const object = (kind, fill = () => {}, outer = () => {}) => (w) => {
  w.message(9, (o) => {
    o.putPoint(1, {x: 60, y: 20});
    outer(o);
    o.message(kind, fill);
  });
};

test('refusals: the game\'s texts for the header, grid, objects and entities', () => {
  const size = (width, height) => (g) => {
    g.uint32(1, width);
    g.uint32(2, height);
  };
  const cases = [
    [{format: 2}, "a level format this game doesn't know"],
    [{physics: 0}, 'a level without a physics version'],
    [{physics: 3}, "a newer physics version than this game knows: update the game"],
    [{grid: null}, 'the level has no grid'],
    [{robot: false}, 'the level has no robot'],
    [{grid: size(1048577, 1)}, "the grid's size is wrong"],
    [{grid: size(4, 0)}, "the grid's size is wrong"],
    [{grid: size(1048576, 65)}, "the grid's size is wrong"],
    [{grid: (g) => { size(2, 1)(g); g.bytesField(3, new Uint8Array(3)); }},
     "the grid's blocks don't fit its size"],
    [{grid: (g) => { size(2, 1)(g); g.packed(4, [0, 513]); }}, "a paint tile this game doesn't have"],
    [{grid: (g) => { size(2, 1)(g); g.packed(4, [0]); }}, "the grid's paint doesn't fit its size"],
    [{grid: (g) => { size(2, 1)(g); g.message(8, (k) => k.uint32(2, 5)); }}, 'a keyed cell outside the grid'],
    [{grid: (g) => { size(2, 1)(g); g.message(8, (k) => k.putGridPointAlways(1, {x: 0, y: 0})); }},
     'a keyed cell without a key'],
    [{grid: (g) => { size(1, 1)(g); g.bytesField(10, new Uint8Array(1)); }, physics: 1},
     'crates in a level of the original physics'],
    [{extra: (w) => w.message(11, (e) => e.message(2, (m) => m.uint32(1, 4)))}, "a song that isn't 1, 2 or 3"],
    [{extra: (w) => w.message(11, (e) => e.message(2, () => {}))}, "a song that isn't 1, 2 or 3"],
    [{extra: object(20, (k) => k.uint32(1, 0))}, "an object's fields are wrong"],
    [{extra: object(20, (k) => k.uint32(1, 37))}, "an object's fields are wrong"],
    [{extra: object(46, (k) => k.uint32(6, 61))}, "an object's fields are wrong"],
    [{extra: object(46, (k) => { k.uint32(6, 58); k.uint32(6, 59); })}, "an object's fields are wrong"],
    [{extra: object(20)}, "an object's fields are wrong"],
    [{extra: object(22, () => {}, (o) => o.uint32(4, 0))}, 'a key outside 1-255'],
    [{extra: object(22, () => {}, (o) => o.uint32(4, 256))}, 'a key outside 1-255'],
    [{extra: (w) => w.message(9, (o) => o.int32(2, 3))}, "an object of a kind this game doesn't know"],
    [{extra: (w) => w.bytesField(9, new Uint8Array([0x0a, 0x09]))}, 'the level is damaged'],
  ];
  for (const [spec, expected] of cases) {
    assert.equal(refusal(message(spec)), expected, JSON.stringify(spec, (k, v) => typeof v === 'function' ? String(v) : v));
  }
  // The edges that are accepted.
  assert.equal(refusal(message({extra: object(20, (k) => k.uint32(1, 36))})), null);
  assert.equal(refusal(message({extra: object(22, () => {}, (o) => o.uint32(4, 255))})), null);
  assert.equal(refusal(message({grid: (g) => { size(2, 1)(g); g.packed(4, [512, 0]); }})), null);
});

test('the kinds and their fields are the ones the build made from the game\'s field tables', () => {
  assert.deepEqual(Object.keys(KIND_NAMES).map(Number), Array.from({length: 28}, (_, i) => 20 + i));
  assert.equal(KIND_NAMES[28], 'RedBoss');
  assert.equal(KIND_NAMES[45], 'AcidBurner (done)');
  assert.deepEqual(KINDS[45].fields, [], 'a finished burner carries nothing of its own');
  for (const k of Object.values(KINDS)) {
    const numbers = k.fields.filter((f) => f.number > 0).map((f) => f.number);
    assert.equal(new Set(numbers).size, numbers.length, `${k.name}: a field number used twice`);
  }
  // The red boss's message is the red guy's and two fields more.
  const carried = (kind) => KINDS[kind].fields.filter((f) => f.number > 0).map((f) => f.number).sort((a, b) => a - b);
  assert.deepEqual(carried(28), [...carried(22), 14, 15]);
});

test('a world read and left unchanged is written back byte for byte, unknown fields and all', () => {
  const bytes = message({
    extra: (w) => {
      object(30, (k) => k.putInt(1, 2), (o) => o.putGridPointAlways(7, {x: 1, y: 0}))(w);
      w.putUInt(13, 2);
      w.message(11, (e) => { e.uint32(1, 7); e.uint32(9, 1); });  // an entity of another kind
      w.message(99, (x) => x.text(1, 'from a newer editor'));
      w.message(19, (b) => { b.uint32(1, 3); b.float(2, 0.5); b.float(3, 0.5); });
    },
  });
  const world = WorldModel.read(bytes);
  assert.equal(hex(world.write()), hex(bytes));
  world.changed();
  const rewritten = world.write();
  const fieldsOf = (b) => readFields(b).map((f) => `${f.number}:${hex(f.value())}`).sort();
  assert.deepEqual(fieldsOf(rewritten), fieldsOf(bytes), 'a rewrite keeps every field, in the writer\'s order');
});

test('a new level: walls, robot and goal item, written as the game\'s writer would', () => {
  const world = newWorld(10, 6);
  const again = WorldModel.read(world.write());
  assert.equal(again.grid.width, 10);
  assert.equal(again.block(0, 0), 1);
  assert.equal(again.block(4, 3), 0);
  assert.deepEqual(again.robot.position, gridToWorld(2, 4));
  assert.deepEqual(again.goal.position, gridToWorld(7, 4));
  assert.deepEqual([...again.robot.apps], [1, 3]);
  assert.equal(again.robot.maxHearts, 3);
  assert.equal(hex(again.write()), hex(world.write()));
});

test('editing: blocks, paint, keys, objects and the script survive a write and a read', () => {
  const world = newWorld(8, 5);
  world.setBlock(3, 2, 59);
  world.setKey(3, 2, 12);
  world.setPaint(4, 2, 511);
  world.setPaint(5, 2, 0);
  world.addObject(35, 2, 1);                        // a gun target brings its block
  const pickup = world.addObject(20, 5, 3);
  pickup.setKindField(1, (w) => w.uint32(1, 3));   // kind 2: the gun
  const radio = world.addObject(40, 6, 3);
  radio.setKindField(1, (w) => w.text(1, 'Jump with <Z>!'));
  world.addObject(22, 4, 3).switchId = 9;
  world.setScript('activate(9, 1)');
  world.setSong(1, 'a song');

  const back = WorldModel.read(world.write());
  assert.equal(back.block(3, 2), 59);
  assert.equal(back.grid.keys[back.grid.index(3, 2)], 12);
  assert.equal(back.grid.paint[back.grid.index(4, 2)], 512);
  assert.equal(back.grid.paint[back.grid.index(5, 2)], 1);
  assert.equal(back.block(2, 1), 48);
  assert.deepEqual(back.objects.map((o) => o.kind), [35, 20, 40, 22]);
  assert.deepEqual(back.objects[0].cell, {x: 2, y: 1});
  assert.equal(back.objects[1].kindUInt(1), 3);
  assert.equal(back.objects[2].kindText(1), 'Jump with <Z>!');
  assert.equal(back.objects[3].switchId, 9);
  assert.deepEqual(worldToGrid(back.objects[3].position), {x: 4, y: 3});
  assert.equal(back.script(), 'activate(9, 1)');
  assert.deepEqual(back.songs, ['', 'a song', '']);
});

test('the robot keeps what the editor does not edit, and -1 velcro side stays 10 bytes', () => {
  const bytes = message({
    robot: false,
    extra: (w) => w.message(7, (r) => {
      r.putPoint(1, {x: 60, y: 20});
      r.putFloat(5, -1);
      r.putInt(17, -1);
    }),
  });
  const world = WorldModel.read(bytes);
  world.robot.apps.add(2);
  world.robot.changed();
  world.changed();
  const robot = readFields(readFields(world.write()).find((f) => f.number === 7).value());
  const velcro = robot.find((f) => f.number === 17);
  assert.equal(velcro.raw().length, 12, 'a two-byte key and a 10-byte varint');
  assert.equal(velcro.int32(), -1);
  assert.equal(robot.find((f) => f.number === 5).float(), -1);
});

test('resizing keeps the cells and drops the objects left outside', () => {
  const world = newWorld(10, 6);
  world.addObject(22, 8, 4);
  world.addObject(22, 2, 2);
  world.resize(6, 6);
  const back = WorldModel.read(world.write());
  assert.equal(back.grid.width, 6);
  assert.equal(back.block(0, 3), 1);
  assert.equal(back.objects.length, 1);
});

// Level files written by the game itself (a folder named by BRINDLEMARK_LEVEL_FIXTURES) open
// and save in the editor unchanged, and a rewrite from the model keeps every field.
test('level files written by the game open and save unchanged', async (t) => {
  const folder = process.env.BRINDLEMARK_LEVEL_FIXTURES;
  if (!folder) {
    t.skip('BRINDLEMARK_LEVEL_FIXTURES is not set');
    return;
  }
  const files = fs.readdirSync(folder).filter((n) => n.endsWith('.zibble'));
  assert.ok(files.length > 0, `no .zibble files in ${folder}`);
  for (const name of files) {
    const file = new Uint8Array(fs.readFileSync(path.join(folder, name)));
    const parts = await readLevelFile(file);
    const world = WorldModel.read(parts.world);
    assert.equal(hex(world.write()), hex(parts.world), name);
    world.changed();
    for (const o of world.objects) o.changed();
    world.robot.changed();
    assert.equal(hex(world.write()), hex(parts.world), `${name}: rewritten from the model`);
    const saved = await writeLevelFile({...parts, world: world.write()});
    assert.deepEqual(await readLevelFile(saved), parts, name);
  }
});
