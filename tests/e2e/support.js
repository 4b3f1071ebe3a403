'use strict';
// What every end-to-end run needs: a fresh output folder, a fresh development server on a
// copy of the seed data, the game started from the Java side as on the phone on a replay
// script, the device's key-value store filled as after sign-up, and the server reached as a
// player (HTTP and the room socket).
//   const run = require('./support').context(process.argv.slice(2));
// Arguments: <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const SUFFIX = '&application_version=1.01&os=android';

function context(argv) {
  const [java, jar, library, devserverDir, outDir, artDir] = argv;
  const shots = path.join(outDir, 'screenshots');

  // Empties the output folder; screenshots go to <output>/screenshots.
  function fresh() {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(shots, { recursive: true });
  }

  // A copy of the seed data without any earlier state; `edit(dir)` may change it before the
  // server starts. The store-review prompt is off unless `review` is true, since it would
  // cover the middle of the screen.
  function serverData({ review = false } = {}) {
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite|server\.key/.test(path.basename(f)) });
    if (!review) {
      const file = path.join(data, 'review.json');
      fs.writeFileSync(file, JSON.stringify({ ...JSON.parse(fs.readFileSync(file, 'utf8')), enabled: false }));
    }
    return data;
  }

  // The server stops by itself after `lifetime` seconds, so a stuck run cannot keep it alive.
  function startServer(dataDir, { lifetime = 1200 } = {}) {
    return new Promise((resolve, reject) => {
      const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
      const args = [devserverDir, '--port', '0', '--data', dataDir, '--lifetime', String(lifetime)];
      if (artDir) args.push('--art', artDir);
      const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', log] });
      let out = '';
      // A loaded machine may take a while; a server that never announces itself is stopped,
      // so that it cannot keep the run alive.
      const timer = setTimeout(() => {
        child.kill('SIGKILL');
        reject(new Error('the development server did not start'));
      }, 120000);
      child.stdout.on('data', (d) => {
        out += d;
        const m = /^port \d+ (http:\/\/\S+)/m.exec(out);
        if (m) {
          clearTimeout(timer);
          resolve({ child, url: m[1] });
        }
      });
      child.on('exit', (code) => reject(new Error(`the development server exited with ${code}`)));
    });
  }

  // Runs the game on a replay script (a path relative to tests/e2e, or absolute); onLine(text)
  // sees each output line as it comes; properties are the JVM's system properties (such as
  // the file the uploader stand-in picks); a game still running after killAfter ms is killed.
  // Resolves {code, signal, lines, times} when the game ends, times[i] being the seconds
  // from the start to lines[i].
  function runHost(script, writable, serverUrl, name, onLine = () => {}, { properties = {}, killAfter = 600000 } = {}) {
    return new Promise((resolve) => {
      const started = process.hrtime.bigint();
      const env = { ...process.env };
      if (process.env.QM_E2E_PRELOAD) env.LD_PRELOAD = process.env.QM_E2E_PRELOAD;
      const child = spawn(
        java,
        [
          '-Xmx256m',
          `-Djava.library.path=${path.dirname(library)}`,
          `-Dquillmoor.library=${library}`,
          ...Object.entries(properties).map(([k, v]) => `-D${k}=${v}`),
          '-cp',
          jar,
          'org.vantor.cpp.AppActivity',
          ...['--headless', '--server', serverUrl, '--writable', writable],
          ...['--script', path.resolve(__dirname, script), '--screenshot-dir', shots],
        ],
        { stdio: ['ignore', 'pipe', 'pipe'], env },
      );
      const lines = [];
      const times = [];
      const log = fs.createWriteStream(path.join(outDir, `${name}.log`));
      const take = (d) => {
        const t = Number(process.hrtime.bigint() - started) / 1e9;
        for (const text of d.toString().split('\n')) {
          if (!text) continue;
          lines.push(text);
          times.push(t);
          log.write(`${t.toFixed(3)} ${text}\n`);
          onLine(text);
        }
      };
      child.stdout.on('data', take);
      child.stderr.on('data', take);
      const killer = setTimeout(() => child.kill('SIGKILL'), killAfter);
      child.on('exit', (code, signal) => {
        clearTimeout(killer);
        log.end();
        resolve({ code, signal, lines, times });
      });
    });
  }

  // The engine's key-value store of a device that knows the account, agreed to the terms,
  // saw the town's explanations and last chose town 1 (types: 1 int, 3 text).
  function writeStore(writable, user, { channelNo = 1, withName = false } = {}) {
    fs.mkdirSync(writable, { recursive: true });
    const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
    const db = new Database(path.join(writable, 'KeyValueStore.sqlite'));
    try {
      db.exec('CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID');
      const put = db.prepare('INSERT OR REPLACE INTO entries (key, type, value) VALUES (?, ?, ?)');
      put.run('user_master_id', 3, String(user.user_master_id));
      put.run('password', 3, user.password);
      if (withName) put.run('user_name', 3, user.user_name);
      for (const key of ['tutorialStatus', 'useTermsStatus', 'town_id', 'tutorial_explanation_all_finish']) put.run(key, 1, 1);
      for (let i = 1; i <= 4; i++) put.run(`tutirial_explnation${i}`, 1, 1);
      put.run('channel_no', 1, channelNo);
    } finally {
      db.close();
    }
  }

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');
  // How many requests the server logged for an endpoint.
  const requests = (endpoint) => serverLog().split('\n').filter((l) => l.includes(` ${endpoint} `)).length;

  function assertShots(names) {
    for (const shot of names) assert.ok(fs.statSync(path.join(shots, `${shot}.png`)).size > 1000, shot);
  }

  return {
    java, jar, library, devserverDir, outDir, artDir, shots,
    fresh, serverData, startServer, runHost, writeStore, serverLog, requests, assertShots,
  };
}

// A form post as the player, with the game's credential; resolves the JSON answer.
async function post(base, user, route, fields) {
  const body = Object.entries({ user_master_id: user.user_master_id, ...fields })
    .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
    .join('&');
  const res = await fetch(`${base}${route}`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/x-www-form-urlencoded',
      Authorization: `Basic ${Buffer.from(`${user.user_master_id}:${user.password}`).toString('base64')}`,
    },
    body: body + SUFFIX,
  });
  if (res.status !== 200) throw new Error(`${route}: ${res.status}`);
  return res.json();
}

// The player's authenticated room socket.
async function roomSocket(devserverDir, base, user) {
  const { SioClient } = require(path.join(devserverDir, 'test', 'support', 'sio-client.js'));
  const c = await SioClient.connect(`${base}room`, { user_master_id: String(user.user_master_id), password: user.password });
  assert.equal((await c.next()).event, 'connection_ok');
  c.emit('user_auth', [user.user_master_id]);
  assert.equal((await c.next()).event, 'user_auth_ok');
  return c;
}

module.exports = { context, post, roomSocket };
