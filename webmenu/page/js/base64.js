// Bytes to and from base64 (standard alphabet, padded), as the game's commands carry files.

export function bytesToBase64(bytes) {
  let text = '';
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + step));
  }
  return btoa(text);
}

// Empty bytes for empty or invalid text.
export function base64ToBytes(text) {
  if (typeof text !== 'string' || text === '') return new Uint8Array(0);
  let binary;
  try {
    binary = atob(text);
  } catch (e) {
    return new Uint8Array(0);
  }
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}
