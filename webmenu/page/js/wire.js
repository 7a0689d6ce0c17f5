// The protobuf wire format as the game's level files use it: a writer that builds a message
// field by field and a reader that walks the fields of a byte range, keeping the exact bytes
// of every field so that a message can be written back unchanged.
//
// Conventions (the same as the game's own writer):
//   - a key is the varint of field * 8 + wire type (0 varint, 1 fixed64, 2 length-delimited,
//     5 fixed32);
//   - int32 values are sign-extended to 64 bits (a negative number takes 10 bytes), uint32
//     values are written unsigned; both read back as the varint's low 32 bits;
//   - floats are 4 bytes IEEE binary32 little-endian;
//   - "put" helpers leave a field out when its value is 0, false, empty or +0.0 (a -0.0 float
//     is written), as the game's writer does.
// Malformed data throws a WireError: a value or length past the end, a varint longer than 10
// bytes, field number 0 or 19000-19999, or a wire type other than 0, 1, 2 and 5.

export class WireError extends Error {
  constructor(message = 'the level is damaged') {
    super(message);
    this.name = 'WireError';
  }
}

const f32 = new Float32Array(1);
const f32bytes = new Uint8Array(f32.buffer);

// Float32 bits of a number (after rounding to single precision), as an unsigned 32-bit int.
export function floatBits(value) {
  f32[0] = value;
  return (f32bytes[0] | (f32bytes[1] << 8) | (f32bytes[2] << 16) | (f32bytes[3] << 24)) >>> 0;
}

export function bitsToFloat(bits) {
  f32bytes[0] = bits & 0xff;
  f32bytes[1] = (bits >>> 8) & 0xff;
  f32bytes[2] = (bits >>> 16) & 0xff;
  f32bytes[3] = (bits >>> 24) & 0xff;
  return f32[0];
}

// True for +0.0 only: the writer leaves +0.0 out and writes -0.0.
export function isPositiveZero(value) {
  return value === 0 && 1 / value > 0;
}

export class Writer {
  constructor() {
    this.chunks = [];
    this.bytes = new Uint8Array(64);
    this.length = 0;
  }

  reserve(n) {
    if (this.length + n <= this.bytes.length) return;
    let size = this.bytes.length * 2;
    while (size < this.length + n) size *= 2;
    const grown = new Uint8Array(size);
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  byte(b) {
    this.reserve(1);
    this.bytes[this.length++] = b;
  }

  raw(data) {
    this.reserve(data.length);
    this.bytes.set(data, this.length);
    this.length += data.length;
  }

  // A varint of an unsigned 32-bit value (at most 5 bytes).
  varint32(value) {
    let v = value >>> 0;
    while (v >= 0x80) {
      this.byte((v & 0x7f) | 0x80);
      v >>>= 7;
    }
    this.byte(v);
  }

  // A varint of a signed 32-bit value sign-extended to 64 bits.
  varintSigned(value) {
    const v = value | 0;
    if (v >= 0) {
      this.varint32(v);
      return;
    }
    let big = BigInt.asUintN(64, BigInt(v));
    while (big >= 0x80n) {
      this.byte(Number(big & 0x7fn) | 0x80);
      big >>= 7n;
    }
    this.byte(Number(big));
  }

  key(field, wireType) {
    this.varint32(field * 8 + wireType);
  }

  fixed32(value) {
    const v = value >>> 0;
    this.byte(v & 0xff);
    this.byte((v >>> 8) & 0xff);
    this.byte((v >>> 16) & 0xff);
    this.byte((v >>> 24) & 0xff);
  }

  // Fields written always.
  int32(field, value) {
    this.key(field, 0);
    this.varintSigned(value);
  }
  uint32(field, value) {
    this.key(field, 0);
    this.varint32(value);
  }
  bool(field, value) {
    this.key(field, 0);
    this.varint32(value ? 1 : 0);
  }
  float(field, value) {
    this.key(field, 5);
    this.fixed32(floatBits(value));
  }
  bytesField(field, data) {
    this.key(field, 2);
    this.varint32(data.length);
    this.raw(data);
  }
  text(field, string) {
    this.bytesField(field, new TextEncoder().encode(string));
  }
  packed(field, values) {
    const inner = new Writer();
    for (const v of values) inner.varint32(v);
    this.bytesField(field, inner.finish());
  }

  // Fields left out when empty, as the game's writer does.
  putInt(field, value) {
    if ((value | 0) !== 0) this.int32(field, value);
  }
  putUInt(field, value) {
    if (value >>> 0 !== 0) this.uint32(field, value);
  }
  putBool(field, value) {
    if (value) this.uint32(field, 1);
  }
  putFloat(field, value) {
    if (!isPositiveZero(Math.fround(value))) this.float(field, value);
  }
  putPoint(field, point) {
    const inner = new Writer();
    inner.putFloat(1, point.x);
    inner.putFloat(2, point.y);
    if (inner.length > 0) this.bytesField(field, inner.finish());
  }
  putGridPoint(field, cell) {
    const inner = new Writer();
    inner.putInt(1, cell.x);
    inner.putInt(2, cell.y);
    if (inner.length > 0) this.bytesField(field, inner.finish());
  }
  putGridPointAlways(field, cell) {
    const inner = new Writer();
    inner.putInt(1, cell.x);
    inner.putInt(2, cell.y);
    this.bytesField(field, inner.finish());
  }
  // A submessage built by fill(writer); left out when it is empty.
  putMessage(field, fill) {
    const inner = new Writer();
    fill(inner);
    if (inner.length > 0) this.bytesField(field, inner.finish());
  }
  message(field, fill) {
    const inner = new Writer();
    fill(inner);
    this.bytesField(field, inner.finish());
  }

  finish() {
    return this.bytes.slice(0, this.length);
  }
}

// One field of a message as read: its number, wire type, the range of its value and the
// range of the whole field (key included), so it can be copied back byte for byte.
export class Field {
  constructor(data, number, wireType, start, valueStart, valueEnd) {
    this.data = data;
    this.number = number;
    this.wireType = wireType;
    this.start = start;
    this.valueStart = valueStart;
    this.end = valueEnd;
  }

