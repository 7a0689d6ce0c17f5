// Moving the focus with directions: rows and columns are followed, nothing lies beyond the edge.
import test from 'node:test';
import assert from 'node:assert/strict';
import {pickNext, keyAction, takesText, spaceAction, dropdownPlace, fitText} from '../../../webmenu/page/js/nav.js';

const box = (left, top, width = 100, height = 40) => ({left, top, width, height});
// A 3 x 2 grid of cards and a wide button under it.
const grid = [box(0, 0), box(120, 0), box(240, 0), box(0, 60), box(120, 60), box(240, 60), box(0, 120, 340)];

test('directions follow the rows and columns of a grid', () => {
  const cases = [
    [0, 'right', 1], [1, 'right', 2], [2, 'right', -1], [4, 'up', 1], [4, 'left', 3],
    [1, 'down', 4], [3, 'down', 6], [6, 'up', 4], [0, 'left', -1], [0, 'up', -1],
  ];
  for (const [from, dir, want] of cases) assert.equal(pickNext(grid, from, dir), want, `${from} ${dir}`);
});

// The editor at 736 x 414: the tool buttons of the left panel in uneven rows, the large grid
// beside them, the buttons along the top and the right panel. A direction goes to what lies that
// way beside the focused control, however large it is, before what is a little that way and far
// across: the grid is reached from the tools with one press, and the tools with one from the top.
test('a large control beside the focused one is reached before small ones far across', () => {
  const rects = {
    save: box(140, 8, 70, 22), undo: box(218, 8, 72, 22), test: box(376, 8, 66, 22),
    robot: box(22, 78, 66, 20), goal: box(95, 78, 58, 20), select: box(22, 104, 66, 20), erase: box(97, 103, 66, 20),
    solid: box(22, 157, 54, 20), brick: box(84, 157, 58, 20), goo: box(22, 184, 50, 20), slow: box(80, 184, 54, 20),
    stage: box(193, 38, 352, 372), hp: box(567, 92, 146, 22), jump: box(567, 138, 60, 20),
  };
  const names = Object.keys(rects);
  const list = names.map((n) => rects[n]);
  const go = (from, dir) => names[pickNext(list, names.indexOf(from), dir)];
  const cases = [
    ['brick', 'right', 'stage'], ['slow', 'right', 'stage'], ['erase', 'right', 'stage'], ['goal', 'right', 'stage'],
    ['goo', 'right', 'slow'], ['solid', 'right', 'brick'], ['robot', 'right', 'goal'],
    ['save', 'down', 'stage'], ['undo', 'down', 'stage'], ['test', 'down', 'stage'],
    ['stage', 'left', 'erase'], ['stage', 'up', 'test'], ['hp', 'left', 'stage'], ['hp', 'down', 'jump'],
    ['goo', 'up', 'solid'], ['brick', 'up', 'erase'],
  ];
  for (const [from, dir, want] of cases) assert.equal(go(from, dir), want, `${from} ${dir}`);
});

test('with nothing focused the first control is taken; hidden controls are skipped', () => {
  assert.equal(pickNext(grid, -1, 'down'), 0);
  assert.equal(pickNext([], 0, 'down'), -1);
  assert.equal(pickNext([box(0, 0), box(0, 50, 0, 0), box(0, 100)], 0, 'down'), 2);
  assert.equal(pickNext(grid, 0, 'sideways'), -1);
});

test('keys as menu actions', () => {
  assert.deepEqual(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter', ' ', 'Escape', 'Backspace', 'a'].map(keyAction),
                   ['up', 'down', 'left', 'right', 'confirm', 'confirm', 'back', 'back', null]);
});

test('which controls take typed text, and what a typed space does elsewhere', () => {
  const cases = [
    [{tagName: 'INPUT', type: 'text'}, true, 'confirm'],
    [{tagName: 'INPUT', type: 'number'}, true, 'confirm'],
    [{tagName: 'TEXTAREA'}, true, 'confirm'],
    [{tagName: 'DIV', isContentEditable: true}, true, 'confirm'],
    [{tagName: 'INPUT', type: 'text', disabled: true}, false, 'confirm'],
    [{tagName: 'TEXTAREA', readOnly: true}, false, 'confirm'],
    [{tagName: 'INPUT', type: 'checkbox'}, false, 'press'],
    [{tagName: 'INPUT', type: 'range'}, false, 'confirm'],
    [{tagName: 'BUTTON'}, false, 'press'],
    [{tagName: 'SELECT'}, false, 'confirm'],
    [null, false, 'confirm'],
  ];
  for (const [el, takes, space] of cases) {
    assert.equal(takesText(el), takes, JSON.stringify(el));
    assert.equal(spaceAction(el), space, JSON.stringify(el));
  }
});

test('a select\'s list opens inside the page: below it, above it, or where the most room is', () => {
  const page = [600, 320];
  const cases = [
    ['fits below', {left: 100, top: 40, width: 120, height: 20}, 100, {left: 100, top: 60, width: 120, height: 100}],
    ['fits only above', {left: 100, top: 250, width: 120, height: 20}, 200, {left: 100, top: 50, width: 120, height: 200}],
    ['cut to the larger room', {left: 100, top: 100, width: 120, height: 20}, 900, {left: 100, top: 120, width: 120, height: 196}],
    ['kept off the right side', {left: 560, top: 40, width: 120, height: 20}, 50, {left: 476, top: 60, width: 120, height: 50}],
    ['never wider than the page', {left: 0, top: 40, width: 900, height: 20}, 50, {left: 4, top: 60, width: 592, height: 50}],
  ];
  for (const [what, anchor, want, place] of cases) assert.deepEqual(dropdownPlace(anchor, want, ...page), place, what);
});

test('typed text is cut to a field\'s room without splitting a character', () => {
  assert.equal(fitText('abc', 5), 'abc');
  assert.equal(fitText('abcdef', 4), 'abcd');
  assert.equal(fitText('ab', 0), '');
  assert.equal(fitText('ab', -3), '');
  assert.equal(fitText('a\u{1F600}b', 2), 'a', 'the emoji takes two units and does not fit in one');
  assert.equal(fitText('a\u{1F600}b', 3), 'a\u{1F600}');
});
