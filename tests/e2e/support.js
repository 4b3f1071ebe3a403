'use strict';
// What every end-to-end run needs: a fresh output folder, a fresh development server on a
// copy of the seed data, the game started from the Java side as on the phone on a replay
// script, the device's key-value store filled as after sign-up, and the server reached as a
// player (HTTP and the room socket).
//   const run = require('./support').context(process.argv.slice(2));
// Arguments: <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
const assert = require('node:assert/strict');
const { execFile, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const SUFFIX = '&application_version=1.01&os=android';

// How long a peer (the game, the server, a socket) may show no sign of progress before a
// wait gives up: minutes, so that only a hung peer trips it, never a loaded machine. A run
// itself has no time limit: the replay scripts advance the game's own time.
const STALL_MS = 5 * 60 * 1000;
// A windowed run shows the 720x1280 screen at half size, which fits the X server that
// startDisplay() makes.
const WINDOW_SCALE = 0.5;

// Fails unless the game (what runHost resolved) exited with status 0, showing the end of its
// output after `who` when given.
function assertExited(game, who = '') {
  assert.equal(game.code, 0, `${who ? `${who}:\n` : ''}${game.lines.slice(-25).join('\n')}`);
}

// CPU time (user + system, in clock ticks) a process has used so far, or null once it is gone.
function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return null;
  }
}

// Watches a child process for progress: output it made (the caller calls saw()) or CPU time
// it used, at least a hundredth of a core (an idle JVM's own threads use less than that).
// onStall() runs once when neither came for `limit` ms; a game that is only slow keeps
// drawing frames and is never stopped.
function watchProgress(pid, onStall, limit = STALL_MS) {
  const every = Math.min(5000, limit / 4);
  // Clock ticks are hundredths of a second on Linux.
  const busy = (every / 1000) * 100 * 0.01;
  let last = Date.now();
  let ticks = cpuTicks(pid);
  const timer = setInterval(() => {
    const now = cpuTicks(pid);
    if (now !== null && ticks !== null && now - ticks >= busy) last = Date.now();
    ticks = now;
    if (Date.now() - last >= limit) {
      clearInterval(timer);
      onStall();
    }
  }, every);
  return {
    saw() {
      last = Date.now();
    },
    stop() {
      clearInterval(timer);
    },
  };
}

// A child this process started is stopped when this process ends, however it ends, so that
// a failed run leaves no game or server behind.
const children = new Set();
process.on('exit', () => {
  for (const c of children) c.kill('SIGKILL');
});
function stopAtExit(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
}

