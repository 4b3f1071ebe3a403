'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForEachTest } = require('./support/harness');
const { MAX_ATTEMPTS } = require('../routes/transfer');
const { checkPassword } = require('../lib/credential');

const [sakura, takeru, mizuki] = seedUsers();

describe('device transfer', () => {
  let srv;
  serverForEachTest((s) => (srv = s));

  const post = (path, body, u) => request(`${srv.base}${path}`, { body: body + SUF, authorization: basic(u.user_master_id, u.password) });
  const issue = async (u) => (await post('user/new_code.php', `user_master_id=${u.user_master_id}`, u)).json;
  const redeem = async (device, code) =>
    (await post('user/new_models.php', `user_master_id=${device.user_master_id}&handling_code=${encodeURIComponent(code)}`, device)).json;
  const finish = async (u) => (await post('user/finish_code.php', `user_master_id=${u.user_master_id}`, u)).json;
  const check = async (u) =>
    (await post('user/user_check.php?resource_version=', `user_master_id=${u.user_master_id}&password=${u.password}`, u)).json;

  it('moves the account: the new device gets the id and a new password, the old credential stops working', async () => {
    const issued = await issue(sakura);
    assert.equal(issued.err, '1');
    assert.match(issued.code, /^[0-9]{12}$/);
    assert.equal(issued.next_time, '');
    const r = await redeem(takeru, issued.code);
    assert.equal(r.err, 'true');
    assert.equal(r.user_master_id, String(sakura.user_master_id));
    assert.match(r.password, /^[A-Za-z0-9]{22,}$/);
    assert.notEqual(r.password, sakura.password);
    assert.equal((await check(sakura)).check_flg, false);
    const moved = { user_master_id: sakura.user_master_id, password: r.password };
    assert.equal((await check(moved)).check_flg, true);
    assert.deepEqual(await finish(moved), { error_message: '' });
    assert.ok(!srv.logs.some((l) => l.includes(r.password)));
  });

  it('gives a resent redeem from the same device the same id and password', async () => {
    const { code } = await issue(sakura);
    const first = await redeem(takeru, code);
    const again = await redeem(takeru, code);
    assert.deepEqual(again, first);
    // Resends are no attempts: they never run into the limit.
    for (let i = 0; i < MAX_ATTEMPTS + 1; i++) assert.deepEqual(await redeem(takeru, code), first);
  });

  // Each refusal leaves the account and its password as they were.
  const refusals = [
    ['a used code', async () => {
      const { code } = await issue(sakura);
      await redeem(takeru, code);
      return { device: mizuki, code, owner: null };
    }, /使用済み/],
    ['an expired code', async () => {
      const { code } = await issue(sakura);
      srv.app.state.transfer.db.prepare('UPDATE transfer_codes SET expires_at = ? WHERE code = ?').run(Math.floor(Date.now() / 1000) - 1, srv.app.state.transfer.codeKey(code));
      return { device: takeru, code, owner: sakura };
    }, /有効期限/],
    ['an unknown code', async () => ({ device: takeru, code: '000000000000', owner: null }), /正しくありません/],
    ["the device's own code", async () => {
      const { code } = await issue(sakura);
      return { device: sakura, code, owner: sakura };
    }, /この端末/],
    ['a code replaced by a newer one', async () => {
      const { code } = await issue(sakura);
      await issue(sakura);
      return { device: takeru, code, owner: sakura };
    }, /正しくありません/],
  ];
  for (const [name, make, text] of refusals) {
    it(`refuses ${name}`, async () => {
      const { device, code, owner } = await make();
      const before = owner && srv.app.state.users.get(owner.user_master_id).password_hash;
      const r = await redeem(device, code);
      assert.equal(r.err, '0');
      assert.equal(r.user_master_id, '');
      assert.equal(r.password, '');
      assert.match(r.message, text);
      if (owner) assert.equal(srv.app.state.users.get(owner.user_master_id).password_hash, before);
    });
  }

  it("acts only for the credential's player: another player's id is refused on all three", async () => {
    for (const path of ['user/new_code.php', 'user/new_models.php', 'user/finish_code.php']) {
      const r = await request(`${srv.base}${path}`, {
        body: `user_master_id=${sakura.user_master_id}&handling_code=1${SUF}`,
        authorization: basic(takeru.user_master_id, takeru.password),
      });
      assert.notEqual(r.json.err, '1', path);
      assert.notEqual(r.json.err, 'true', path);
    }
    // Finishing an account that was never transferred is refused too.
    assert.notEqual((await finish(mizuki)).error_message, '');
    assert.ok(checkPassword(sakura.password, srv.app.state.users.get(sakura.user_master_id).password_hash));
  });

  it('limits redeem attempts per device and per code', async () => {
    for (let i = 0; i < MAX_ATTEMPTS; i++) assert.match((await redeem(takeru, `99999999999${i}`)).message, /正しくありません/);
    const { code } = await issue(sakura);
    // The device has used up its attempts: even the right code is refused for now.
    assert.match((await redeem(takeru, code)).message, /多すぎます/);
    // Another device can still redeem it.
    assert.equal((await redeem(mizuki, code)).err, 'true');

    // One code guessed from many devices: after the limit it is refused whoever asks.
    const devices = [];
    for (let i = 0; i < MAX_ATTEMPTS + 1; i++) {
      const r = (await request(`${srv.base}user/user_regist.php?a=a&resource_version=${SUF}`, { method: 'GET' })).json;
      devices.push({ user_master_id: Number(r.user_master_id), password: r.password });
    }
    for (const d of devices.slice(0, MAX_ATTEMPTS)) assert.match((await redeem(d, '123456789012')).message, /正しくありません/);
    assert.match((await redeem(devices[MAX_ATTEMPTS], '123456789012')).message, /多すぎます/);
  });
});
