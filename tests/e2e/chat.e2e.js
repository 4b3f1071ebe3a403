'use strict';
// End to end with two players who are mutual friends (seeded players 1 and 2, with no room
// of their own yet), by the host's replay scripts, in town 1 channel 1: A taps B's avatar
// and the one-to-one room opens titled with B's name; A sends a text and a stamp, which A
// sees come back from the server; B's talk list shows the new room with the badge 2, which
// clears once B has opened it; B writes in the area chat, which both area lists show and
// A's town shows in a balloon over B.
//   node chat.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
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
    put.run('channel_no', 1, 1);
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

describe('chat end to end', { timeout: 900000 }, () => {
  let server;
  let users;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite|server\.key/.test(path.basename(f)) });
    // Players 1 and 2 stay friends but lose their seeded pair room, so the room A opens is new
    // and B's badge counts only what A sends; no review prompt.
    const rooms = JSON.parse(fs.readFileSync(path.join(data, 'rooms.json'), 'utf8'));
    rooms.rooms = rooms.rooms.filter((r) => !(r.is_pair && r.members.includes(1) && r.members.includes(2)));
    fs.writeFileSync(path.join(data, 'rooms.json'), JSON.stringify(rooms));
    const review = JSON.parse(fs.readFileSync(path.join(data, 'review.json'), 'utf8'));
    fs.writeFileSync(path.join(data, 'review.json'), JSON.stringify({ ...review, enabled: false }));
    users = JSON.parse(fs.readFileSync(path.join(data, 'users.json'), 'utf8')).users;
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  it('a room opened from an avatar carries a text and a stamp, the badge clears, and an area message reaches both', async () => {
    const a = users.find((u) => u.user_master_id === 1);
    const b = users.find((u) => u.user_master_id === 2);
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    for (const u of [a, b]) await post(server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });

    const opening = fs.readFileSync(path.join(HERE, 'chat-open.txt'), 'utf8');
    const runs = ['a', 'b'].map((p, i) => {
      const script = path.join(outDir, `chat-${p}.txt`);
      fs.writeFileSync(script, opening + fs.readFileSync(path.join(HERE, `chat-${p}.txt`), 'utf8'));
      const writable = path.join(outDir, `writable-${p}`);
      fs.mkdirSync(writable);
      storeAccount(writable, [a, b][i]);
      return runHost(script, writable, server.url, `game-${p}`, () => {});
    });
    const [ra, rb] = await Promise.all(runs);
    assert.equal(ra.code, 0, `A:\n${ra.lines.slice(-20).join('\n')}`);
    assert.equal(rb.code, 0, `B:\n${rb.lines.slice(-20).join('\n')}`);
    for (const shot of ['a-room-open', 'a-sent', 'b-badge', 'b-room', 'b-badge-cleared', 'b-area', 'a-area', 'a-balloon']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }
    // What went out and what came back, as each game logged it: A's text and B's area
    // message left their bars, B's game got A's stamp as its picture path, and A's game got
    // B's area message with its balloon text.
    const logA = ra.lines.join('\n');
    const logB = rb.lines.join('\n');
    assert.match(logA, /入力：こんにちは/);
    assert.match(logB, /入力：やっほー/);
    assert.match(logB, /"talk_type":"stamp","comment":"download\/stamp\/1\/\d+\.png"/);
    assert.match(logA, /"comment_map":"やっほー"/);
    assert.match(logA, /mark a-sent /);
    assert.match(logB, /mark b-area-sent /);
  });
});
