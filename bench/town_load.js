#!/usr/bin/env node
'use strict';
// Load on the development server's town relay: N simulated players (default 50) in one
// channel of one town, each walking to a new point every 2 s and sending "live:" every
// 11 s, for a bounded time (default 60 s), on loopback only. The test run has a short run of
// a few players; the figures come from a full one:
//
//   node bench/town_load.js [--players 50] [--seconds 60] [--move-every 2]
//
// The server runs as a child process on a temporary copy of the seed data with generated
// accounts beside the seeded ones (the seeded rooms and events name those). Every client checks that it receives every other player's moves (and its own
// echo) exactly once and in the order they were sent; the report gives the relay's CPU
// (user + system time of the server process over the run, per second and per relayed
// command) and the delay from send to arrival (p50, p99, max) over all deliveries.
// Exits 1 when a move was lost, repeated or out of order, 2 on a setup failure.

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');

const ROOT = path.join(__dirname, '..');
const { SioClient } = require(path.join(ROOT, 'devserver', 'test', 'support', 'sio-client'));

function parseArgs(argv) {
  const args = { players: 50, seconds: 60, moveEvery: 2 };
  for (let i = 0; i < argv.length; i += 2) {
    const key = { '--players': 'players', '--seconds': 'seconds', '--move-every': 'moveEvery' }[argv[i]];
    const value = Number(argv[i + 1]);
    if (!key || !Number.isFinite(value) || value <= 0) {
      process.stderr.write('usage: node bench/town_load.js [--players N] [--seconds S] [--move-every S]\n');
      process.exit(2);
    }
    args[key] = value;
  }
  args.players = Math.min(Math.floor(args.players), 200);
  args.seconds = Math.min(args.seconds, 600);
  return args;
}

// How long a setup step or the last deliveries may take on a loaded machine before the run
// counts as stuck.
const STALL_MS = 60000;

// A copy of the seed data (without a store left there by a manual run) whose users are the
// seeded ones and, after them, the simulated players.
function makeData(dir, players) {
  fs.cpSync(path.join(ROOT, 'devserver', 'data'), dir, { recursive: true, filter: (f) => !/state\.sqlite|server\.key/.test(path.basename(f)) });
  const file = path.join(dir, 'users.json');
  const seeded = JSON.parse(fs.readFileSync(file, 'utf8'));
  const first = Math.max(...seeded.users.map((u) => u.user_master_id)) + 1;
  const users = [];
  for (let i = 0; i < players; i += 1) {
    const id = first + i;
    users.push({ user_master_id: id, password: crypto.randomBytes(9).toString('hex'), user_name: `player${id}`, comment: '', coins: 0, sex: 1 + (id % 2) });
  }
  fs.writeFileSync(file, JSON.stringify({ ...seeded, users: [...seeded.users, ...users] }));
  return users;
}

// The server logs to its error output; a server that stops before it listens has its last
// lines in the error, so a refused start says why.
function startServer(dataDir, lifetime) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'devserver'), '--port', '0', '--data', dataDir, '--lifetime', String(lifetime)], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /^port (\d+) (\S+)/.exec(out);
      if (m) resolve({ child, base: m[2] });
    });
    child.stderr.on('data', (chunk) => {
      err = (err + chunk).slice(-4000);
    });
    child.on('exit', (code) => reject(new Error(`the server stopped (${code}) before it listened:\n${err}`)));
  });
}

