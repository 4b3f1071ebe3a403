'use strict';
// End to end, by the host's replay script: a fresh writable folder and a fresh development
// server; the game, started from the Java side as on the phone (so the first start's
// archives are unpacked), goes through the title and the seven sign-up steps by taps and
// typed text to the town category map and from there into town 1, and the server afterwards
// holds the look the player chose.
//   node signup.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
// The server serves the art set, so the strips show the generated thumbnails and the
// preview the generated avatar.
// Screenshots of every step go to <output>/screenshots, the host's and the server's output
// beside them.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [java, jar, library, devserverDir, outDir, artDir] = process.argv.slice(2);
const HERE = __dirname;
const SHOTS = path.join(outDir, 'screenshots');
const STEPS = ['signup-1-name', 'signup-2-face', 'signup-3-confirm', 'signup-4-costume', 'signup-5-gacha',
  'signup-5-drawing', 'signup-6-result', 'signup-7-finish', 'signup-town-map', 'signup-town'];

function startServer(dataDir) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
    const child = spawn(process.execPath, [devserverDir, '--port', '0', '--data', dataDir, ...(artDir ? ['--art', artDir] : []), '--lifetime', '1200'], {
      stdio: ['ignore', 'pipe', log],
    });
    let out = '';
    // A loaded machine may take a while; a server that never announces itself is stopped,
    // so that it cannot keep this run alive.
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

describe('sign-up end to end', { timeout: 900000 }, () => {
  let server;
  let data;
  before(async () => {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(SHOTS, { recursive: true });
    data = path.join(outDir, 'server-data');
    fs.cpSync(path.join(devserverDir, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });
    server = await startServer(data);
  });
  after(() => server?.child.kill('SIGTERM'));

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');
  const requests = (endpoint) => serverLog().split('\n').filter((l) => l.includes(` ${endpoint} `)).length;

  it('walks from a fresh start through the seven steps and the town category map into a town and registers the chosen look', async () => {
    // The part before the sign-up scene is the title's own (its end-to-end run covers it); on
    // a heavily loaded machine its download may stall, so a run that stops there is tried
    // once more on a fresh folder. A failure from the sign-up on fails at once.
    const script = fs.readFileSync(path.join(HERE, 'signup.txt'), 'utf8').split('\n');
    const signUpLine = script.findIndex((l) => l.startsWith('until scene RegistrationScene')) + 1;
    const failedLine = (r) => Number((/script line (\d+):/.exec(r.lines.join('\n')) || [])[1] || 0);
    let run;
    for (let attempt = 1; attempt <= 2; attempt++) {
      const writable = path.join(outDir, `writable-${attempt}`);
      fs.mkdirSync(writable);
      run = await runHost('signup.txt', writable, server.url, `signup-${attempt}`);
      const line = failedLine(run);
      if (run.code === 0 || line === 0 || line > signUpLine) break;
    }
    assert.equal(run.code, 0, run.lines.slice(-20).join('\n'));
    for (const endpoint of ['user/get_avatar_list.php', 'user/check_user_data.php', 'user/update_registration_data.php',
      'user/finish_registration_data.php', 'town/get_category_list.php']) {
      assert.equal(requests(endpoint), 1, endpoint);
    }
    for (const shot of STEPS) assert.ok(fs.statSync(path.join(SHOTS, `${shot}.png`)).size > 1000, shot);
    assert.ok(requests('town/get_town_data.php') >= 1, 'the town was entered');
    assert.ok(requests('event/get_event_data.php') >= 1, "the town asked for its event");

    // What the server returns for the new account afterwards: the look chosen by the taps.
    const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
    const db = new Database(path.join(data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    try {
      const user = db.prepare("SELECT * FROM users WHERE user_name = 'はなこ'").get();
      assert.ok(user, 'the nickname is registered');
      assert.equal(user.sex, 2);
      assert.equal(user.registered, 1);
      const look = db.prepare('SELECT * FROM avatar_looks WHERE user_master_id = ?').get(user.user_master_id);
      assert.deepEqual(
        { hair: look.hair, eye: look.eye, mouth: look.mouth, head: look.head, upper_body: look.upper_body, lower_body: look.lower_body, set_body_flg: look.set_body_flg },
        { hair: 31, eye: 2, mouth: 1, head: 2, upper_body: 2, lower_body: 2, set_body_flg: 0 },
      );
    } finally {
      db.close();
    }
    assert.ok(!serverLog().includes('password='), 'no password in the server log');
  });
});
