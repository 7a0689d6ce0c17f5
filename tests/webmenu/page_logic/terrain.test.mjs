// Terrain painting by shape: the shape table matches the game's, and painting joins
// neighbours of the same style only.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  SHAPE_MASKS, SHAPES, LONE_SHAPE, shapeOfMask, dropIgnoredCorners, paintCell, styleOf, paintValue,
} from '../../../webmenu/page/js/terrain.js';

test('every shape has its own mask and is found again from it', () => {
  assert.equal(SHAPE_MASKS.length, SHAPES);
  assert.equal(new Set(SHAPE_MASKS).size, SHAPES);
  SHAPE_MASKS.forEach((mask, shape) => assert.equal(shapeOfMask(mask), shape));
});

test('corners count only beside both of their edges', () => {
  assert.equal(dropIgnoredCorners(0xff), 0xff);
  assert.equal(dropIgnoredCorners(1), 0, 'a lone up-left corner');
  assert.equal(shapeOfMask(1 | 2), shapeOfMask(2), 'up-left with up only is just up');
  assert.equal(shapeOfMask(0), LONE_SHAPE);
});

function grid(w, h) {
  return {w, h, paint: new Uint32Array(w * h)};
}
const shapeAt = (g, c, r) => (g.paint[c + r * g.w] - 1) % SHAPES;

test('a painted row joins left and right; clearing the middle splits it', () => {
  const g = grid(5, 3);
  for (let c = 1; c <= 3; c++) paintCell(g.paint, g.w, g.h, c, 1, 2);
  assert.equal(styleOf(g.paint[1 + g.w]), 2);
  assert.equal(shapeAt(g, 1, 1), 1, 'the left end joins right');
  assert.equal(shapeAt(g, 2, 1), 46, 'the middle joins both sides');
  assert.equal(shapeAt(g, 3, 1), 3, 'the right end joins left');
  paintCell(g.paint, g.w, g.h, 2, 1, 0);
  assert.equal(g.paint[2 + g.w], 0);
  assert.equal(shapeAt(g, 1, 1), LONE_SHAPE);
  assert.equal(shapeAt(g, 3, 1), LONE_SHAPE);
});

test('styles do not join each other, and the grid edge joins nothing', () => {
  const g = grid(2, 1);
  paintCell(g.paint, g.w, g.h, 0, 0, 1);
  paintCell(g.paint, g.w, g.h, 1, 0, 3);
  assert.equal(g.paint[0], paintValue(1, LONE_SHAPE));
  assert.equal(g.paint[1], paintValue(3, LONE_SHAPE));
  const full = grid(3, 3);
  for (let r = 0; r < 3; r++) for (let c = 0; c < 3; c++) paintCell(full.paint, 3, 3, c, r, 1);
  assert.equal(shapeAt(full, 1, 1), 43, 'the centre of a block is joined all round');
  assert.equal(shapeAt(full, 0, 0), 9, 'a corner joins right, down and down-right');
  assert.ok(Math.max(...full.paint) <= 512, 'paint values stay within the game\'s range');
});
