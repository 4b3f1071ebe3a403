'use strict';
// How the tests wait: for an event (a log line, a socket event, a process exit) or for a
// state of the server, never for a stretch of wall time. The only clock is a stall limit:
// how long a peer (the server, a child process, a socket) may stay silent before a test
// gives up on it. It is minutes, so that a loaded machine never trips it and a hung peer
// still does.

const STALL_MS = 2 * 60 * 1000;

// Rejects with Error(`what`) after the stall limit unless settled first; the timer never
// keeps the process alive by itself. → {promise, resolve, reject} (the promise's settlers
// clear the timer).
function stallLimited(what, ms = STALL_MS) {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    const timer = setTimeout(() => rej(new Error(what)), ms);
    timer.unref();
    resolve = (v) => {
      clearTimeout(timer);
      res(v);
    };
    reject = (e) => {
      clearTimeout(timer);
      rej(e);
    };
  });
  return { promise, resolve, reject };
}

// Resolves once cond() (sync or async) holds; the server handles its sockets' events in
// order, so a state it reaches is seen by the next look. Rejects naming `what` when the
// state is not reached within the stall limit.
async function until(cond, what = 'the awaited state') {
  const end = Date.now() + STALL_MS;
  while (!(await cond())) {
    if (Date.now() > end) throw new Error(`never reached: ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

module.exports = { STALL_MS, stallLimited, until };
