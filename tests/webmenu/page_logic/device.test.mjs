// The hint at the page's edge speaks of the device used last: the keyboard's keys, the mouse's
// clicks or the pad's buttons, never another device's; only real mouse moves count as the mouse.
import test from 'node:test';
import assert from 'node:assert/strict';
import {HINTS, deviceNamed, hintFor, pointerMoved, MOUSE_MOVE_COUNTS} from '../../../webmenu/page/js/device.js';

// Words that belong to one device alone.
const WORDS = {
  keys: /\b(Arrows?|Enter|Esc|Return|Tab)\b/,
  mouse: /\b(Click|click|Drag|drag|Wheel|wheel)\b/,
  pad: /\b(A|B|X|Y|Start|D-pad|stick)\b/,
};

test('each device\'s hints name its own controls and no other device\'s', () => {
  for (const device of ['keys', 'mouse', 'pad']) {
    for (const where of ['screen', 'keyboard']) {
      const hint = hintFor(device, where);
      assert.equal(hint, HINTS[device][where]);
      for (const [other, words] of Object.entries(WORDS)) {
        if (other === device) assert.match(hint, words, `${device} ${where}: ${hint}`);
        else assert.doesNotMatch(hint, words, `${device} ${where} speaks of ${other}: ${hint}`);
      }
    }
  }
  assert.equal(hintFor('pad'), HINTS.pad.screen);
});

test('a device the page does not know is not taken; its hint is the keyboard\'s', () => {
  for (const word of [undefined, null, '', 'touch', 'Keys', '__proto__', 'toString', 'constructor', 7, {}]) {
    assert.equal(deviceNamed(word), null, String(word));
    assert.equal(hintFor(word), HINTS.keys.screen, String(word));
    assert.equal(hintFor(word, 'keyboard'), HINTS.keys.keyboard, String(word));
  }
  for (const word of ['keys', 'mouse', 'pad']) assert.equal(deviceNamed(word), word);
});

test('the first mouse position and moves where the pointer stands still are not the mouse used', () => {
  const at = {x: 300, y: 200};
  const d = MOUSE_MOVE_COUNTS;
  const cases = [
    [null, 300, 200, false],
    [null, 10, 10, false],
    [at, 300, 200, false],
    [at, 300 + d - 1, 200 - (d - 1), false],
    [at, 300 + d, 200, true],
    [at, 300, 200 - d, true],
    [at, 0, 0, true],
  ];
  for (const [last, x, y, moved] of cases) assert.equal(pointerMoved(last, x, y), moved, `${JSON.stringify(last)} -> ${x},${y}`);
});
