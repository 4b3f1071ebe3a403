'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createApp } = require('../lib/app');
const { createLog } = require('../lib/log');
const { openStore } = require('../lib/store');
const { checkPassword } = require('../lib/credential');
const { request, basic, seedFile, seedUsers, SEED, SUF } = require('./support/harness');

const seededIds = seedUsers().map((u) => u.user_master_id).sort((a, b) => a - b);

function seedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-store-'));
  fs.cpSync(SEED, dir, { recursive: true, filter: seedFile });
  return dir;
}

async function started(dir) {
  const app = createApp({ dataDir: dir, log: createLog(() => {}) });
  await app.listen(0);
  return app;
}

const profile = (app, id, password) =>
  request(`${app.baseUrl()}user/get_profile_simple.php?a=a`, { body: `user_master_id=${id}${SUF}`, authorization: basic(id, password) });

describe('the store in the data folder', () => {
  it('keeps a new account, changed coins and analytics flows across a restart', async () => {
    const dir = seedCopy();
    try {
      let app = await started(dir);
      const made = app.state.users.create({ password: 'Zq8rT2mVx9Lk4Wp7', user_name: 'あたらしい' });
      app.state.users.update(made.user_master_id, { coins: 40, registered: true });
      app.state.users.update(1, { coins: 7 });
      const flow = app.state.sankey.start(1);
      app.state.sankey.add(flow.flow_id, 5);
      await app.close();

      app = await started(dir);
      try {
        assert.deepEqual((await profile(app, made.user_master_id, 'Zq8rT2mVx9Lk4Wp7')).json, { user_name: 'あたらしい', coin: '40' });
        assert.equal(app.state.users.get(made.user_master_id).registered, true);
        assert.deepEqual((await profile(app, 1, 'hK3vQ9wLm2Tz')).json, { user_name: 'さくら', coin: '7' });
        assert.deepEqual(app.state.sankey.nodes(flow.flow_id), [5]);
        // A new flow after the restart never takes an old flow's id.
        assert.ok(app.state.sankey.start(1).flow_id > flow.flow_id);
      } finally {
        await app.close();
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('seeds from the files only on the first start of a folder', async () => {
    const dir = seedCopy();
    try {
      let app = await started(dir);
      const first = app.state.users.all().map((u) => u.user_master_id);
      assert.deepEqual(first, seededIds);
      await app.close();
      fs.writeFileSync(path.join(dir, 'users.json'), JSON.stringify({ users: [{ user_master_id: 9, password: 'Aa1Aa1Aa1', user_name: 'x' }] }));
      app = await started(dir);
      assert.deepEqual(app.state.users.all().map((u) => u.user_master_id), first);
      await app.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('gives new accounts ids above every seeded one and never reuses one', async () => {
    const dir = seedCopy();
    try {
      const app = await started(dir);
      const a = app.state.users.create({ password: 'Aa1Aa1Aa1Aa1' });
      const b = app.state.users.create({ password: 'Bb2Bb2Bb2Bb2' });
      const top = Math.max(...seededIds);
      assert.deepEqual([a.user_master_id, b.user_master_id], [top + 1, top + 2]);
      const { password_hash: hash, ...rest } = a;
      assert.deepEqual({ ...rest, user_master_id: 0 }, { user_master_id: 0, user_name: '', comment: '', coins: 0, sex: 0, registered: false });
      assert.ok(checkPassword('Aa1Aa1Aa1Aa1', hash));
      assert.throws(() => app.state.users.create({ password: "x' OR 1=1 --" }), /password/);
      assert.throws(() => app.state.users.update(1, { user_master_id: 99 }), /cannot be changed/);
      assert.throws(() => app.state.users.update(1, { coins: -1 }), /CHECK/);
      assert.equal(app.state.users.get(1).coins, 1200);
      await app.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('leaves nothing half seeded when a seed fails, and seeds fully once it is fixed', async () => {
    const dir = seedCopy();
    const good = fs.readFileSync(path.join(dir, 'users.json'), 'utf8');
    try {
      const users = JSON.parse(good).users;
      fs.writeFileSync(path.join(dir, 'users.json'), JSON.stringify({ users: [...users, { ...users[0], password: 'short' }] }));
      assert.throws(() => createApp({ dataDir: dir, log: createLog(() => {}) }), /password must be/);
      fs.writeFileSync(path.join(dir, 'users.json'), good);
      const app = await started(dir);
      assert.equal(app.state.users.all().length, users.length);
      await app.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it("lets a family declare tables, seed them once, and grow them later", () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-store-'));
    try {
      let seeds = 0;
      const declare = (store) =>
        store.family('looks', {
          schema: 'CREATE TABLE IF NOT EXISTS looks (user_master_id INTEGER PRIMARY KEY, hair INTEGER NOT NULL)',
          seed(db) {
            seeds++;
            db.prepare('INSERT INTO looks VALUES (?, ?)').run(1, 3);
          },
        });
      let store = openStore(dir);
      declare(store).prepare('INSERT INTO looks VALUES (?, ?)').run(2, 4);
      store.close();
      store = openStore(dir);
      const db = declare(store);
      store.addColumn('looks', 'eye', 'INTEGER NOT NULL DEFAULT 1');
      store.addColumn('looks', 'eye', 'INTEGER NOT NULL DEFAULT 1');
      assert.equal(seeds, 1);
      assert.deepEqual(db.prepare('SELECT * FROM looks ORDER BY user_master_id').all(), [
        { user_master_id: 1, hair: 3, eye: 1 },
        { user_master_id: 2, hair: 4, eye: 1 },
      ]);
      for (const bad of [['looks; DROP TABLE looks', 'x'], ['looks', 'eye INTEGER; --']]) {
        assert.throws(() => store.addColumn(bad[0], bad[1], 'INTEGER'), /bad column/);
      }
      assert.throws(() => store.family('Looks-2', {}), /bad family name/);
      store.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
