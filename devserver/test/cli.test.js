'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { request, seedUsers, seedFile, SEED } = require('./support/harness');
const { stallLimited } = require('./support/waits');

const SERVER = path.join(__dirname, '..');

// Runs the server; resolves {child, firstLine} once it printed its first line, or
// {code, stdout, stderr} when it exited first: however long a loaded machine takes to start
// node, one of the two comes. A server that does neither within the stall limit is stopped.
function run(args) {
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const started = stallLimited(`the server neither printed its port nor exited: ${args.join(' ')}`);
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => {
    stdout += d;
    if (stdout.includes('\n')) started.resolve({ child, firstLine: stdout.split('\n')[0], stderr: () => stderr });
  });
  child.stderr.on('data', (d) => {
    stderr += d;
  });
  // "close": both streams have ended, so all of the output is in.
  child.on('close', (code) => started.resolve({ code, stdout, stderr }));
  return started.promise.catch((e) => {
    child.kill('SIGKILL');
    throw e;
  });
}

// Resolves how the server exited; a server still running after the stall limit is taken for
// hung and stopped.
function exited(child) {
  const done = stallLimited('the server did not stop');
  child.once('exit', (code, signal) => done.resolve({ code, signal }));
  return done.promise.catch((e) => {
    child.kill('SIGKILL');
    throw e;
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
    ['no silence at all', ['--silence', '0'], 2, /--silence must be 1 or more/],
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

describe('its own store', () => {
  const [sakura] = seedUsers();
  const STORE = 'state.sqlite';
  const baseOf = (firstLine) => /^port \d+ (\S+)$/.exec(firstLine)[1];
  const setComment = (base, comment) =>
    request(`${base}user/update_comment.php?`, {
      body: `&user_master_id=${sakura.user_master_id}&comment=${comment}&application_version=1.01&os=android`,
      authorization: `Basic ${Buffer.from(`${sakura.user_master_id}:${sakura.password}`).toString('base64')}`,
    });
  const getComment = async (base) =>
    (
      await request(`${base}user/get_comment.php?`, {
        body: `&user_master_id=${sakura.user_master_id}&application_version=1.01&os=android`,
        authorization: `Basic ${Buffer.from(`${sakura.user_master_id}:${sakura.password}`).toString('base64')}`,
      })
    ).json.comment;
  async function stop(child, signal = 'SIGTERM') {
    const done = exited(child);
    child.kill(signal);
    return done;
  }
  // A folder the server has served once, with sakura's comment changed.
  async function served() {
    const dir = copyOfSeed();
    const { child, firstLine } = await run(['--port', '0', '--data', dir]);
    assert.equal((await setComment(baseOf(firstLine), 'served')).json.error, false);
    await stop(child);
    return dir;
  }

  it('keeps what was written when the server is killed outright, and starts on it again', async () => {
    const dir = copyOfSeed();
    try {
      const first = await run(['--port', '0', '--data', dir]);
      assert.equal((await setComment(baseOf(first.firstLine), 'killed')).json.error, false);
      assert.equal((await stop(first.child, 'SIGKILL')).signal, 'SIGKILL');
      const again = await run(['--port', '0', '--data', dir]);
      assert.ok(again.child, again.stderr);
      assert.equal(await getComment(baseOf(again.firstLine)), 'killed');
      await stop(again.child);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  const removeJournal = (file) => ['-wal', '-shm'].forEach((s) => fs.rmSync(file + s, { force: true }));
  const DAMAGES = [
    ['an empty store', (file) => { removeJournal(file); fs.writeFileSync(file, ''); }, /state\.sqlite is empty/],
    ['a missing store', (file) => { removeJournal(file); fs.rmSync(file); }, /state\.sqlite is missing/],
    ['a store that holds no tables', (file) => {
      removeJournal(file);
      fs.rmSync(file);
      const Database = require('better-sqlite3');
      const db = new Database(file);
      db.pragma('user_version = 7');
      db.close();
    }, /state\.sqlite holds no tables/],
    ['a file that is no database', (file) => { removeJournal(file); fs.writeFileSync(file, Buffer.alloc(8192, 0x5a)); }, /state\.sqlite cannot be read/],
    ['a store with damaged pages', (file) => {
      removeJournal(file);
      const bytes = fs.readFileSync(file);
      // Every page but the first (the header and the schema) is overwritten.
      for (let i = 4096; i < bytes.length; i++) bytes[i] = (i * 31) & 0xff;
      fs.writeFileSync(file, bytes);
    }, /state\.sqlite (is damaged|cannot be read)/],
  ];
  for (const [name, damage, message] of DAMAGES) {
    it(`refuses ${name} with a message naming the file, and starts fresh on purpose with --fresh`, async () => {
      const dir = await served();
      const file = path.join(dir, STORE);
      try {
        const existed = () => fs.readdirSync(dir).filter((f) => f.startsWith(`${STORE}.set-aside-`) && !/-(wal|shm)$/.test(f));
        damage(file);
        const refused = await run(['--port', '0', '--data', dir]);
        assert.equal(refused.code, 1);
        assert.equal(refused.stdout, '');
        assert.match(refused.stderr, message);
        assert.ok(refused.stderr.includes(file), refused.stderr);
        assert.match(refused.stderr, /--fresh/);
        const kept = fs.existsSync(file) ? fs.readFileSync(file) : null;
        const fresh = await run(['--port', '0', '--data', dir, '--fresh']);
        assert.ok(fresh.child, fresh.stderr);
        assert.equal(await getComment(baseOf(fresh.firstLine)), sakura.comment ?? '', 'a new world from the seed');
        await stop(fresh.child);
        // The old file is kept aside, byte for byte, where there was one.
        const aside = existed();
        if (kept === null) assert.deepEqual(aside, []);
        else assert.deepEqual(fs.readFileSync(path.join(dir, aside[0])), kept);
        // And the fresh store is served again without the flag.
        const again = await run(['--port', '0', '--data', dir]);
        assert.ok(again.child, again.stderr);
        await stop(again.child);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});
