'use strict';
// End to end with two players on one board, by the host's replay scripts, against one fresh
// development server serving the art set:
//   1. player A (さくら) walks from the town's start to the Square board, opens the writer
//      from the write bar, attaches a picture through the upload overlay (the uploader
//      stand-in sends the file of "quillmoor.upload.file") and posts it;
//   2. player B (たける) opens the same board: within one poll it shows A's post with its
//      tile; B taps the grey heart, and the like reply turns it red;
//   3. A opens the board again and reads the count (1) beside the heart.
//   node board.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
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
const { placeholderPng } = require(path.join(devserverDir, 'lib', 'png.js'));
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

function runHost(script, writable, serverUrl, name, uploadFile) {
  return new Promise((resolve) => {
    const env = { ...process.env };
    if (process.env.QM_E2E_PRELOAD) env.LD_PRELOAD = process.env.QM_E2E_PRELOAD;
    const child = spawn(
      java,
      ['-Xmx256m', `-Djava.library.path=${path.dirname(library)}`, `-Dquillmoor.library=${library}`,
        ...(uploadFile ? [`-Dquillmoor.upload.file=${uploadFile}`] : []), '-cp', jar,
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

// Town 1's data asked once as the player claims the day's login bonus, whose popup would
// otherwise cover the town.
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

describe('two players on one board', { timeout: 900000 }, () => {
  let server;
  let data;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    const review = path.join(data, 'review.json');
    fs.writeFileSync(review, JSON.stringify({ ...JSON.parse(fs.readFileSync(review, 'utf8')), enabled: false }));
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');
  const ok = (run, who) => assert.equal(run.code, 0, `${who}:\n${run.lines.slice(-25).join('\n')}`);

  it('A posts a picture, B sees it with its tile within one poll and likes it, A reads (1)', async () => {
    const [one, two] = users;
    for (const u of [one, two]) await claimLoginBonus(server.url, u);
    const picture = path.join(outDir, 'picked.png');
    fs.writeFileSync(picture, placeholderPng({ width: 480, height: 320, box: [60, 40, 360, 240], shape: 'ellipse', rgba: [230, 90, 60, 255] }));
    const a = path.join(outDir, 'writable-a');
    const b = path.join(outDir, 'writable-b');
    writeStore(a, one);
    ok(await runHost('town-prepare.txt', a, server.url, 'prepare'), 'prepare');
    fs.cpSync(a, b, { recursive: true });
    for (const f of fs.readdirSync(b)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(b, f));
    writeStore(b, two);

    ok(await runHost('board-a-post.txt', a, server.url, 'a-post', picture), 'player A posting');
    const store = new Database(path.join(data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    let post;
    try {
      post = store.prepare("SELECT * FROM thread_posts WHERE comment = '広場の写真です' AND removed = 0").get();
      assert.ok(post, 'the post was stored');
      assert.equal(post.user_master_id, one.user_master_id);
      assert.equal(post.category_sub_id, 1);
      const images = store.prepare('SELECT * FROM thread_post_images WHERE write_thread_id = ?').all(post.write_thread_id);
      assert.equal(images.length, 1);
      assert.equal(images[0].type, 'picture');
    } finally {
      store.close();
    }

    ok(await runHost('board-b-like.txt', b, server.url, 'b-like'), 'player B liking');
    const after = new Database(path.join(data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    try {
      const likes = after.prepare('SELECT user_master_id FROM thread_likes WHERE write_thread_id = ?').all(post.write_thread_id);
      assert.deepEqual(likes.map((l) => l.user_master_id), [two.user_master_id]);
    } finally {
      after.close();
    }
    // B's board fetched the tile's picture (the picture fetches name no user: they come
    // after B's first request).
    const log = serverLog();
    assert.match(log.slice(log.indexOf('user=2')), /upload\/get_image_by_upload_image_reference_id\.php 200/);

    ok(await runHost('board-a-reads.txt', a, server.url, 'a-reads'), 'player A reading');
    for (const shot of ['board-a-writer', 'board-a-posted', 'board-b-sees', 'board-b-liked', 'board-a-reads']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }
  });
});
