// The page's side of the protocol: each command gets its own number, replies find their
// command, errors reject, events reach their listeners.
import test from 'node:test';
import assert from 'node:assert/strict';
import {makeBridge, CommandError} from '../../../webmenu/page/js/bridge.js';

function fixture() {
  const sent = [];
  const bridge = makeBridge((text) => sent.push(JSON.parse(text)));
  return {sent, bridge};
}

test('replies settle their own command, in any order', async () => {
  const {sent, bridge} = fixture();
  const a = bridge.call('state');
  const b = bridge.call('builtin.list', {x: 1});
  assert.deepEqual(sent.map((m) => [m.cmd, m.id]), [['state', 1], ['builtin.list', 2]]);
  assert.deepEqual(sent[1].args, {x: 1});
  bridge.reply({id: 2, result: [1, 2]});
  bridge.reply({id: 1, result: {state: 0}});
  assert.deepEqual(await b, [1, 2]);
  assert.deepEqual(await a, {state: 0});
  assert.equal(bridge.pendingCount(), 0);
});

test('an error reply rejects with the game\'s words; stray replies change nothing', async () => {
  const {bridge} = fixture();
  const p = bridge.call('mine.write', {name: 'x'});
  bridge.reply({id: 99, result: true});
  bridge.reply(null);
  bridge.reply({id: 1, result: null, error: 'no level file'});
  await assert.rejects(p, (e) => e instanceof CommandError && e.message === 'no level file' && e.cmd === 'mine.write');
});

test('a null result and a missing one both read as null', async () => {
  const {bridge} = fixture();
  const p = bridge.call('opened.next');
  bridge.reply({id: 1});
  assert.equal(await p, null);
});

test('a game that cannot be reached rejects at once', async () => {
  const bridge = makeBridge(() => {
    throw new Error('gone');
  });
  await assert.rejects(bridge.call('state'), CommandError);
  assert.equal(bridge.pendingCount(), 0);
  bridge.send('log', {text: 'x'});  // no throw
});

test('events reach their listeners and the catch-all; a failing listener does not stop others', () => {
  const {sent, bridge} = fixture();
  const seen = [];
  bridge.on('paused', () => {
    throw new Error('boom');
  });
  bridge.on('paused', (e) => seen.push(['paused', e.timer]));
  bridge.on('*', (e) => seen.push(['any', e.ev]));
  const stop = bridge.on('won', () => seen.push(['won']));
  stop();
  bridge.event({ev: 'paused', timer: 5});
  bridge.event({ev: 'won'});
  bridge.event({nothing: true});
  assert.deepEqual(seen, [['paused', 5], ['any', 'paused'], ['any', 'won']]);
  assert.equal(sent.length, 1, 'the failing listener is logged');
  assert.equal(sent[0].cmd, 'log');
  assert.equal(sent[0].id, undefined, 'a log line waits for no reply');
});

test('next resolves with the next event of a name, or null after its time', async () => {
  const {bridge} = fixture();
  const p = bridge.next('playing');
  bridge.event({ev: 'paused'});
  bridge.event({ev: 'playing', n: 1});
  bridge.event({ev: 'playing', n: 2});
  assert.deepEqual(await p, {ev: 'playing', n: 1});
  assert.equal(await bridge.next('never', 10), null);
});
