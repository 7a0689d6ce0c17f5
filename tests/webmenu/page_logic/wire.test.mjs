// The wire format helpers: the writer's omission rules and encodings, and the reader's
// refusal of malformed data.
import test from 'node:test';
import assert from 'node:assert/strict';
import {Writer, WireError, readFields} from '../../../webmenu/page/js/wire.js';

const hex = (bytes) => Buffer.from(bytes).toString('hex');

test('floats: -0.0 is written and +0.0 left out, bit for bit', () => {
  const w = new Writer();
  w.putFloat(1, 0);
  w.putFloat(2, -0);
  w.putFloat(3, 1.5);
  assert.equal(hex(w.finish()), '15' + '00000080' + '1d' + '0000c03f');
  const [minusZero, value] = readFields(w.finish());
  assert.ok(Object.is(minusZero.float(), -0));
  assert.equal(value.float(), 1.5);
});

test('ints: a negative int32 takes 10 bytes, a negative uint32 5, both read back alike', () => {
  const w = new Writer();
  w.putInt(17, -1);
  w.putUInt(1, -1);
  w.putInt(2, 0);
  const bytes = w.finish();
  assert.equal(hex(bytes), '8801' + 'ffffffffffffffffff01' + '08' + 'ffffffff0f');
  const fields = readFields(bytes);
  assert.deepEqual(fields.map((f) => f.int32()), [-1, -1]);
  assert.deepEqual(fields.map((f) => f.number), [17, 1]);
});

test('grid points: left out when (0, 0) unless written always', () => {
  const w = new Writer();
  w.putGridPoint(1, {x: 0, y: 0});
  w.putGridPointAlways(2, {x: 0, y: 0});
  w.putGridPoint(3, {x: 0, y: 4});
  assert.equal(hex(w.finish()), '1200' + '1a021004');
});

test('packed varints read as a run, and a single varint as one value', () => {
  const w = new Writer();
  w.packed(1, [1, 300, 0]);
  w.uint32(1, 7);
  const [run, single] = readFields(w.finish());
  assert.deepEqual(run.uints(), [1, 300, 0]);
  assert.deepEqual(single.uints(), [7]);
});

test('malformed data is refused', () => {
  const cases = {
    'length past the end': [0x0a, 0x05, 0x01],
    'fixed32 cut short': [0x0d, 0x01, 0x02],
    'varint longer than 10 bytes': [0x08, ...Array(10).fill(0xff), 0x01],
    'varint cut short': [0x08, 0x80],
    'field number 0': [0x00, 0x01],
    'field number 19000': [0xc0, 0xb9, 0x09, 0x01],
    'wire type 3': [0x0b],
    'wire type 4': [0x0c],
  };
  for (const [name, bytes] of Object.entries(cases)) {
    assert.throws(() => readFields(new Uint8Array(bytes)), WireError, name);
  }
});

test('the exact bytes of each field are kept for writing back', () => {
  const w = new Writer();
  w.text(4, 'abc');
  w.int32(9, -2);
  const bytes = w.finish();
  const out = new Writer();
  for (const f of readFields(bytes)) out.raw(f.raw());
  assert.equal(hex(out.finish()), hex(bytes));
});