  // The whole field, key included.
  raw() {
    return this.data.subarray(this.start, this.end);
  }

  // The value's bytes (for length-delimited fields: the contents without the length).
  value() {
    return this.data.subarray(this.valueStart, this.end);
  }

  // Decoded as the caller's format says, whatever wire type the key named.
  uint32() {
    if (this.wireType === 0) return readVarint(this.data, this.valueStart).low;
    if (this.wireType === 5 || this.wireType === 1) return readFixed32(this.data, this.valueStart);
    return readVarint(this.data, this.valueStart).low;
  }
  int32() {
    return this.uint32() | 0;
  }
  bool() {
    return this.uint32() !== 0;
  }
  float() {
    return bitsToFloat(this.wireType === 5 || this.wireType === 1 ? readFixed32(this.data, this.valueStart)
                                                                  : this.uint32());
  }
  bytes() {
    return this.value();
  }
  text() {
    return new TextDecoder('utf-8').decode(this.value());
  }
  fields() {
    return readFields(this.value());
  }
  point() {
    const p = {x: 0, y: 0};
    for (const f of this.fields()) {
      if (f.number === 1) p.x = f.float();
      else if (f.number === 2) p.y = f.float();
    }
    return p;
  }
  gridPoint() {
    const p = {x: 0, y: 0};
    for (const f of this.fields()) {
      if (f.number === 1) p.x = f.int32();
      else if (f.number === 2) p.y = f.int32();
    }
    return p;
  }
  // A packed run of varints, or a single varint when the field is not length-delimited.
  uints() {
    if (this.wireType !== 2) return [this.uint32()];
    const out = [];
    const data = this.value();
    let at = 0;
    while (at < data.length) {
      const v = readVarint(data, at);
      out.push(v.low);
      at = v.next;
    }
    return out;
  }
}

function readVarint(data, at) {
  let low = 0;
  let shift = 0;
  for (let i = 0; i < 10; i++) {
    if (at + i >= data.length) throw new WireError();
    const b = data[at + i];
    if (shift < 32) low |= (b & 0x7f) << shift;
    shift += 7;
    if ((b & 0x80) === 0) return {low: low >>> 0, next: at + i + 1};
  }
  throw new WireError();
}

function readFixed32(data, at) {
  return (data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (data[at + 3] << 24)) >>> 0;
}

// Every field of a message, in order. Throws WireError on malformed data.
export function readFields(data) {
  const fields = [];
  let at = 0;
  while (at < data.length) {
    const start = at;
    const key = readVarint(data, at);
    at = key.next;
    const number = Math.floor(key.low / 8);
    const wireType = key.low & 7;
    if (number === 0 || (number >= 19000 && number <= 19999)) throw new WireError();
    let valueStart = at;
    let end;
    if (wireType === 0) {
      end = readVarint(data, at).next;
    } else if (wireType === 1) {
      end = at + 8;
    } else if (wireType === 5) {
      end = at + 4;
    } else if (wireType === 2) {
      const length = readVarint(data, at);
      valueStart = length.next;
      end = valueStart + length.low;
    } else {
      throw new WireError();
    }
    if (end > data.length) throw new WireError();
    fields.push(new Field(data, number, wireType, start, valueStart, end));
    at = end;
  }
  return fields;
}

export function concatBytes(parts) {
  let length = 0;
  for (const p of parts) length += p.length;
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
