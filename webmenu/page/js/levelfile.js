// Level files: the 4-byte magic "VZDL", an encoding byte (0 = the message follows as it is,
// 1 = compressed as one zlib stream) and a message whose fields hold the level's parts:
// 1 the world message, 2 the session part of a save, 3 an empty marker, 4 the level's name,
// 5 one tag per occurrence. The game reads and writes the same files; compression goes
// through the browser's CompressionStream("deflate"), which makes zlib streams.

import {Writer, WireError, readFields, concatBytes} from './wire.js';

const MAGIC = [0x56, 0x5a, 0x44, 0x4c];  // "VZDL"

export class LevelFileError extends Error {
  constructor(message) {
    super(message);
    this.name = 'LevelFileError';
  }
}

export function emptyLevelParts() {
  return {
    world: new Uint8Array(0),
    session: new Uint8Array(0),
    marker: new Uint8Array(0),
    hasSession: false,
    hasMarker: false,
    name: '',
    tags: [],
  };
}

export function isLevelFile(bytes) {
  return bytes != null && bytes.length > 4 && MAGIC.every((b, i) => bytes[i] === b);
}

async function runStream(stream, bytes) {
  const writer = stream.writable.getWriter();
  // The write side fails too when the data is damaged; its failure is the read side's.
  const written = writer.write(bytes).then(() => writer.close());
  written.catch(() => {});
  const chunks = [];
  const reader = stream.readable.getReader();
  for (;;) {
    const {value, done} = await reader.read();
    if (done) break;
    chunks.push(value);
  }
  await written;
  return concatBytes(chunks);
}

function adler32(bytes) {
  let a = 1;
  let b = 0;
  for (let i = 0; i < bytes.length; i++) {
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

// Inflates one zlib stream that must end exactly at the end of the bytes: a stream ends with
// the Adler-32 of its data, so bytes left over after it show as a mismatch there (some
// decompressors silently ignore such bytes; the game refuses them).
export async function inflate(bytes) {
  let out;
  try {
    out = await runStream(new DecompressionStream('deflate'), bytes);
  } catch (e) {
    throw new LevelFileError("the file's compressed data is damaged");
  }
  const n = bytes.length;
  const trailer = n >= 4 ? ((bytes[n - 4] << 24) | (bytes[n - 3] << 16) | (bytes[n - 2] << 8) | bytes[n - 1]) >>> 0 : -1;
  if (trailer !== adler32(out)) throw new LevelFileError("the file's compressed data is damaged");
  return out;
}

export async function deflate(bytes) {
  return runStream(new CompressionStream('deflate'), bytes);
}

// Reads a whole level file; throws LevelFileError with the game's own message texts.
export async function readLevelFile(bytes) {
  if (bytes.length < 5 || !MAGIC.every((b, i) => bytes[i] === b)) {
    throw new LevelFileError('not a .zibble file');
  }
  let message;
  if (bytes[4] === 0) {
    message = bytes.subarray(5);
  } else if (bytes[4] === 1) {
    message = await inflate(bytes.subarray(5));
  } else {
    throw new LevelFileError("the file's encoding is unknown");
  }
  const parts = emptyLevelParts();
  let fields;
  try {
    fields = readFields(message);
  } catch (e) {
    if (e instanceof WireError) throw new LevelFileError('the file is damaged');
    throw e;
  }
  for (const f of fields) {
    if (f.wireType !== 2) continue;
    if (f.number === 1) parts.world = f.bytes().slice();
    else if (f.number === 2) {
      parts.session = f.bytes().slice();
      parts.hasSession = true;
    } else if (f.number === 3) {
      parts.marker = f.bytes().slice();
      parts.hasMarker = true;
    } else if (f.number === 4) parts.name = f.text();
    else if (f.number === 5) parts.tags.push(f.text());
  }
  return parts;
}

export function encodeLevelParts(parts) {
  const w = new Writer();
  w.bytesField(1, parts.world);
  if (parts.hasSession) w.bytesField(2, parts.session);
  if (parts.hasMarker) w.bytesField(3, parts.marker);
  if (parts.name) w.text(4, parts.name);
  for (const tag of parts.tags) w.text(5, tag);
  return w.finish();
}

// Writes a whole level file: compressed when that makes it shorter, as the game does.
export async function writeLevelFile(parts) {
  const message = encodeLevelParts(parts);
  const compressed = await deflate(message);
  const useCompressed = compressed.length < message.length;
  const body = useCompressed ? compressed : message;
  const out = new Uint8Array(5 + body.length);
  out.set(MAGIC, 0);
  out[4] = useCompressed ? 1 : 0;
  out.set(body, 5);
  return out;
}

// The 32-bit FNV-1a hash of a world part, as the game identifies level contents.
export function levelContentHash(world) {
  let hash = 0x811c9dc5;
  for (const b of world) {
    hash ^= b;
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}
