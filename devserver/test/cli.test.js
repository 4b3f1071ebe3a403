'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { request, seedUsers, seedFile, SEED, STALL_MS } = require('./support/harness');

const SERVER = path.join(__dirname, '..');

// Runs the server; resolves {child, firstLine} once it printed its first line, or
// {code, stdout, stderr} when it exited first: however long a loaded machine takes to start
// node, one of the two comes.
function run(args) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => {
      stdout += d;
      if (stdout.includes('\n')) resolve({ child, firstLine: stdout.split('\n')[0], stderr: () => stderr });
    });
    child.stderr.on('data', (d) => {
      stderr += d;
    });
    // "close": both streams have ended, so all of the output is in.
    child.on('close', (code) => resolve({ code, stdout, stderr }));
  });
}

// Resolves how the server exited; a server still running after minutes is taken for hung
// and stopped.
function exited(child) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the server did not stop'));
    }, STALL_MS);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

function copyOfSeed(edit) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-devserver-cli-'));
  fs.cpSync(SEED, dir, { recursive: true, filter: seedFile });
  if (edit) edit(dir);
  return dir;
}

describe('command line', () => {
  it('prints the port and the base URL first, serves on loopback and stops on SIGTERM', async () => {
    const dir = copyOfSeed();
    const { child, firstLine, stderr } = await run(['--port', '0', '--data', dir]);
    try {
      const m = /^port (\d+) (http:\/\/127\.0\.0\.1:(\d+)\/)$/.exec(firstLine);
      assert.ok(m, firstLine);
      assert.equal(m[1], m[3]);
      const page = await request(`${m[2]}user/index.php?p=page__info`, { method: 'GET' });
      assert.equal(page.status, 200);
      const [user] = seedUsers();
      assert.ok(!stderr().includes(user.password));
    } finally {
      const done = exited(child);
      child.kill('SIGTERM');
      const how = await done;
      fs.rmSync(dir, { recursive: true, force: true });
      assert.deepEqual(how, { code: 0, signal: null });
    }
  });

  it('stops by itself once its --lifetime is over', async () => {
    const dir = copyOfSeed();
    const started = Date.now();
    try {
      const { child } = await run(['--port', '0', '--data', dir, '--lifetime', '1']);
      assert.deepEqual(await exited(child), { code: 0, signal: null });
      // Not before its lifetime, which begins once it listens.
      assert.ok(Date.now() - started >= 1000);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  const failures = [
    ['an unknown argument', ['--verbose'], 2, /unknown argument/],
    ['a port that is not a number', ['--port', 'x'], 2, /needs a number/],
    ['a port out of range', ['--port', '70000'], 2, /0\.\.65535/],
    ['a missing value', ['--data'], 2, /needs a value/],
    ['a data folder without users', ['--port', '0', '--data', os.tmpdir() + '/qm-no-such-dir'], 1, /users\.json/],
  ];
  for (const [name, args, code, message] of failures) {
    it(`exits with ${code} on ${name}`, async () => {
      const res = await run(args);
      assert.equal(res.code, code);
      assert.equal(res.stdout, '');
      assert.match(res.stderr, message);
    });
  }

  it('refuses seed users with a weak or missing password', async () => {
    const dir = copyOfSeed((d) =>
      fs.writeFileSync(path.join(d, 'users.json'), JSON.stringify({ users: [{ user_master_id: 1, password: 'a b', user_name: 'x' }] })),
    );
    try {
      const res = await run(['--port', '0', '--data', dir]);
      assert.equal(res.code, 1);
      assert.match(res.stderr, /password must be/);
      assert.ok(!res.stderr.includes('a b'));
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
