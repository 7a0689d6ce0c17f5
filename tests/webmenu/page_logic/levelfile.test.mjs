// Level files: the container's layout, its refusals and its content hash.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  readLevelFile, writeLevelFile, encodeLevelParts, emptyLevelParts, isLevelFile,
  levelContentHash, deflate,
} from '../../../webmenu/page/js/levelfile.js';

const VZDL = [0x56, 0x5a, 0x44, 0x4c];
const bytes = (...b) => new Uint8Array(b.flat());

async function refusal(data) {
  try {
    await readLevelFile(data);
  } catch (e) {
    return e.message;
  }
  return null;
}

test('refusals carry the game\'s own texts', async () => {
  assert.equal(await refusal(bytes(VZDL)), 'not a .zibble file');
  assert.equal(await refusal(bytes([1, 2, 3, 4, 0])), 'not a .zibble file');
  assert.equal(await refusal(bytes(VZDL, 2)), "the file's encoding is unknown");
  assert.equal(await refusal(bytes(VZDL, 1, 1, 2, 3)), "the file's compressed data is damaged");
  assert.equal(await refusal(bytes(VZDL, 0, 0x0a, 0x09)), 'the file is damaged');
  const parts = emptyLevelParts();
  parts.world = new Uint8Array(400).fill(3);
  const good = await writeLevelFile(parts);
  assert.equal(good[4], 1);
  assert.equal(await refusal(bytes([...good], 0)), "the file's compressed data is damaged");
});

test('"VZDL" and encoding 0 alone is a level with every part empty', async () => {
  const parts = await readLevelFile(bytes(VZDL, 0));
  assert.deepEqual(parts, emptyLevelParts());
  assert.equal(isLevelFile(bytes(VZDL)), false);
  assert.equal(isLevelFile(bytes(VZDL, 0)), true);
});

test('parts survive a write and a read: empty session, tags in order, unknown fields skipped', async () => {
  const parts = emptyLevelParts();
  parts.world = bytes([8, 1, 16, 2]);
  parts.hasSession = true;
  parts.hasMarker = true;
  parts.name = 'Goo Falls';
  parts.tags = ['hard', '', 'bosses'];
  const file = await writeLevelFile(parts);
  assert.equal(file[4], 0, 'a message that compression does not shorten is stored as it is');
  assert.deepEqual(await readLevelFile(file), parts);

  const withNewerField = bytes(VZDL, 0, [...encodeLevelParts(parts)], [0x32, 0x01, 0x41]);
  assert.deepEqual(await readLevelFile(withNewerField), parts);
});

test('compressed and plain forms read the same', async () => {
  const parts = emptyLevelParts();
  parts.world = new Uint8Array(1000).map((_, i) => i % 7);
  const message = encodeLevelParts(parts);
  const plain = bytes(VZDL, 0, [...message]);
  const packed = bytes(VZDL, 1, [...(await deflate(message))]);
  assert.deepEqual(await readLevelFile(plain), await readLevelFile(packed));
});

test('content hash is 32-bit FNV-1a', () => {
  assert.equal(levelContentHash(new Uint8Array(0)), 0x811c9dc5);
  assert.equal(levelContentHash(new TextEncoder().encode('a')), 0xe40c292c);
  assert.equal(levelContentHash(new TextEncoder().encode('foobar')), 0xbf9cf968);
});
