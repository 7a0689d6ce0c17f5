// The page's side of the game's message protocol: commands go out as JSON texts through the
// "vzd" message handler, each with a number; the game answers through the global vzdReply and
// tells its news through vzdEvent. `makeBridge` holds the bookkeeping so that it can be tested
// without a browser; `installBridge` hooks it to the page's window.

export class CommandError extends Error {
  constructor(cmd, message) {
    super(message);
    this.name = 'CommandError';
    this.cmd = cmd;
  }
}

// post(text) hands one message to the game. Returns {call, reply, event, on, off}.
export function makeBridge(post) {
  let nextId = 1;
  const pending = new Map();
  const listeners = new Map();

  // Sends a command and answers a promise of its result; a reply with an error rejects it
  // with a CommandError carrying the game's message.
  function call(cmd, args = {}) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, {cmd, resolve, reject});
      try {
        post(JSON.stringify({cmd, args, id}));
      } catch (e) {
        pending.delete(id);
        reject(new CommandError(cmd, 'the game could not be reached'));
      }
    });
  }

  // A command whose answer nobody waits for.
  function send(cmd, args = {}) {
    try {
      post(JSON.stringify({cmd, args}));
    } catch (e) {
      // Nothing to tell: the game is gone.
    }
  }

  function reply(r) {
    if (!r || typeof r !== 'object') return;
    const waiting = pending.get(r.id);
    if (!waiting) return;
    pending.delete(r.id);
    if (typeof r.error === 'string' && r.error !== '') waiting.reject(new CommandError(waiting.cmd, r.error));
    else waiting.resolve(r.result === undefined ? null : r.result);
  }

  function on(ev, fn) {
    if (!listeners.has(ev)) listeners.set(ev, new Set());
    listeners.get(ev).add(fn);
    return () => off(ev, fn);
  }

  function off(ev, fn) {
    listeners.get(ev)?.delete(fn);
  }

  function event(e) {
    if (!e || typeof e.ev !== 'string') return;
    for (const fn of [...(listeners.get(e.ev) ?? []), ...(listeners.get('*') ?? [])]) {
      try {
        fn(e);
      } catch (err) {
        send('log', {text: `page: ${e.ev} handler failed: ${err && err.message}`});
      }
    }
  }

  // Resolves with the next event of that name (or null after timeoutMs when one is given).
  function next(ev, timeoutMs = 0) {
    return new Promise((resolve) => {
      let timer = null;
      const stop = on(ev, (e) => {
        stop();
        if (timer) clearTimeout(timer);
        resolve(e);
      });
      if (timeoutMs > 0) {
        timer = setTimeout(() => {
          stop();
          resolve(null);
        }, timeoutMs);
      }
    });
  }

  return {call, send, reply, event, on, off, next, pendingCount: () => pending.size};
}

// The bridge of this page. Without the game's handler (the page opened elsewhere) commands
// fail with a plain message instead of hanging.
export function installBridge(win) {
  const handler = win.webkit?.messageHandlers?.vzd;
  const bridge = makeBridge((text) => {
    if (!handler) throw new Error('no game');
    handler.postMessage(text);
  });
  win.vzdReply = bridge.reply;
  win.vzdEvent = bridge.event;
  return bridge;
}
