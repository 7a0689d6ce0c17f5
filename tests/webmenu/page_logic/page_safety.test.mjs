// The page builds every element from text nodes and attribute values: no script file of the
// page may hand text to the HTML parser, load code from text, or reach the network itself.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const pageDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../webmenu/page');
const scripts = fs.readdirSync(path.join(pageDir, 'js')).filter((n) => n.endsWith('.js'));

const forbidden = [
  [/\.innerHTML\b|\.outerHTML\b|insertAdjacentHTML|document\.write|createContextualFragment|DOMParser/, 'markup from text'],
  [/\beval\s*\(|new\s+Function\s*\(|setTimeout\s*\(\s*['"`]/, 'code from text'],
  [/\bfetch\s*\(|XMLHttpRequest|WebSocket|EventSource|sendBeacon/, 'network of its own'],
];

test('no page script turns text into markup or code, or opens a connection', () => {
  assert.ok(scripts.length > 0);
  for (const name of scripts) {
    const source = fs.readFileSync(path.join(pageDir, 'js', name), 'utf8');
    for (const [pattern, what] of forbidden) assert.doesNotMatch(source, pattern, `${name}: ${what}`);
  }
});

test('the page loads only its own files and forbids connections', () => {
  const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  assert.match(html, /Content-Security-Policy/);
  assert.match(html, /connect-src 'none'/);
  assert.match(html, /script-src 'self'/);
  assert.doesNotMatch(html, /<script(?![^>]*\bsrc=)/, 'no inline script');
  assert.doesNotMatch(html, /https?:\/\//, 'no outside address');
});
