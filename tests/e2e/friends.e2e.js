'use strict';
// End to end with two players, by the host's replay scripts: two known accounts (A and B,
// seeded without friends) start from the title into town 1 and open the drawer's friend
// page; A and B then ask each other for friendship (emitted by the test on room sockets of
// their own accounts, opened before the games', so the server's pushes reach the games).
// Both pages show the other under "フレンド(1)" and each game shows its reward popup once;
// A swipes B's row open and releases B, and B's page drops A.
//   node friends.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, each game's and the server's output beside them.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [java, jar, library, devserverDir, outDir, artDir] = process.argv.slice(2);
const HERE = __dirname;
const SHOTS = path.join(outDir, 'screenshots');
const SUF = '&application_version=1.01&os=android';
const { SioClient } = require(path.join(devserverDir, 'test', 'support', 'sio-client.js'));

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
    const args = [devserverDir, '--port', '0', '--data', dataDir, '--lifetime', '1200'];
    if (artDir) args.push('--art', artDir);
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', log] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the development server did not start')), 20000);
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

// Runs the host on a script; onLine(text) sees each output line as it comes; resolves
// {code, lines} when the game ends.
function runHost(script, writable, serverUrl, name, onLine) {
  return new Promise((resolve) => {
    const env = { ...process.env };
    if (process.env.QM_E2E_PRELOAD) env.LD_PRELOAD = process.env.QM_E2E_PRELOAD;
    const child = spawn(
      java,
      [
        '-Xmx256m',
        `-Djava.library.path=${path.dirname(library)}`,
        `-Dquillmoor.library=${library}`,
        '-cp',
        jar,
        'org.vantor.cpp.AppActivity',
        ...['--headless', '--server', serverUrl, '--writable', writable],
        ...['--script', script, '--screenshot-dir', SHOTS],
      ],
      { stdio: ['ignore', 'pipe', 'pipe'], env },
    );
    const lines = [];
    const log = fs.createWriteStream(path.join(outDir, `${name}.log`));
    const take = (d) => {
      for (const text of d.toString().split('\n')) {
        if (!text) continue;
        lines.push(text);
        log.write(`${text}\n`);
        onLine(text);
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

// The game's key-value store of a device that already knows the account and has seen the
// terms and the town's explanations.
function storeAccount(writable, user) {
  const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
  const db = new Database(path.join(writable, 'KeyValueStore.sqlite'));
  try {
    db.exec('CREATE TABLE IF NOT EXISTS entries ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID');
    const put = db.prepare('INSERT OR REPLACE INTO entries (key, type, value) VALUES (?, ?, ?)');
    put.run('user_master_id', 3, String(user.user_master_id));
    put.run('password', 3, user.password);
    for (const key of ['tutorialStatus', 'useTermsStatus', 'town_id', 'tutorial_explanation_all_finish']) put.run(key, 1, 1);
    for (let i = 1; i <= 4; i++) put.run(`tutirial_explnation${i}`, 1, 1);
    put.run('channel_no', 1, 0);
  } finally {
    db.close();
  }
}

function post(base, user, route, fields) {
  const body = Object.entries({ user_master_id: user.user_master_id, ...fields })
    .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
    .join('&');
  return fetch(`${base}${route}`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/x-www-form-urlencoded',
      Authorization: `Basic ${Buffer.from(`${user.user_master_id}:${user.password}`).toString('base64')}`,
    },
    body: body + SUF,
  }).then((r) => r.json());
}

async function roomSocket(base, user) {
  const c = await SioClient.connect(`${base}room`, { user_master_id: String(user.user_master_id), password: user.password });
  assert.equal((await c.next()).event, 'connection_ok');
  c.emit('user_auth', [user.user_master_id]);
  assert.equal((await c.next()).event, 'user_auth_ok');
  return c;
}

describe('friends end to end', { timeout: 900000 }, () => {
  let server;
  let users;
  const sockets = [];
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite|server\.key/.test(path.basename(f)) });
    // Players 3 and 4 start without any follow edge; no review prompt.
    fs.writeFileSync(path.join(data, 'follows.json'), JSON.stringify({ follows: [[1, 2], [2, 1]] }));
    const review = JSON.parse(fs.readFileSync(path.join(data, 'review.json'), 'utf8'));
    fs.writeFileSync(path.join(data, 'review.json'), JSON.stringify({ ...review, enabled: false }));
    users = JSON.parse(fs.readFileSync(path.join(data, 'users.json'), 'utf8')).users;
    server = await startServer(data);
  });
  after(() => {
    for (const s of sockets) s.close();
    server?.child.kill('SIGTERM');
  });

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');

  it('two players befriend each other, see each other and the reward once, and a release reaches both', async () => {
    const a = users.find((u) => u.user_master_id === 3);
    const b = users.find((u) => u.user_master_id === 4);
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    for (const u of [a, b]) await post(server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 0 });
    const socketA = await roomSocket(server.url, a);
    const socketB = await roomSocket(server.url, b);
    sockets.push(socketA, socketB);

    const opening = fs.readFileSync(path.join(HERE, 'friends-open.txt'), 'utf8');
    const ready = { a: null, b: null };
    const waits = {};
    for (const p of ['a', 'b']) waits[p] = new Promise((resolve) => (ready[p] = resolve));
    const runs = ['a', 'b'].map((p, i) => {
      const script = path.join(outDir, `friends-${p}.txt`);
      fs.writeFileSync(script, opening.replaceAll('PLAYER', p) + fs.readFileSync(path.join(HERE, `friends-${p}.txt`), 'utf8'));
      const writable = path.join(outDir, `writable-${p}`);
      fs.mkdirSync(writable);
      storeAccount(writable, [a, b][i]);
      return runHost(script, writable, server.url, `game-${p}`, (line) => {
        if (line.includes('mark page-open ')) ready[p]();
      });
    });
    const opened = Promise.all([waits.a, waits.b]);
    const ended = Promise.all(runs);
    const first = await Promise.race([opened.then(() => 'opened'), ended.then(() => 'ended')]);
    if (first === 'ended') {
      const [ra, rb] = await ended;
      assert.fail(`a game ended before its friend page opened:\nA: ${ra.lines.slice(-12).join('\n')}\nB: ${rb.lines.slice(-12).join('\n')}`);
    }

    // A asks B, then B asks A back: each game's page hears "add" and "added".
    socketA.emit('follow_request', { gps_data: '', user_master_id: String(b.user_master_id) });
    await new Promise((r) => setTimeout(r, 1000));
    socketB.emit('follow_request', { gps_data: '', user_master_id: String(a.user_master_id) });

    const [ra, rb] = await ended;
    assert.equal(ra.code, 0, ra.lines.slice(-20).join('\n'));
    assert.equal(rb.code, 0, rb.lines.slice(-20).join('\n'));
    for (const shot of ['a-page-before', 'b-page-before', 'a-reward', 'b-reward', 'a-friends', 'b-friends', 'a-confirm',
      'a-released', 'b-after-release']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }
    const log = serverLog();
    // The release went out from A's game and the server told both.
    assert.match(log, new RegExp(`user=${a.user_master_id}: no longer follows nor is followed by ${b.user_master_id}`));
    assert.equal((log.match(/friend\/friend_area_present\.php/g) || []).length >= 2, true, 'each game asked about the reward');
    const rewards = await post(server.url, a, 'friend/friend_area_present.php', { friend_user_master_ids: String(b.user_master_id) });
    assert.deepEqual(rewards, { result_message: 'no_reward' }, 'no friendship is left to reward');
  });
});
