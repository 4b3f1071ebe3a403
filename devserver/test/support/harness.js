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
const { STALL_MS, stallLimited, until } = require('./waits');

const SUF = '&application_version=1.01&os=android';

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
  // Each awaiting waitForLog, told every line as it is written.
  const logWaiters = new Set();
  const onLine = (line) => {
    logs.push(line);
    for (const w of [...logWaiters]) w(line);
  };
  let app;
  let port;
  try {
    app = createApp({ dataDir, artDir, families, limits, now, log: createLog(onLine) });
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
    // Resolves with the first log line matching `re`, once it has been written.
    waitForLog(re) {
      const line = logs.find((l) => re.test(l));
      if (line) return Promise.resolve(line);
      const wait = stallLimited(`no log line matching ${re}`);
      const waiter = (l) => {
        if (re.test(l)) wait.resolve(l);
      };
      logWaiters.add(waiter);
      return wait.promise.finally(() => logWaiters.delete(waiter));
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

// The seeded player of an id, and its Basic credential.
const seededUser = (id) => seedUsers().find((u) => u.user_master_id === id);
const basicOf = (id) => basic(id, seededUser(id).password);

// Two request tokens for the spending requests ("X-Request-Token"), a first and another.
const TOKEN_A = '0123456789abcdef0123456789abcdef';
const TOKEN_B = 'fedcba9876543210fedcba9876543210';

// The seeded player `id` posts `body` to rel on srv's server with its credential and, where
// given, a request token; → the answer's JSON.
async function postAs(srv, rel, id, body, token) {
  const headers = token === undefined ? {} : { 'X-Request-Token': token };
  return (await request(`${srv.base}${rel}`, { body, authorization: basicOf(id), headers })).json;
}

// Each field of record named in types has the JSON type given there ("string", "number",
// "boolean", "object"), as the client reads it.
function assertFieldTypes(record, types, what) {
  const assert = require('node:assert/strict');
  const got = Object.fromEntries(Object.keys(types).map((k) => [k, typeof record[k]]));
  assert.deepEqual(got, types, what);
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
    // Nothing arrives on c before the answer to an event sent after everything so far: the
    // server handles a socket's events in order, each to its end at once (the handlers do
    // not wait on anything), and answers a repeated "user_auth" with "user_auth_ok" alone,
    // so whatever the earlier events sent to c comes first. (Sent after the other player's
    // event has had its own answer, it speaks for that one too.)
    async silent(c) {
      c.emit('user_auth', [Number(c.auth.user_master_id)]);
      const got = await c.next();
      assert.equal(got.event, 'user_auth_ok', `nothing but the answer to a later event, got "${got.event}"`);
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

module.exports = { assertFieldTypes, startServer, request, basic, basicOf, seededUser, postAs, TOKEN_A, TOKEN_B, seedUsers, seedFile, socketsOf, serverForEachTest, serverForTheSuite, until, SUF, SEED, STALL_MS };
