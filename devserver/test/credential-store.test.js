'use strict';
// The users' table holds hashes only: for seeded, registered, transferred and migrated
// accounts, and across a restart, the right password logs in and a wrong one does not.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createApp } = require('../lib/app');
const { createLog } = require('../lib/log');
const { openStore } = require('../lib/store');
const { checkPassword, hashPassword, isPasswordHash, authenticate, derivedPassword } = require('../lib/credential');
const { request, basic, seedFile, seedUsers, SEED, SUF } = require('./support/harness');

const seeded = seedUsers();
const [sakura, takeru, mizuki] = seeded;

function seedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-cred-'));
  fs.cpSync(SEED, dir, { recursive: true, filter: seedFile });
  return dir;
}

// Servers a test started; each test closes what is left open, also when it fails.
const open = new Set();
async function started(dir) {
  const app = createApp({ dataDir: dir, log: createLog(() => {}) });
  open.add(app);
  await app.listen(0);
  return app;
}
async function closeAll() {
  for (const app of open) await app.close();
  open.clear();
}
async function stop(app) {
  open.delete(app);
  await app.close();
}

const post = (app, route, body, u) =>
  request(`${app.baseUrl()}${route}`, { body: body + SUF, authorization: basic(u.user_master_id, u.password) });
const canPlay = async (app, u) =>
  (await post(app, 'user/user_check.php?resource_version=', `user_master_id=${u.user_master_id}&password=${u.password}`, u)).status === 200 &&
  (await post(app, 'user/get_starting_data.php', `user_master_id=${u.user_master_id}`, u)).json.user_data_list !== undefined;
const register = async (app) => {
  const r = (await request(`${app.baseUrl()}user/user_regist.php?a=a&resource_version=`)).json;
  return { user_master_id: Number(r.user_master_id), password: r.password };
};
const transfer = async (app, from, device) => {
  const { code } = (await post(app, 'user/new_code.php', `user_master_id=${from.user_master_id}`, from)).json;
  const reply = (await post(app, 'user/new_models.php', `user_master_id=${device.user_master_id}&handling_code=${code}`, device)).json;
  return { code, reply, moved: { user_master_id: Number(reply.user_master_id), password: reply.password } };
};

// Every text cell of every row of the users' table.
function usersTableText(dir) {
  const store = openStore(dir);
  try {
    return store.db.prepare('SELECT * FROM users').all();
  } finally {
    store.close();
  }
}

function assertNoClearPassword(rows, passwords) {
  for (const row of rows) {
    assert.ok(isPasswordHash(row.password_hash), `user ${row.user_master_id}: ${row.password_hash} is no hash`);
    assert.ok(!('password' in row), 'a clear password column is left');
    for (const value of Object.values(row)) {
      for (const p of passwords) assert.ok(!String(value).includes(p), `user ${row.user_master_id} holds a clear password`);
    }
  }
}

// Logging in works with the right password and fails with a wrong one (another account's
// password, the right one with a character changed, the empty one).
async function assertLogins(app, accounts) {
  for (const u of accounts) {
    assert.ok(await canPlay(app, u), `user ${u.user_master_id} cannot log in`);
    const wrongs = [`${u.password.slice(0, -1)}${u.password.endsWith('a') ? 'b' : 'a'}`, '', accounts.find((o) => o !== u).password];
    for (const password of wrongs) {
      const r = await post(app, 'user/get_starting_data.php', `user_master_id=${u.user_master_id}`, { ...u, password });
      assert.equal(r.json.user_data_list, undefined, `user ${u.user_master_id} logged in with ${password}`);
    }
  }
}

