'use strict';
// End to end, by the host's replay script: the town capture and its share window, as the
// phone starts the game (the Java activity loads the library) against a fresh development
// server. The camera player (43) has played the events before the screenshot posting, so
// that is what runs in town 1; the day's login bonus is claimed beforehand, so that no
// popup covers the town. In one run (capture-share.txt): a capture shared to LINE and
// cancelled reports nothing; a capture shared to Facebook and cancelled finishes the event
// once and shows its reward. The Java side's calls come from its recorder's lines.
//   node capture.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, the host's and the server's output beside them.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

const [java, jar, library, devserverDir, outDir, artDir] = process.argv.slice(2);
const HERE = __dirname;
const SHOTS = path.join(outDir, 'screenshots');
const SITE = 'https://quillmoor.example/';
const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
const users = JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'users.json'), 'utf8')).users;
const camera = users.find((u) => u.user_master_id === 43);

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
    const args = [devserverDir, '--port', '0', '--data', dataDir, '--lifetime', '1200'];
    if (artDir) args.push('--art', artDir);
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', log] });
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
        '--headless', '--server', serverUrl, '--web-site', SITE, '--writable', writable,
        '--script', path.join(HERE, script), '--screenshot-dir', SHOTS],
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

// The engine's key-value store of a device signed up as the player (its types: 1 int, 3 text).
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

// Asks for town 1's data as the player once, which claims the day's login bonus.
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

describe('the town capture and its share window', { timeout: 900000 }, () => {
  let server;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    // The store-review prompt would cover the town.
    const review = path.join(data, 'review.json');
    fs.writeFileSync(review, JSON.stringify({ ...JSON.parse(fs.readFileSync(review, 'utf8')), enabled: false }));
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  it('a LINE share then cancel reports nothing; a Facebook share then cancel finishes the event once with its reward', async () => {
    assert.ok(camera, 'the camera player is seeded');
    await claimLoginBonus(server.url, camera);
    const writable = path.join(outDir, 'writable');
    writeStore(writable, camera);
    const run = await runHost('capture-share.txt', writable, server.url, 'capture');
    assert.equal(run.code, 0, run.lines.slice(-30).join('\n'));
    for (const shot of ['capture-town', 'capture-window', 'capture-line-cancelled', 'capture-facebook-shared', 'capture-reward']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }

    // What reached the Java side, in order: the LINE picture, then the Facebook picture with
    // the text and the web site, both the town's capture file.
    const capture = path.join(writable, 'screenShot.png');
    const shares = run.lines.filter((l) => /java stand-in: AppActivity\.open/.test(l));
    assert.deepEqual(shares.map((l) => l.replace(/^.*java stand-in: /, '').replace(/ on thread .*$/, '')), [
      `AppActivity.openLineWithImage(${capture})`,
      `AppActivity.openFaceBookWithImage(メッセージ, ${SITE}, ${capture})`,
    ]);

    // One finish, after the Facebook share: the LINE cancel sent none, and the Facebook
    // cancel was the first and only one (a second would have been logged as well).
    const serverLog = fs.readFileSync(path.join(outDir, 'server.log'), 'utf8').split('\n');
    const finishes = serverLog.filter((l) => / event\/finish_event\.php 200 /.test(l));
    assert.equal(finishes.length, 1, finishes.join('\n'));
    assert.ok(finishes[0].endsWith('user=43'), finishes[0]);
    assert.equal(serverLog.filter((l) => /event 6 \(screenshot_posting\) finished by user 43/.test(l)).length, 1);
    const marks = Object.fromEntries(run.lines.map((l) => /\bmark (\S+) ([0-9.]+)/.exec(l)).filter(Boolean).map((m) => [m[1], Number(m[2])]));
    assert.ok(marks['line-share'] < marks['facebook-share'], JSON.stringify(marks));
  });
});
