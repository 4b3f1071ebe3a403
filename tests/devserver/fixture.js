'use strict';
// The CTest fixture "devserver": one development server for the C++ tests that need a
// live peer.
//   node fixture.js start <devserver source folder> <output folder> [<art set folder>]
//     copies the seed data to <output>/data, starts the server on a free loopback port in
//     the background (serving the generated art set when given) and writes its base URL to
//     <output>/url and its pid to <output>/pid.
//   node fixture.js stop <output folder>
//     stops that server and removes url and pid.

const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');

const LIFETIME_SECONDS = 3600; // a server whose cleanup never ran still goes away
// The server prints its port or exits, however long a loaded machine takes; only a server
// that does neither for minutes is taken for hung.
const START_STALL_MS = 5 * 60 * 1000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Whether the process runs; an exited one that its new parent has not reaped yet (a zombie)
// counts as gone.
function alive(pid) {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// The pid of the server this folder's fixture started, if it still runs (and is ours: a
// reused pid of another process is left alone).
function ourServer(out) {
  let pid;
  try {
    pid = Number(fs.readFileSync(path.join(out, 'pid'), 'utf8'));
  } catch {
    return null;
  }
  if (!Number.isInteger(pid) || pid <= 0 || !alive(pid)) return null;
  try {
    const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    if (!cmdline.includes(path.join(out, 'data'))) return null;
  } catch {
    return null;
  }
  return pid;
}

async function stop(out) {
  const pid = ourServer(out);
  if (pid) {
    process.kill(pid, 'SIGTERM');
    for (let i = 0; i < 50 && alive(pid); i++) await sleep(100);
    if (alive(pid)) process.kill(pid, 'SIGKILL');
  }
  for (const f of ['url', 'pid']) fs.rmSync(path.join(out, f), { force: true });
}

async function start(source, out, art) {
  fs.mkdirSync(out, { recursive: true });
  await stop(out); // one left over from an interrupted run
  const data = path.join(out, 'data');
  fs.rmSync(data, { recursive: true, force: true });
  // The seed files only: a store a manual run left in the seed folder stays behind.
  fs.cpSync(path.join(source, 'data'), data, { recursive: true, filter: (f) => !/state\.sqlite/.test(path.basename(f)) });

  const stdoutFile = path.join(out, 'stdout.log');
  const logFile = path.join(out, 'server.log');
  const child = spawn(
    process.execPath,
    [source, '--port', '0', '--data', data, ...(art ? ['--art', art] : []), '--lifetime', String(LIFETIME_SECONDS)],
    { detached: true, stdio: ['ignore', fs.openSync(stdoutFile, 'w'), fs.openSync(logFile, 'w')] },
  );
  let exitCode = null;
  child.on('exit', (code) => {
    exitCode = code;
  });

  const until = Date.now() + START_STALL_MS;
  while (Date.now() < until && exitCode === null) {
    const text = fs.readFileSync(stdoutFile, 'utf8');
    const m = /^port \d+ (http:\/\/127\.0\.0\.1:\d+\/)\n/.exec(text);
    if (m) {
      fs.writeFileSync(path.join(out, 'pid'), String(child.pid));
      fs.writeFileSync(path.join(out, 'url'), m[1]);
      child.unref();
      console.log(`development server ${m[1]} (pid ${child.pid}, log ${logFile})`);
      return 0;
    }
    await sleep(50);
  }
  if (exitCode === null) child.kill('SIGKILL');
  console.error(`the development server did not start (exit ${exitCode}):\n${fs.readFileSync(logFile, 'utf8')}`);
  return 1;
}

async function main() {
  const [command, ...args] = process.argv.slice(2);
  if (command === 'start' && (args.length === 2 || args.length === 3)) {
    return start(path.resolve(args[0]), path.resolve(args[1]), args[2] ? path.resolve(args[2]) : null);
  }
  if (command === 'stop' && args.length === 1) {
    await stop(path.resolve(args[0]));
    return 0;
  }
  console.error('usage: node fixture.js start <devserver folder> <output folder> [<art set folder>] | stop <output folder>');
  return 2;
}

main().then((code) => process.exit(code));