// Resolves once pred() (which may be async) holds, asked every 100 ms; fails naming `what`
// when it did not come true for `limit` ms. For state a real peer makes (the server's store,
// its answers), whose progress the test cannot drive.
async function until(pred, what, limit = STALL_MS) {
  const end = Date.now() + limit;
  for (;;) {
    if (await pred()) return;
    if (Date.now() >= end) assert.fail(`never: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The next event `name` on a socket (others are skipped), waiting as long as a peer may stall.
async function nextEvent(socket, name) {
  for (;;) {
    const e = await socket.next({ timeoutMs: STALL_MS });
    if (e.event === name) return e;
  }
}

function context(argv) {
  const [java, jar, library, devserverDir, outDir, artDir] = argv;
  const shots = path.join(outDir, 'screenshots');
  // The games of one run pace each other here: a script's "mark L" leaves a file L, and
  // "await L" waits for it, so that a player acts once the other has, however slow the
  // machine. The test leaves marks of its own with mark(L).
  const marks = path.join(outDir, 'marks');

  // Empties the output folder; screenshots go to <output>/screenshots.
  function fresh() {
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.mkdirSync(shots, { recursive: true });
    fs.mkdirSync(marks);
  }

  // Leaves the mark `label` for the scripts that await it (written whole, then renamed).
  function mark(label) {
    const at = path.join(marks, label);
    fs.writeFileSync(`${at}.part`, `${label}\n`);
    fs.renameSync(`${at}.part`, at);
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

  // The server stops by itself after `lifetime` seconds, so that a run killed from outside
  // cannot leave it behind; the default lies well beyond any run's length.
  function startServer(dataDir, { lifetime = 7200 } = {}) {
    return new Promise((resolve, reject) => {
      const log = fs.openSync(path.join(outDir, 'server.log'), 'w');
      // The games run on their own clock, which a busy machine slows below the wall's: the
      // towns keep a player who sends nothing for minutes instead of 30 s, so that a slow
      // game is not dropped between two of its live commands.
      const args = [devserverDir, '--port', '0', '--data', dataDir, '--lifetime', String(lifetime), '--silence', '600'];
      if (artDir) args.push('--art', artDir);
      const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', log] });
      fs.closeSync(log);
      stopAtExit(child);
      let out = '';
      // However long a loaded machine takes: the server either prints its port or exits.
      child.stdout.on('data', (d) => {
        out += d;
        const m = /^port \d+ (http:\/\/\S+)/m.exec(out);
        if (m) resolve({ child, url: m[1] });
      });
      child.on('exit', (code, signal) =>
        reject(new Error(`the development server exited (${signal || code}) before it listened:\n${serverLog().slice(-2000)}`)));
    });
  }

  // The suite's development server on a fresh copy of the seed data (after fresh()), which
  // edit(dataDir) may change first; stopped after the suite, with the sockets a test keeps in
  // suite.sockets. suite.users are the seeded players, suite.data the server's folder.
  function serverForTheSuite({ review = false, edit = null } = {}) {
    const { before, after } = require('node:test');
    const suite = { server: null, data: null, users: null, sockets: [] };
    before(async () => {
      fresh();
      suite.data = serverData({ review });
      if (edit) await edit(suite.data);
      suite.users = JSON.parse(fs.readFileSync(path.join(suite.data, 'users.json'), 'utf8')).users;
      suite.server = await startServer(suite.data);
    });
    after(() => {
      for (const s of suite.sockets) s.close();
      suite.server?.child.kill('SIGTERM');
    });
    return suite;
  }

  // The rows `sql` selects from the server's store, read beside it.
  function stored(sql, ...args) {
    const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
    const db = new Database(path.join(outDir, 'server-data', 'state.sqlite'), { readonly: true, fileMustExist: true });
    try {
      return db.prepare(sql).all(...args);
    } finally {
      db.close();
    }
  }

  // Runs the game on a replay script (a path relative to tests/e2e, or absolute); onLine(text,
  // child) sees each output line as it comes (child: the game's process); properties are the
  // JVM's system properties (such as the file the uploader stand-in picks). The script
  // advances the game's own time, so a run takes as long as the machine needs; only a game
  // that stalls (no output and no CPU time for STALL_MS) is killed. `display` runs it in a
  // window on that X display instead of headless. Resolves {code, signal, stalled, lines, times} when the game ends, times[i]
  // being the seconds from the start to lines[i].
  function runHost(script, writable, serverUrl, name, onLine = () => {}, { properties = {}, display = null } = {}) {
    return new Promise((resolve) => {
      const started = process.hrtime.bigint();
      const env = { ...process.env };
      if (process.env.QM_E2E_PRELOAD) env.LD_PRELOAD = process.env.QM_E2E_PRELOAD;
      if (display) env.DISPLAY = display;
      const view = display ? ['--scale', String(WINDOW_SCALE)] : ['--headless'];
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
          ...view, '--server', serverUrl, '--writable', writable,
          ...['--script', path.resolve(__dirname, script), '--screenshot-dir', shots, '--marks', marks],
        ],
        { stdio: ['ignore', 'pipe', 'pipe'], env },
      );
      stopAtExit(child);
      const lines = [];
      const times = [];
      const log = fs.createWriteStream(path.join(outDir, `${name}.log`));
      let stalled = false;
      const watch = watchProgress(child.pid, () => {
        stalled = true;
        const text = `e2e: no output and no CPU time for ${STALL_MS / 1000} s, stopping the game`;
        lines.push(text);
        times.push(Number(process.hrtime.bigint() - started) / 1e9);
        log.write(`${text}\n`);
        child.kill('SIGKILL');
      });
      // Each stream is cut into lines of its own, so that a line split across two reads
      // stays one line.
      const reader = () => {
        let partial = '';
        const take = (d) => {
          watch.saw();
          const t = Number(process.hrtime.bigint() - started) / 1e9;
          const parts = (partial + d).split('\n');
          partial = parts.pop();
          for (const text of parts) {
            if (!text) continue;
            lines.push(text);
            times.push(t);
            log.write(`${t.toFixed(3)} ${text}\n`);
            onLine(text, child);
          }
        };
        return { take, flush: () => partial && take('\n') };
      };
      const streams = [reader(), reader()];
      // Decoded per stream, so that a character split across two reads stays whole.
      child.stdout.setEncoding('utf8').on('data', streams[0].take);
      child.stderr.setEncoding('utf8').on('data', streams[1].take);
      // "close" comes after both streams ended, so no output is lost.
      child.on('close', (code, signal) => {
        watch.stop();
        for (const s of streams) s.flush();
        log.end();
        resolve({ code, signal, stalled, lines, times });
      });
    });
  }

  // The engine's key-value store of a device that knows the account, agreed to the terms,
  // saw the town's explanations and last chose town 1 on the category map, which stores the
  // town's name beside its id (types: 1 int, 3 text).
  function writeStore(writable, user, { channelNo = 1, withName = false } = {}) {
    const towns = JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'towns.json'), 'utf8')).towns;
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
      put.run('town_name', 3, towns['1'].name);
      put.run('channel_no', 1, channelNo);
    } finally {
      db.close();
    }
  }

  // The seeded players of the server's data (data/users.json).
  const seedUsers = () => JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'users.json'), 'utf8')).users;

  const serverLog = () => fs.readFileSync(path.join(outDir, 'server.log'), 'utf8');
  // How many requests the server logged for an endpoint.
  const requests = (endpoint) => serverLog().split('\n').filter((l) => l.includes(` ${endpoint} `)).length;

  function assertShots(names) {
    for (const shot of names) assert.ok(fs.statSync(path.join(shots, `${shot}.png`)).size > 1000, shot);
  }

  return {
    java, jar, library, devserverDir, outDir, artDir, shots,
    fresh, mark, serverData, startServer, serverForTheSuite, stored, runHost, writeStore, seedUsers, serverLog, requests,
    assertShots,
  };
}

// An X server of its own for a run in a real window: Xvfb on the first free display number
// (it picks and reports the number itself, so parallel runs never collide). Resolves
// {display, stop()}; stop() resolves once the server is gone (its lock and socket removed).
function startDisplay({ width = 800, height = 1400 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    stopAtExit(child);
    const gone = new Promise((r) => child.on('exit', r));
    let number = '';
    let err = '';
    child.stdio[3].on('data', (d) => {
      number += d;
      if (number.endsWith('\n')) {
        resolve({
          display: `:${number.trim()}`,
          stop: () => {
            child.kill('SIGTERM');
            return gone;
          },
        });
      }
    });
    child.stderr.on('data', (d) => {
      err += d;
    });
    child.on('error', (e) => reject(new Error(`Xvfb: ${e.message} (scripts/setup installs it)`)));
    child.on('exit', (code) => reject(new Error(`Xvfb exited (${code}) before it took a display:\n${err}`)));
  });
}

function xdotool(display, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...process.env, DISPLAY: display } }, (e, stdout, stderr) =>
      (e ? reject(new Error(`xdotool ${args.join(' ')}: ${e.message} ${stderr}`)) : resolve(stdout)));
  });
}

// A press and release of the left mouse button, as a person clicks, at a design point
// (720x1280, origin bottom left, y up, like the replay scripts' taps) of the window that
// the game process `pid` shows on `display`, scaled to the window's size.
async function click(display, pid, [x, y]) {
  const [win] = (await xdotool(display, ['search', '--pid', String(pid)])).trim().split('\n');
  const geometry = Object.fromEntries((await xdotool(display, ['getwindowgeometry', '--shell', win]))
    .trim().split('\n').map((l) => l.split('=')));
  const px = Math.round((x * Number(geometry.WIDTH)) / 720);
  const py = Math.round(((1280 - y) * Number(geometry.HEIGHT)) / 1280);
  // The button stays down a tenth of a second, so that the press and the release come in
  // different frames, as a finger's do.
  await xdotool(display, ['mousemove', '--window', win, String(px), String(py), 'mousedown', '1', 'sleep', '0.1', 'mouseup', '1']);
}

// The pixels of an 8-bit RGB or RGBA PNG without interlacing, as the host saves its
// screenshots: {width, height, rgba(x, y) -> [r, g, b, a]}, y counted from the top.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  const chunks = [];
  let header = null;
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    else if (type === 'IDAT') chunks.push(body);
    at += 12 + length;
  }
  assert.ok(header && header.depth === 8 && [2, 6].includes(header.colour) && header.interlace === 0, `${file}: not an 8-bit RGB(A) PNG`);
  const { width, height } = header;
  const bpp = header.colour === 6 ? 4 : 3;
  const stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? out[y * stride + i - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? out[(y - 1) * stride + i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 0xff;
    }
  }
  const rgba = (x, y) => {
    const i = y * stride + x * bpp;
    return [out[i], out[i + 1], out[i + 2], bpp === 4 ? out[i + 3] : 255];
  };
  return { width, height, rgba };
}

// The share of the pixels in a box ([x0, y0, x1, y1), from the top left) that clearly differ
// between two pictures of the same size.
function differingShare(one, two, [x0, y0, x1, y1]) {
  assert.deepEqual([one.width, one.height], [two.width, two.height]);
  let differ = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const p = one.rgba(x, y);
      const q = two.rgba(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 48) differ++;
    }
  }
  return differ / ((x1 - x0) * (y1 - y0));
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
  const c = await SioClient.connect(`${base}room`, { user_master_id: String(user.user_master_id), password: user.password },
    { timeoutMs: STALL_MS });
  assert.equal((await c.next({ timeoutMs: STALL_MS })).event, 'connection_ok');
  c.emit('user_auth', [user.user_master_id]);
  assert.equal((await c.next({ timeoutMs: STALL_MS })).event, 'user_auth_ok');
  return c;
}

module.exports = { STALL_MS, assertExited, context, post, roomSocket, until, nextEvent, watchProgress, readPng, differingShare, startDisplay, click };
