// The editor's working state: tools change one cell, a stroke is one undo step, undo gives the
// world back byte for byte, and the kept history continues only on the level it was made with.
import test from 'node:test';
import assert from 'node:assert/strict';
import {newWorld, WorldModel, worldToGrid} from '../../../webmenu/page/js/worldmodel.js';
import {
  EditorSession, encodeHistory, decodeHistory, resumeHistory, objectSettings, setObjectSetting, blockName, KEPT_STATES,
  editorShortcut, gridButtonAction, cellsBetween, leaveChoice,
} from '../../../webmenu/page/js/editor.js';
import {readLevelFile, writeLevelFile, emptyLevelParts} from '../../../webmenu/page/js/levelfile.js';
import {styleOf} from '../../../webmenu/page/js/terrain.js';

const hex = (b) => Buffer.from(b).toString('hex');

test('each tool changes its cell; the same paint twice changes nothing', () => {
  const s = new EditorSession(newWorld(12, 8));
  assert.equal(s.apply({kind: 'block', code: 3}, 4, 4), true);
  assert.equal(s.apply({kind: 'block', code: 3}, 4, 4), false);
  assert.equal(s.world.block(4, 4), 3);
  assert.equal(s.apply({kind: 'terrain', style: 4}, 5, 4), true);
  assert.equal(styleOf(s.world.grid.paint[s.world.grid.index(5, 4)]), 4);
  assert.equal(s.apply({kind: 'key', key: 7}, 6, 4), true);
  assert.equal(s.world.grid.keys[s.world.grid.index(6, 4)], 7);
  s.apply({kind: 'robot'}, 2, 2);
  assert.deepEqual(s.robotCell(), {x: 2, y: 2});
  s.apply({kind: 'goal'}, 9, 2);
  assert.deepEqual(s.goalCell(), {x: 9, y: 2});
  assert.equal(s.apply({kind: 'object', objectKind: 38}, 3, 3), true);
  assert.equal(s.apply({kind: 'object', objectKind: 38}, 3, 3), false, 'one coin per cell');
  assert.equal(s.apply({kind: 'block', code: 1}, 99, 99), false, 'outside the grid');
  for (const [c, r] of [[4, 4], [5, 4], [6, 4], [3, 3]]) s.apply({kind: 'erase'}, c, r);
  assert.equal(s.world.block(4, 4), 0);
  assert.equal(s.world.grid.paint[s.world.grid.index(5, 4)], 0);
  assert.equal(s.world.grid.keys[s.world.grid.index(6, 4)], 0);
  assert.equal(s.world.objectsAt(3, 3).length, 0);
});

test('a stroke is one undo step and undo restores the exact bytes', () => {
  const s = new EditorSession(newWorld(12, 8));
  const start = hex(s.world.write());
  for (let c = 2; c < 8; c++) s.apply({kind: 'block', code: 1}, c, 4);
  assert.equal(s.commit(), true);
  const painted = hex(s.world.write());
  assert.equal(s.commit(), false, 'nothing new to record');
  assert.equal(s.undo(), true);
  assert.equal(hex(s.world.write()), start);
  assert.equal(s.undo(), false);
  assert.equal(s.redo(), true);
  assert.equal(hex(s.world.write()), painted);
  assert.equal(s.redo(), false);
});

test('the kept history round-trips and continues only on the same level', () => {
  const s = new EditorSession(newWorld(10, 6));
  for (let i = 0; i < KEPT_STATES + 5; i++) {
    s.apply({kind: 'block', code: 1 + (i % 5)}, 1 + (i % 8), 2);
    s.apply({kind: 'block', code: 3}, 1 + ((i + 3) % 8), 3);
    s.commit();
  }
  s.undo();
  const kept = encodeHistory(s.history);
  const h = decodeHistory(kept);
  assert.equal(h.states.length, KEPT_STATES, 'only the newest states are kept');
  assert.equal(hex(h.states[h.at]), hex(s.world.write()));
  assert.equal(h.canRedo(), true);

  const same = new EditorSession(WorldModel.read(s.world.write()));
  assert.equal(resumeHistory(same, kept), true);
  assert.equal(same.undo(), true);
  const other = new EditorSession(newWorld(10, 6));
  assert.equal(resumeHistory(other, kept), false, 'another level keeps its own fresh history');
  for (const junk of [new Uint8Array(0), new Uint8Array([8, 2]), new Uint8Array([0xff, 0xff])]) assert.equal(decodeHistory(junk), null);
});

test('object settings change the object and survive a save and a read', async () => {
  const s = new EditorSession(newWorld(10, 6));
  const pickup = s.world.addObject(20, 3, 3);
  const radio = s.world.addObject(40, 4, 3);
  const guy = s.world.addObject(22, 5, 3);
  setObjectSetting(pickup, 'pickup', 12);
  setObjectSetting(pickup, 'switchId', 400);
  setObjectSetting(pickup, 'hitPoints', '5');
  setObjectSetting(radio, 'radio', 'Jump <b>now</b> & "fast"');
  setObjectSetting(radio, 'paused', true);
  setObjectSetting(guy, 'facing', true);
  s.world.changed();
  const parts = {...emptyLevelParts(), name: 'x', world: s.world.write()};
  const back = WorldModel.read((await readLevelFile(await writeLevelFile(parts))).world);
  const [p, r, g] = back.objects;
  const setting = (o, id) => objectSettings(o).find((x) => x.id === id).value;
  assert.equal(setting(p, 'pickup'), 12);
  assert.equal(setting(p, 'switchId'), 255, 'a key is clamped to 255');
  assert.equal(setting(p, 'hitPoints'), 5);
  assert.equal(setting(r, 'radio'), 'Jump <b>now</b> & "fast"');
  assert.equal(setting(r, 'paused'), true);
  assert.equal(setting(g, 'facing'), true);
  setObjectSetting(p, 'hitPoints', '');
  assert.equal(p.hitPoints, null, 'blank hit points: the kind\'s own');
});