// User and system CPU seconds of a process so far (Linux).
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const ticks = Number(fields[11]) + Number(fields[12]);
  return ticks / 100;
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// The temporary data folder and the server go away however the run ends.
async function main() {
  const args = parseArgs(process.argv.slice(2));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-town-load-'));
  let child = null;
  try {
    const users = makeData(dir, args.players);
    // The lifetime only stops a server whose tool was killed; the tool stops it itself.
    const server = await startServer(dir, Math.ceil(args.seconds) + 3600);
    child = server.child;
    return await load(args, dir, users, child, server.base);
  } finally {
    if (child && child.exitCode === null) child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function load(args, dir, users, child, base) {
  // The first town of the table (keyed by town id).
  const [T, town] = Object.entries(JSON.parse(fs.readFileSync(path.join(dir, 'towns.json'), 'utf8')).towns)[0];
  const C = 1;
  const url = `${base}area/${T}/${C}`;

  // sent[u] = [{point, at}], in order; got[receiver][sender] = index of the next expected move.
  const sent = new Map();
  const expected = new Map();
  const delays = [];
  const faults = [];
  let delivered = 0;
  const clients = [];
  for (const u of users) {
    const c = await SioClient.connect(url, { user_master_id: String(u.user_master_id), password: u.password }, { timeoutMs: STALL_MS });
    if ((await c.next({ timeoutMs: STALL_MS })).event !== 'connection_ok') throw new Error('no connection_ok');
    c.emit('user_auth', [u.user_master_id]);
    if ((await c.next({ timeoutMs: STALL_MS })).event !== 'user_auth_ok') throw new Error('no user_auth_ok');
    clients.push({ u, c });
    sent.set(u.user_master_id, []);
    expected.set(u.user_master_id, new Map());
  }
  // Everyone enters, then reads until the others' arrivals settle.
  for (const { u, c } of clients) c.emit('town_command', { command: `enter:${u.user_master_id},${T},${C},${town.start_index}` });

  let running = true;
  const readers = clients.map(({ u, c }) =>
    (async () => {
      const next = expected.get(u.user_master_id);
      const unread = () => [...sent].some(([sender, list]) => list.length > (next.get(sender) ?? 0));
      while (running || unread()) {
        let e;
        try {
          // Once the moves stop, what is still on its way gets as long as a loaded machine needs.
          e = await c.next({ timeoutMs: running ? 1000 : STALL_MS });
        } catch {
          if (!running) return;
          continue;
        }
        const text = e.payload && e.payload.command;
        if (e.event !== 'town_command' || typeof text !== 'string' || !text.startsWith('move:')) continue;
        const now = performance.now();
        const [sender, , point] = text.slice(5).split(',').map(Number);
        const list = sent.get(sender);
        const k = next.get(sender) ?? 0;
        if (!list || k >= list.length || list[k].point !== point) {
          faults.push(`user ${u.user_master_id} got move ${k} of ${sender} to ${point}, expected ${list && list[k] ? list[k].point : 'none'}`);
          continue;
        }
        next.set(sender, k + 1);
        delays.push(now - list[k].at);
        delivered += 1;
      }
    })(),
  );

  await new Promise((r) => setTimeout(r, 1000));
  const cpuStart = cpuSeconds(child.pid);
  const started = performance.now();
  const points = town.points.length;
  const timers = [];
  clients.forEach(({ u, c }, i) => {
    let n = 0;
    const move = () => {
      const point = (u.user_master_id * 7 + n * 13) % points;
      n += 1;
      sent.get(u.user_master_id).push({ point, at: performance.now() });
      c.emit('town_command', { command: `move:${u.user_master_id},${T},${point},1` });
    };
    // Spread the players over the period.
    timers.push(setTimeout(() => {
      move();
      timers.push(setInterval(move, args.moveEvery * 1000));
    }, (i * args.moveEvery * 1000) / clients.length));
    timers.push(setInterval(() => c.emit('town_command', { command: 'live:' }), 11000));
  });
  await new Promise((r) => setTimeout(r, args.seconds * 1000));
  for (const t of timers) clearInterval(t);
  const elapsed = (performance.now() - started) / 1000;
  // Let the last moves arrive.
  await new Promise((r) => setTimeout(r, 2000));
  const cpu = cpuSeconds(child.pid) - cpuStart;
  running = false;
  await Promise.all(readers);
  for (const { c } of clients) c.close();

  const moves = [...sent.values()].reduce((a, l) => a + l.length, 0);
  const want = moves * clients.length;
  let missing = 0;
  for (const { u } of clients) {
    const next = expected.get(u.user_master_id);
    for (const [sender, list] of sent) missing += list.length - (next.get(sender) ?? 0);
  }
  delays.sort((a, b) => a - b);
  const report = {
    players: clients.length,
    seconds: Number(elapsed.toFixed(1)),
    moves_sent: moves,
    deliveries_expected: want,
    deliveries: delivered,
    missing,
    out_of_order_or_repeated: faults.length,
    relay_cpu_s: Number(cpu.toFixed(2)),
    relay_cpu_percent_of_a_core: Number(((cpu / (elapsed + 2)) * 100).toFixed(1)),
    relay_cpu_us_per_delivery: Number(((cpu * 1e6) / Math.max(1, delivered)).toFixed(1)),
    delay_ms_p50: Number(percentile(delays, 50).toFixed(2)),
    delay_ms_p99: Number(percentile(delays, 99).toFixed(2)),
    delay_ms_max: Number((delays[delays.length - 1] ?? NaN).toFixed(2)),
  };
  process.stdout.write(`${JSON.stringify(report, null, 2)}\n`);
  for (const f of faults.slice(0, 10)) process.stderr.write(`${f}\n`);
  return missing === 0 && faults.length === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  (e) => {
    process.stderr.write(`town_load: ${e && e.stack ? e.stack : e}\n`);
    process.exit(2);
  },
);
