'use strict';
// End to end, by the host's replay scripts: the stamp shop and the present box as a person
// uses them. Two devices (two writable folders, seed players 40 and 41, whom no other run
// plays), each started from the Java side as on the phone against one fresh development
// server serving the art set, each entering town 1 from a stored account:
//   - すず buys a stamp package with her ticket and one with coins (shop-stamps.txt); the
//     server then holds both as hers and her coins 150 fewer;
//   - こはる pages through her presents and receives one, then the rest of the page
//     (shop-presents.txt); her box is then empty and her coins 180 more.
//   node shop.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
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
const SUF = '&application_version=1.01&os=android';
const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
const users = JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'users.json'), 'utf8')).users;
const byId = (id) => users.find((u) => u.user_master_id === id);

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

// The engine's key-value store of a device after sign-up in town 1 (its types: 1 int, 3 text).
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

// One POST as the player; the parsed reply.
function post(serverUrl, user, route, fields) {
  return new Promise((resolve, reject) => {
    const body = `user_master_id=${user.user_master_id}${fields}${SUF}`;
    const req = http.request(`${serverUrl}${route}`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/x-www-form-urlencoded',
        'Content-Length': Buffer.byteLength(body),
        Authorization: `Basic ${Buffer.from(`${user.user_master_id}:${user.password}`).toString('base64')}`,
      },
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        try {
          resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
        } catch (e) {
          reject(new Error(`${route}: ${res.statusCode} ${e.message}`));
        }
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}
const coins = async (serverUrl, user) => Number((await post(serverUrl, user, 'user/get_coin_data.php?', '')).coin);

describe('the stamp shop and the present box in the host', { timeout: 900000 }, () => {
  let server;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    // The store-review prompt would cover the middle of the town.
    const review = path.join(data, 'review.json');
    fs.writeFileSync(review, JSON.stringify({ ...JSON.parse(fs.readFileSync(review, 'utf8')), enabled: false }));
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  it('buys one stamp package with a ticket and one with coins, and receives every present once', async () => {
    const suzu = byId(40);
    const koharu = byId(41);
    // The day's login bonus first (town data as the player), so that its popup covers nothing.
    for (const u of [suzu, koharu]) await post(server.url, u, 'town/get_town_data.php', '&town_id=1&channel_no=1');
    const before = { suzu: await coins(server.url, suzu), koharu: await coins(server.url, koharu) };
    const a = path.join(outDir, 'writable-stamps');
    const b = path.join(outDir, 'writable-presents');
    writeStore(a, suzu);
    writeStore(b, koharu);
    const [stamps, presents] = await Promise.all([
      runHost('shop-stamps.txt', a, server.url, 'stamps'),
      runHost('shop-presents.txt', b, server.url, 'presents'),
    ]);
    assert.equal(stamps.code, 0, stamps.lines.slice(-20).join('\n'));
    assert.equal(presents.code, 0, presents.lines.slice(-20).join('\n'));
    for (const shot of ['stamps-shop', 'stamps-detail', 'stamps-confirm-ticket', 'stamps-bought-ticket', 'stamps-detail-owned',
      'stamps-confirm-coin', 'stamps-bought-coin', 'stamps-gacha-after', 'presents-page1', 'presents-page2',
      'presents-received-one', 'presents-received-all', 'presents-empty']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }

    // What the taps did, as the server holds it.
    for (const pkg of ['2', '3']) {
      assert.equal((await post(server.url, suzu, 'stamp_shop/get_stamp_list.php', `&id=${pkg}`)).purchase_flg, true, `package ${pkg}`);
    }
    assert.equal((await post(server.url, suzu, 'stamp_shop/get_stamp_list.php', '&id=2')).ticket_count, 0);
    assert.equal(await coins(server.url, suzu), before.suzu - 150);
    const box = await post(server.url, koharu, 'present/get_present_list.php?a=a', '&request_page=1');
    assert.deepEqual(box.present_item_list, {});
    assert.equal(await coins(server.url, koharu), before.koharu + 180);
  });
});