test('every block code 0-127 has a name to show', () => {
  for (let code = 0; code < 128; code++) assert.ok(blockName(code).length > 0);
  assert.equal(blockName(1), 'solid');
  assert.equal(blockName(100), 'block 100');
});

test('a level made in the editor saves and reads back with robot, goal and objects', async () => {
  const s = new EditorSession(newWorld(16, 9));
  s.apply({kind: 'robot'}, 3, 6);
  s.apply({kind: 'goal'}, 12, 6);
  s.apply({kind: 'object', objectKind: 38}, 7, 6);
  s.commit();
  const file = await writeLevelFile({...emptyLevelParts(), name: 'Made here', world: s.world.write()});
  const parts = await readLevelFile(file);
  assert.equal(parts.name, 'Made here');
  const w = WorldModel.read(parts.world);
  assert.deepEqual(worldToGrid(w.robot.position), {x: 3, y: 6});
  assert.deepEqual(worldToGrid(w.goal.position), {x: 12, y: 6});
  assert.deepEqual(w.objects.map((o) => [o.kind, o.gridCell().x]), [[38, 7]]);
  assert.equal(hex(w.write()), hex(s.world.write()));
});

test('Ctrl+Z and Ctrl+Y undo and redo the grid, but in a text field they are the field\'s own', () => {
  const grid = {tagName: 'DIV'};
  const song = {tagName: 'TEXTAREA'};
  const name = {tagName: 'INPUT', type: 'text'};
  const number = {tagName: 'INPUT', type: 'number'};
  const check = {tagName: 'INPUT', type: 'checkbox'};
  const cases = [
    [{key: 'z', ctrlKey: true, target: grid}, 'undo'],
    [{key: 'Z', ctrlKey: true, shiftKey: true, target: grid}, 'redo'],
    [{key: 'y', ctrlKey: true, target: grid}, 'redo'],
    [{key: 'Y', ctrlKey: true, target: grid}, 'redo'],
    [{key: 'z', metaKey: true, target: check}, 'undo'],
    [{key: 's', ctrlKey: true, target: grid}, 'save'],
    [{key: 'z', ctrlKey: true, target: song}, null],
    [{key: 'y', ctrlKey: true, target: song}, null],
    [{key: 'Z', ctrlKey: true, shiftKey: true, target: name}, null],
    [{key: 'z', ctrlKey: true, target: number}, null],
    [{key: 's', ctrlKey: true, target: song}, 'save'],
    [{key: 'z', target: grid}, null],
    [{key: 'x', ctrlKey: true, target: grid}, null],
    // A read-only or disabled field takes no typing: the shortcut is the editor's.
    [{key: 'z', ctrlKey: true, target: {tagName: 'TEXTAREA', readOnly: true}}, 'undo'],
  ];
  for (const [e, want] of cases) assert.equal(editorShortcut(e), want, JSON.stringify(e));
});

test('the right mouse button picks an object on the grid and never uses the left one\'s tool', () => {
  assert.equal(gridButtonAction(0), 'tool');
  assert.equal(gridButtonAction(2), 'pick');
  assert.equal(gridButtonAction(1), null);
  assert.equal(gridButtonAction(3), null);
});

test('the question on leaving with changes: yes saves, no leaves, back stays in the editor', () => {
  assert.equal(leaveChoice(true), 'save');
  assert.equal(leaveChoice(false), 'leave');
  assert.equal(leaveChoice(null), 'stay');
});

test('a stroke covers every cell between two moves of the pointer, each next to the one before', () => {
  const key = (cells) => cells.map((c) => `${c.x},${c.y}`).join(' ');
  assert.equal(key(cellsBetween({x: 2, y: 3}, {x: 6, y: 3})), '2,3 3,3 4,3 5,3 6,3');
  assert.equal(key(cellsBetween({x: 6, y: 3}, {x: 2, y: 3})), '6,3 5,3 4,3 3,3 2,3');
  assert.equal(key(cellsBetween({x: 1, y: 1}, {x: 1, y: 4})), '1,1 1,2 1,3 1,4');
  assert.equal(key(cellsBetween({x: 0, y: 0}, {x: 3, y: 3})), '0,0 1,1 2,2 3,3');
  assert.equal(key(cellsBetween({x: 4, y: 4}, {x: 4, y: 4})), '4,4');
  const long = cellsBetween({x: 0, y: 0}, {x: 9, y: -4});
  assert.deepEqual(long[0], {x: 0, y: 0});
  assert.deepEqual(long.at(-1), {x: 9, y: -4});
  for (let i = 1; i < long.length; i++) {
    assert.ok(Math.abs(long[i].x - long[i - 1].x) <= 1 && Math.abs(long[i].y - long[i - 1].y) <= 1, 'no gap');
  }
});
