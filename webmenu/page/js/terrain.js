// Terrain painting by shape: a painted cell shows one of 47 shapes of its style, chosen by
// which of its eight neighbours carry paint of the same style, as the game joins its terrain.
// A cell's paint value in the grid is 0 (unpainted) or paint index + 1, with the paint index
// (style - 1) * 47 + shape. Neighbour bits: 0 up-left, 1 up, 2 up-right, 3 left, 4 right,
// 5 down-left, 6 down, 7 down-right; a corner counts only when both edges beside it are set.

export const SHAPES = 47;
export const LONE_SHAPE = 44;
export const STYLES = 10;

const UL = 1, U = 2, UR = 4, L = 8, R = 16, DL = 32, D = 64, DR = 128;

export const SHAPE_MASKS = [
  U, R, D, L, U | R, R | D, L | D, U | L,
  U | UR | R, R | D | DR, L | DL | D, UL | U | L,
  U | R | D, L | R | D, U | L | D, U | L | R,
  U | UR | R | D, U | R | D | DR, U | UR | R | D | DR, L | R | D | DR,
  L | R | DL | D, L | R | DL | D | DR, U | L | DL | D, UL | U | L | D,
  UL | U | L | DL | D, U | UR | L | R, UL | U | L | R, UL | U | UR | L | R,
  U | L | R | D, U | UR | L | R | D, U | L | R | D | DR, U | L | R | DL | D,
  UL | U | L | R | D, U | UR | L | R | D | DR, U | L | R | DL | D | DR, UL | U | L | R | DL | D,
  UL | U | UR | L | R | D, U | UR | L | R | DL | D, UL | U | L | R | D | DR,
  0xff & ~UL, 0xff & ~DL, 0xff & ~DR, 0xff & ~UR, 0xff, 0, U | D, L | R,
];

export function dropIgnoredCorners(mask) {
  let m = mask;
  if (!(mask & U && mask & L)) m &= ~UL;
  if (!(mask & U && mask & R)) m &= ~UR;
  if (!(mask & D && mask & L)) m &= ~DL;
  if (!(mask & D && mask & R)) m &= ~DR;
  return m;
}

const SHAPE_OF_MASK = (() => {
  const byMask = new Map(SHAPE_MASKS.map((m, shape) => [m, shape]));
  const table = new Array(256);
  for (let mask = 0; mask < 256; mask++) table[mask] = byMask.get(dropIgnoredCorners(mask)) ?? LONE_SHAPE;
  return table;
})();

export function shapeOfMask(mask) {
  return SHAPE_OF_MASK[mask & 0xff];
}

// The style (1-11) of a paint value, 0 for unpainted.
export function styleOf(paintValue) {
  return paintValue ? Math.floor((paintValue - 1) / SHAPES) + 1 : 0;
}

export function paintValue(style, shape) {
  return (style - 1) * SHAPES + shape + 1;
}

const NEIGHBOURS = [[-1, -1, UL], [0, -1, U], [1, -1, UR], [-1, 0, L], [1, 0, R], [-1, 1, DL], [0, 1, D], [1, 1, DR]];

// The neighbour mask of a cell among cells of its style; outside the grid joins nothing, as in
// the game's own painting.
export function maskAt(paint, width, height, col, row) {
  const style = styleOf(paint[col + row * width]);
  let mask = 0;
  for (const [dx, dy, bit] of NEIGHBOURS) {
    const c = col + dx, r = row + dy;
    if (c < 0 || r < 0 || c >= width || r >= height) continue;
    if (styleOf(paint[c + r * width]) === style) mask |= bit;
  }
  return mask;
}

// Paints (style 1-11) or clears (style 0) a cell and fixes the shapes of it and its
// neighbours. paint is the grid's paint array (values 0 or index + 1).
export function paintCell(paint, width, height, col, row, style) {
  paint[col + row * width] = style ? paintValue(style, LONE_SHAPE) : 0;
  for (let dy = -1; dy <= 1; dy++) {
    for (let dx = -1; dx <= 1; dx++) {
      const c = col + dx, r = row + dy;
      if (c < 0 || r < 0 || c >= width || r >= height) continue;
      const i = c + r * width;
      const s = styleOf(paint[i]);
      if (!s) continue;
      paint[i] = paintValue(s, shapeOfMask(maskAt(paint, width, height, c, r)));
    }
  }
}
