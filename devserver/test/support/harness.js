'use strict';
// Starts a development server in this process on a free loopback port, on a temporary copy
// of the seed data, with its log lines collected for the test to read.

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { createApp } = require('../../lib/app');
const { createLog } = require('../../lib/log');

const SEED = path.join(__dirname, '..', '..', 'data');
const SUF = '&application_version=1.01&os=android';
// How long a peer (the server, a child process) may stay silent before a test gives up on
// it: minutes, so that a loaded machine never trips it and a hung peer still does.
const STALL_MS = 2 * 60 * 1000;

// The seed files only: a store or server key left in the seed folder by a manual run is not copied.
const seedFile = (file) => !/state\.sqlite|^server\.key$/.test(path.basename(file));

function seedUsers() {
  return JSON.parse(fs.readFileSync(path.join(SEED, 'users.json'), 'utf8')).users;
}

// startServer({families, setup(app), files: {"rel/path": Buffer|string}, artDir, limits, now})
// → {app, base, port, logs, close}; limits and now go to createApp (lib/fair_use.js).
async function startServer({ families = true, setup, files = {}, artDir = null, limits = {}, now } = {}) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-devserver-'));
  fs.cpSync(SEED, dataDir, { recursive: true, filter: seedFile });
  for (const [rel, content] of Object.entries(files)) {
    const file = path.join(dataDir, 'files', rel);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, content);
  }
  const logs = [];
  let app;
  let port;
  try {
    app = createApp({ dataDir, artDir, families, limits, now, log: createLog((line) => logs.push(line)) });
    if (setup) setup(app);
    port = await app.listen(0);
  } catch (e) {
    // A server that never started leaves no data folder behind.
    fs.rmSync(dataDir, { recursive: true, force: true });
    throw e;
  }
  return {
    app,
    port,
    base: app.baseUrl(),
    dataDir,
    logs,
    // Resolves when a log line matching `re` has been written.
    async waitForLog(re, timeoutMs = 2000) {
      const until = Date.now() + timeoutMs;
      while (Date.now() < until) {
        const line = logs.find((l) => re.test(l));
        if (line) return line;
        await new Promise((r) => setTimeout(r, 10));
      }
      throw new Error(`no log line matching ${re}`);
    },
    async close() {
      await app.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

function basic(id, password) {
  return `Basic ${Buffer.from(`${id}:${password}`).toString('base64')}`;
}

// request(url, {method, body, authorization, headers}) → {status, headers, text, json}
function request(url, { method = 'POST', body, authorization, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
    const h = { ...headers };
    if (authorization) h.Authorization = authorization;
    if (data) {
      h['Content-Type'] = h['Content-Type'] || 'application/x-www-form-urlencoded';
      h['Content-Length'] = data.length;
    }
    // The time limit is one of silence on the connection, not of the whole request.
    const req = http.request(url, { method, headers: h, timeout: STALL_MS }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        const text = raw.toString('utf8');
        let json;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        resolve({ status: res.statusCode, headers: res.headers, raw, text, json });
      });
    });
    req.on('timeout', () => req.destroy(new Error('request timed out')));
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// The players' sockets of a suite on the server that server() gives, each opened with the
// player's credential, its "connection_ok" taken and authenticated ("user_auth_ok");
// closeAll() ends every one of them (for afterEach).
function socketsOf(server) {
  const assert = require('node:assert/strict');
  const { SioClient } = require('./sio-client');
  let open = [];
  async function socket(user, namespace) {
    const auth = { user_master_id: String(user.user_master_id), password: user.password };
    const c = await SioClient.connect(server().base.replace(/\/$/, '') + namespace, auth);
    open.push(c);
    assert.equal((await c.next()).event, 'connection_ok');
    c.emit('user_auth', [user.user_master_id]);
    assert.equal((await c.next()).event, 'user_auth_ok');
    return c;
  }
  return {
    socket,
    room: (user) => socket(user, '/room'),
    // The next event on c, which must be `event`; its payload.
    async next(c, event) {
      const got = await c.next();
      assert.equal(got.event, event);
      return got.payload;
    },
    // Nothing arrives on c within ms.
    async silent(c, ms = 200) {
      await assert.rejects(c.next({ timeoutMs: ms }), /no event in time/);
    },
    closeAll() {
      for (const c of open) c.close();
      open = [];
    },
  };
}

// A server for the tests of the enclosing suite, handed to `keep` (the suite's own `srv`) once
// started and closed afterwards with every socket opened through the returned helpers
// (socketsOf's). serverForEachTest starts a fresh one before each test, serverForTheSuite one
// for the whole suite. `options` goes to startServer; a function is called at each start for
// them, so that a suite can reset what they close over.
function serverFor(start, stop, keep, options) {
  let current;
  const sockets = socketsOf(() => current);
  start(async () => {
    current = await startServer(typeof options === 'function' ? options() : options);
    keep(current);
  });
  stop(async () => {
    sockets.closeAll();
    await current.close();
  });
  return sockets;
}
const serverForEachTest = (keep, options = {}) => {
  const { beforeEach, afterEach } = require('node:test');
  return serverFor(beforeEach, afterEach, keep, options);
};
const serverForTheSuite = (keep, options = {}) => {
  const { before, after } = require('node:test');
  return serverFor(before, after, keep, options);
};

module.exports = { startServer, request, basic, seedUsers, seedFile, socketsOf, serverForEachTest, serverForTheSuite, SUF, SEED, STALL_MS };
