'use strict';
// End to end, by the host's replay scripts: two players meet in a town. Two devices (two
// writable folders, two seeded accounts), each started from the Java side as on the phone,
// against one fresh development server serving the art set:
//   0. both players' login bonus of the day is claimed beforehand, so that no popup covers
//      the town;
//   1. the first device's store is given player 1's account, the agreed terms, the seen
//      explanations and town 1 (as after sign-up); a first run downloads the art and enters
//      the town;
//   2. its folder is copied for the second device, whose store then holds player 2's
//      account;
//   3. both run at once: each waits for the other's avatar in town 1 and channel 1; player
//      2 taps a point and walks there, on its own screen and on player 1's; player 2 leaves
//      and player 1 sees the avatar go.
//   node town.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

const [java, jar, library, devserverDir, outDir, artDir] = process.argv.slice(2);
const HERE = __dirname;
const SHOTS = path.join(outDir, 'screenshots');
const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
const users = JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'users.json'), 'utf8')).users;

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
    const child = spawn(process.execPath, [devserverDir, '--port', '0', '--data', dataDir, ...(artDir ? ['--art', artDir] : []), '--lifetime', '1200'], {
      stdio: ['ignore', 'pipe', log],
    });
    let out = '';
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

function runHost(script, writable, serverUrl, name) {
  return new Promise((resolve) => {
    const env = { ...process.env };
    if (process.env.QM_E2E_PRELOAD) env.LD_PRELOAD = process.env.QM_E2E_PRELOAD;
    const child = spawn(
      java,
      ['-Xmx256m', `-Djava.library.path=${path.dirname(library)}`, `-Dquillmoor.library=${library}`, '-cp', jar,
        'org.vantor.cpp.AppActivity',
        '--headless', '--server', serverUrl, '--writable', writable, '--script', path.join(HERE, script), '--screenshot-dir', SHOTS],
      { stdio: ['ignore', 'pipe', 'pipe'], env },
    );
    const lines = [];
    const log = fs.createWriteStream(path.join(outDir, `${name}.log`));
    const take = (d) => {
      for (const text of d.toString().split('\n')) {
        if (!text) continue;
        lines.push(text);
        log.write(`${text}\n`);
      }
    };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
    const killer = setTimeout(() => child.kill('SIGKILL'), 600000);
    child.on('exit', (code, signal) => {
      clearTimeout(killer);
      log.end();
      resolve({ code, signal, lines });
    });
  });
}

// The engine's key-value store of a device (its types: 1 int, 3 text).
function writeStore(writable, user) {
  fs.mkdirSync(writable, { recursive: true });
  const db = new Database(path.join(writable, 'KeyValueStore.sqlite'));
  try {
    db.exec('CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID');
    const put = db.prepare('INSERT OR REPLACE INTO entries (key, type, value) VALUES (?, ?, ?)');
    const text = { user_master_id: String(user.user_master_id), password: user.password, user_name: user.user_name };
    const ints = {
      tutorialStatus: 1, useTermsStatus: 1, town_id: 1, channel_no: 1, tutorial_explanation_all_finish: 1,
      tutirial_explnation1: 1, tutirial_explnation2: 1, tutirial_explnation3: 1, tutirial_explnation4: 1,
    };
    for (const [k, v] of Object.entries(text)) put.run(k, 3, v);
    for (const [k, v] of Object.entries(ints)) put.run(k, 1, v);
  } finally {
    db.close();
  }
}

// Asks for town 1's data as the player once, which claims the day's login bonus: its popup
// would otherwise cover the town on the player's first entry today.
function claimLoginBonus(serverUrl, user) {
  return new Promise((resolve, reject) => {
    const body = `user_master_id=${user.user_master_id}&town_id=1&channel_no=1&application_version=1.01&os=android`;
    const req = http.request(`${serverUrl}town/get_town_data.php`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/x-www-form-urlencoded',
        'Content-Length': Buffer.byteLength(body),
        Authorization: `Basic ${Buffer.from(`${user.user_master_id}:${user.password}`).toString('base64')}`,
      },
    }, (res) => {
      res.resume();
      res.on('end', () => (res.statusCode === 200 ? resolve() : reject(new Error(`town data: ${res.statusCode}`))));
    });
    req.on('error', reject);
    req.end(body);
  });
}

describe('two players meet in a town', { timeout: 900000 }, () => {
  let server;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    // The store-review prompt would cover the middle of the town on both screens.
    const review = path.join(data, 'review.json');
    fs.writeFileSync(review, JSON.stringify({ ...JSON.parse(fs.readFileSync(review, 'utf8')), enabled: false }));
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');

  it('each sees the other, a tap walks one on both screens, and one leaving disappears from the other', async () => {
    const [one, two] = users;
    for (const u of [one, two]) await claimLoginBonus(server.url, u);
    const a = path.join(outDir, 'writable-a');
    const b = path.join(outDir, 'writable-b');
    writeStore(a, one);
    const prepared = await runHost('town-prepare.txt', a, server.url, 'prepare');
    assert.equal(prepared.code, 0, prepared.lines.slice(-20).join('\n'));

    fs.cpSync(a, b, { recursive: true });
    for (const f of fs.readdirSync(b)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(b, f));
    writeStore(b, two);

    const [runA, runB] = await Promise.all([
      runHost('town-meet-a.txt', a, server.url, 'meet-a'),
      runHost('town-meet-b.txt', b, server.url, 'meet-b'),
    ]);
    assert.equal(runB.code, 0, `player 2:\n${runB.lines.slice(-20).join('\n')}`);
    assert.equal(runA.code, 0, `player 1:\n${runA.lines.slice(-20).join('\n')}`);
    for (const shot of ['prepare-town', 'meet-a-sees-b', 'meet-a-b-walks', 'meet-a-b-gone', 'meet-b-sees-a', 'meet-b-walked']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }
    // Both entered the same town and channel.
    const entered = serverLog().split('\n').filter((l) => / town\/get_town_data\.php 200 /.test(l));
    assert.ok(entered.some((l) => l.endsWith(`user=${one.user_master_id}`)) && entered.some((l) => l.endsWith(`user=${two.user_master_id}`)));
  });
});