describe('stored credentials', () => {
  it('keeps only hashes for seeded, registered and transferred accounts, and their logins survive a restart', async () => {
    const dir = seedCopy();
    try {
      let app = await started(dir);
      const fresh = await register(app);
      const device = await register(app);
      const { moved, code, reply } = await transfer(app, sakura, device);
      const accounts = [moved, takeru, mizuki, fresh, device];
      await assertLogins(app, accounts);
      // The old password of the transferred account no longer logs in.
      assert.equal(await canPlay(app, sakura), false);
      await stop(app);

      const all = [...seeded.map((u) => u.password), fresh.password, device.password, moved.password];
      assertNoClearPassword(usersTableText(dir), all);

      app = await started(dir);
      try {
        await assertLogins(app, accounts);
        // The server key stays with the folder: a resend after the restart gets the same answer.
        const again = (await post(app, 'user/new_models.php', `user_master_id=${device.user_master_id}&handling_code=${code}`, device)).json;
        assert.deepEqual(again, reply);
      } finally {
        await stop(app);
      }
    } finally {
      await closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('salts every hash: the same password gives two different stored hashes', () => {
    const [a, b] = [hashPassword('Aa1Aa1Aa1Aa1'), hashPassword('Aa1Aa1Aa1Aa1')];
    assert.notEqual(a, b);
    assert.ok(checkPassword('Aa1Aa1Aa1Aa1', a) && checkPassword('Aa1Aa1Aa1Aa1', b));
  });

  it('brings a folder with clear passwords over on start, hashing only the rows that are not hashed yet', async () => {
    const dir = seedCopy();
    const already = hashPassword('Pre9hashed0K');
    // An account beyond the seeded ones, hashed already.
    const extra = Math.max(...seeded.map((u) => u.user_master_id)) + 1;
    try {
      // The table as a server from before hashing left it.
      const old = openStore(dir);
      old.db.exec(`CREATE TABLE users (
        user_master_id INTEGER PRIMARY KEY, password TEXT NOT NULL, user_name TEXT NOT NULL DEFAULT '',
        comment TEXT NOT NULL DEFAULT '', coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0), sex INTEGER NOT NULL DEFAULT 0,
        registered INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT (unixepoch()))`);
      const put = old.db.prepare('INSERT INTO users (user_master_id, password, user_name, coins, registered) VALUES (?, ?, ?, ?, 1)');
      for (const u of seeded) put.run(u.user_master_id, u.password, u.user_name, u.coins ?? 0);
      put.run(extra, already, 'ハッシュ済み', 0);
      old.db.prepare("INSERT INTO seeded_families (name, seeded_at) VALUES ('users', 0)").run();
      old.close();

      let app = await started(dir);
      await stop(app);
      const rows = usersTableText(dir);
      assertNoClearPassword(rows, seeded.map((u) => u.password));
      assert.equal(rows.find((r) => r.user_master_id === extra).password_hash, already);

      app = await started(dir);
      try {
        await assertLogins(app, [...seeded, { user_master_id: extra, password: 'Pre9hashed0K' }]);
        // The seeded coins came over untouched: the migration changes the password only.
        assert.equal(app.state.users.get(sakura.user_master_id).coins, sakura.coins);
      } finally {
        await stop(app);
      }
    } finally {
      await closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('gives a resent redeem the issued password even after the account moved on', async () => {
    const dir = seedCopy();
    try {
      const app = await started(dir);
      try {
        const first = await register(app);
        const second = await register(app);
        const one = await transfer(app, sakura, first);
        const two = await transfer(app, one.moved, second);
        assert.ok(await canPlay(app, two.moved));
        // The first device's resend gets what it got then, which no longer logs in: never
        // the password the second transfer gave.
        const again = (await post(app, 'user/new_models.php', `user_master_id=${first.user_master_id}&handling_code=${one.code}`, first)).json;
        assert.deepEqual(again, one.reply);
        assert.notEqual(again.password, two.reply.password);
        assert.equal(await canPlay(app, one.moved), false);
      } finally {
        await stop(app);
      }
    } finally {
      await closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('stored transfer codes', () => {
  const tableText = (app, table) => JSON.stringify(app.state.transfer.db.prepare(`SELECT * FROM ${table}`).all());

  it('keeps no code in the clear, issued, redeemed or tried, and still redeems by the code', async () => {
    const dir = seedCopy();
    try {
      const app = await started(dir);
      const device = await register(app);
      const { code: open } = (await post(app, 'user/new_code.php', `user_master_id=${takeru.user_master_id}`, takeru)).json;
      const { code, reply } = await transfer(app, sakura, device);
      assert.equal(reply.err, 'true');
      await post(app, 'user/new_models.php', `user_master_id=${mizuki.user_master_id}&handling_code=${open.slice(0, 11)}9`, mizuki);
      for (const table of ['transfer_codes', 'transfer_attempts']) {
        for (const c of [open, code]) assert.ok(!tableText(app, table).includes(c), `${table} holds ${c}`);
      }
      assert.equal(app.state.transfer.code(open).user_master_id, takeru.user_master_id);
    } finally {
      await closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('brings clear codes of an older store over on start, so they still redeem', async () => {
    const dir = seedCopy();
    try {
      let app = await started(dir);
      const device = await register(app);
      const now = Math.floor(Date.now() / 1000);
      app.state.transfer.db.prepare('INSERT INTO transfer_codes (code, user_master_id, created_at, expires_at) VALUES (?, ?, ?, ?)').run('123456789012', sakura.user_master_id, now, now + 3600);
      await stop(app);
      app = await started(dir);
      assert.ok(!tableText(app, 'transfer_codes').includes('123456789012'));
      const r = (await post(app, 'user/new_models.php', `user_master_id=${device.user_master_id}&handling_code=123456789012`, device)).json;
      assert.equal(r.user_master_id, String(sakura.user_master_id));
      assert.ok(await canPlay(app, { user_master_id: sakura.user_master_id, password: r.password }));
    } finally {
      await closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('checkPassword and authenticate', () => {
  const stored = hashPassword('Rp7nXc4sJd8e');
  const other = hashPassword('Ty9kGa3rNv7p');
  const cases = [
    ['the right password', 'Rp7nXc4sJd8e', stored, true],
    ['the right password again (settled by the verified entry)', 'Rp7nXc4sJd8e', stored, true],
    ['a wrong password after a right one', 'Rp7nXc4sJd8f', stored, false],
    // HMAC pads a short key with zero bytes: these hash exactly like the right password.
    ['the right password followed by a NUL', 'Rp7nXc4sJd8e\0', stored, false],
    ['the right password followed by NULs', 'Rp7nXc4sJd8e\0\0\0', stored, false],
    ['the right password with a trailing space', 'Rp7nXc4sJd8e ', stored, false],
    ['the right password against another hash', 'Rp7nXc4sJd8e', other, false],
    ['the empty password', '', stored, false],
    ['a non-string password', 12345, stored, false],
    ['no stored hash (an unknown user)', 'Rp7nXc4sJd8e', undefined, false],
    ['a stored clear password', 'Rp7nXc4sJd8e', 'Rp7nXc4sJd8e', false],
    ['a hash with a broken cost', 'Rp7nXc4sJd8e', stored.replace(/^scrypt\$16384/, 'scrypt$1000'), false],
  ];
  for (const [name, password, hash, expected] of cases) {
    it(`answers ${expected} for ${name}`, () => assert.equal(checkPassword(password, hash), expected));
  }

  it('authenticates a known user with the right password only', () => {
    const users = { get: (id) => (id === 2 ? { user_master_id: 2, password_hash: stored } : undefined) };
    assert.equal(authenticate(users, 2, 'Rp7nXc4sJd8e').user_master_id, 2);
    for (const [id, password] of [[2, 'wrong'], [3, 'Rp7nXc4sJd8e'], [null, 'Rp7nXc4sJd8e']]) {
      assert.equal(authenticate(users, id, password), null, `${id}/${password}`);
    }
  });

  it('derives the same password from the same key and info, and another from another', () => {
    const key = Buffer.alloc(32, 7);
    const a = derivedPassword(key, 'transfer:123');
    assert.match(a, /^[A-Za-z0-9]{22}$/);
    assert.equal(derivedPassword(key, 'transfer:123'), a);
    assert.notEqual(derivedPassword(key, 'transfer:124'), a);
    assert.notEqual(derivedPassword(Buffer.alloc(32, 8), 'transfer:123'), a);
  });
});
