'use strict';
// End to end, by the host's replay script: a fresh writable folder and a fresh development
// server; the game, started by the Java activity as on the phone, registers, downloads and
// unpacks the art set, accepts the terms and reaches the sign-up scene; a second start of
// the same folder goes through the user check instead.
//   node title.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// The art set is the build's generated tree, which the server serves (--art).
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
// Screenshots go to <output>/screenshots, the host's and the server's output beside them,
// and the cold-start figures (seconds from starting the host) to <output>/figures.txt.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [java, jar, library, devserverDir, outDir, artDir] = process.argv.slice(2);
const HERE = __dirname;
const SHOTS = path.join(outDir, 'screenshots');

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
    const args = [devserverDir, '--port', '0', '--data', dataDir, '--lifetime', '1200'];
    if (artDir) args.push('--art', artDir);
    const child = spawn(process.execPath, args, {
      stdio: ['ignore', 'pipe', log],
    });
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

// Runs the host on a script; resolves {code, lines: [{t, text}]} (t: seconds since spawn).
function runHost(script, writable, serverUrl, name) {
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
        '-cp',
        jar,
        'org.vantor.cpp.AppActivity',
        ...['--headless', '--server', serverUrl, '--writable', writable],
        ...['--script', path.join(HERE, script), '--screenshot-dir', SHOTS],
      ],
      { stdio: ['ignore', 'pipe', 'pipe'], env },
    );
    const lines = [];
    const log = fs.createWriteStream(path.join(outDir, `${name}.log`));
    const take = (d) => {
      const t = Number(process.hrtime.bigint() - started) / 1e9;
      for (const text of d.toString().split('\n')) {
        if (!text) continue;
        lines.push({ t, text });
        log.write(`${t.toFixed(3)} ${text}\n`);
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

const markOf = (run, label) => run.lines.find((l) => l.text.includes(`mark ${label} `));

describe('title end to end', { timeout: 900000 }, () => {
  let server;
  let writable;
  const figures = [];
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    const data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    writable = path.join(outDir, 'writable');
    fs.mkdirSync(writable);
    server = await startServer(data);
  });
  after(() => {
    server?.child.kill('SIGTERM');
    fs.writeFileSync(path.join(outDir, 'figures.txt'), figures.join('\n') + '\n');
    for (const f of figures) console.log(f);
  });

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');
  const requests = (endpoint) => serverLog().split('\n').filter((l) => l.includes(` ${endpoint} `)).length;

  it('registers, downloads the art set, accepts the terms and reaches the sign-up scene', async () => {
    const run = await runHost('title-first-start.txt', writable, server.url, 'first-start');
    assert.equal(run.code, 0, run.lines.slice(-15).map((l) => l.text).join('\n'));
    assert.equal(requests('user/user_regist.php'), 1);
    assert.equal(requests('user/user_check.php'), 0);
    assert.ok(requests('download/dl_list.php') >= 1);
    assert.ok(requests('files/other.zip') + requests('files/town1.zip') >= 1, 'the first-run archives were fetched');
    // The archives were unpacked into the writable folder (and removed).
    const resources = path.join(writable, 'Resources');
    const unpacked = fs.readdirSync(resources, { recursive: true }).filter((f) => fs.statSync(path.join(resources, f)).isFile());
    assert.ok(unpacked.some((f) => f.startsWith('download/Avatar/')), 'avatar parts unpacked');
    assert.ok(unpacked.some((f) => f.startsWith('download/Town/')), 'town art unpacked');
    assert.ok(!unpacked.some((f) => f.endsWith('.zip')), 'no archive left');
    figures.push(`first start: ${unpacked.length} files unpacked`);
    for (const shot of ['title-opening', 'title-tap-to-start', 'terms', 'signup']) {
      assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    }
    for (const label of ['title', 'tap-to-start', 'signup']) {
      const m = markOf(run, label);
      assert.ok(m, label);
      figures.push(`first start: ${label} after ${m.t.toFixed(2)} s`);
    }
    assert.ok(!serverLog().includes('password='), 'no password in the server log');
  });

  it('goes through the user check on the second start of the same folder', async () => {
    const before = requests('user/user_regist.php');
    const run = await runHost('title-second-start.txt', writable, server.url, 'second-start');
    assert.equal(run.code, 0, run.lines.slice(-15).map((l) => l.text).join('\n'));
    assert.equal(requests('user/user_regist.php'), before);
    assert.equal(requests('user/user_check.php'), 1);
    for (const shot of ['second-title', 'second-signup']) assert.ok(fs.existsSync(path.join(SHOTS, `${shot}.png`)), shot);
    for (const label of ['tap-to-start', 'signup']) {
      const m = markOf(run, label);
      assert.ok(m, label);
      figures.push(`second start: ${label} after ${m.t.toFixed(2)} s`);
    }
  });
});
