// The page's script modules as a graph of their static imports: no module imports itself through
// others (a cycle leaves one of them half set up while the other runs), every imported name is
// exported by its module, and the end-to-end tour is not among what the page loads at its start.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const jsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../webmenu/page/js');

// name -> {imports: [{from, names}], exports: Set}
function readModules() {
  const modules = new Map();
  for (const name of fs.readdirSync(jsDir).filter((n) => n.endsWith('.js'))) {
    const source = fs.readFileSync(path.join(jsDir, name), 'utf8');
    const imports = [];
    for (const m of source.matchAll(/^import\s+(?:\{([^}]*)\}\s+from\s+)?'\.\/([^']+)';/gm)) {
      const names = (m[1] ?? '').split(',').map((s) => s.trim().split(/\s+as\s+/)[0]).filter(Boolean);
      imports.push({from: m[2], names});
    }
    const exports = new Set();
    for (const m of source.matchAll(/^export\s+(?:async\s+)?(?:function\*?|const|let|class)\s+(\w+)/gm)) exports.add(m[1]);
    for (const m of source.matchAll(/^export\s+\{([^}]*)\}/gm))
      for (const part of m[1].split(',')) exports.add(part.trim().split(/\s+as\s+/).pop());
    modules.set(name, {imports, exports});
  }
  return modules;
}

// The modules a module loads, itself included, by static imports alone.
function reachable(modules, start) {
  const seen = new Set();
  const walk = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    for (const {from} of modules.get(name)?.imports ?? []) walk(from);
  };
  walk(start);
  return seen;
}

test('the page\'s modules import one another without a cycle', () => {
  const modules = readModules();
  const state = new Map();  // 1 on the path, 2 done
  const cycles = [];
  const visit = (name, trail) => {
    if (state.get(name) === 2) return;
    if (state.get(name) === 1) {
      cycles.push([...trail.slice(trail.indexOf(name)), name].join(' -> '));
      return;
    }
    state.set(name, 1);
    for (const {from} of modules.get(name)?.imports ?? []) visit(from, [...trail, name]);
    state.set(name, 2);
  };
  for (const name of modules.keys()) visit(name, []);
  assert.deepEqual(cycles, []);
});

test('every imported module exists and exports what is imported from it', () => {
  const modules = readModules();
  for (const [name, {imports}] of modules) {
    for (const {from, names} of imports) {
      const target = modules.get(from);
      assert.ok(target, `${name} imports ${from}, which is not there`);
      for (const imported of names) assert.ok(target.exports.has(imported), `${name} imports ${imported}, which ${from} does not export`);
    }
  }
});

test('the tour is loaded only when it is asked for', () => {
  const modules = readModules();
  assert.ok(modules.has('tour.js'));
  assert.ok(!reachable(modules, 'main.js').has('tour.js'), 'main.js loads tour.js at every start');
  const main = fs.readFileSync(path.join(jsDir, 'main.js'), 'utf8');
  assert.match(main, /import\('\.\/tour\.js'\)/);
  // Every screen module is loaded at the start (each registers its screens).
  for (const name of modules.keys())
    if (name.startsWith('screen_')) assert.ok(reachable(modules, 'main.js').has(name), `${name} is never loaded`);
});
