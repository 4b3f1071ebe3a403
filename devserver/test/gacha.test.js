'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, basicOf: auth, seededUser: byId, postAs, TOKEN_A, TOKEN_B, SUF, serverForEachTest } = require('./support/harness');

describe('gacha endpoints', () => {
  let srv;
  serverForEachTest((s) => (srv = s));

  const list = (id) => postAs(srv, 'gacha/get_gacha_list.php', id, `user_master_id=${id}${SUF}`);
  const draw = (id, gachaId, token, body = `user_master_id=${id}&gacha_id=${gachaId}${SUF}`) => postAs(srv, 'gacha/gacha.php', id, body, token);
  const coins = (id) => srv.app.state.users.get(id).coins;
  const tickets = async (id, type) => {
    const entries = Object.values((await list(id)).gacha_list).filter((e) => e.gacha_type === type && e.pull_type === 'ticket');
    return entries.length ? Number(entries[0].ticket_count) : null;
  };
  // The dress-up list's owned parts: "<parts>:<no>" → count, and their sum.
  const dressUp = async (id) => {
    const res = await request(`${srv.base}user/get_user_avatar_list.php?a=a`, { body: `&user_master_id=${id}${SUF}`, authorization: auth(id) });
    return Object.fromEntries(Object.values(res.json.avatar_item_list).map((e) => [`${e.parts}:${e.no}`, Number(e.count)]));
  };
  const owned = async (id) => Object.values(await dressUp(id)).reduce((n, c) => n + c, 0);

  it('lists the held types with every value as text, a pickup per held type, and the balance as text', async () => {
    for (const [id, sex] of [
      [1, '2'],
      [2, '1'],
      [5, '1'],
    ]) {
      const reply = await list(id);
      assert.equal(reply.sex, sex, `user ${id}`);
      assert.equal(reply.coin, String(byId(id).coins));
      assert.equal(typeof reply.vip_gacha_flg, 'boolean');
      const entries = Object.values(reply.gacha_list);
      for (const e of entries) for (const [k, v] of Object.entries(e)) assert.equal(typeof v, 'string', `${k} of user ${id}`);
      const types = new Set(entries.map((e) => e.gacha_type));
      assert.ok(types.has('free') && types.has('normal'));
      assert.ok(!types.has('season'), 'season is not held');
      for (const type of types) {
        assert.ok(entries.some((e) => e.gacha_type === type && e.pull_type === 'ticket'), `${type} has a ticket entry`);
        assert.ok(Object.keys(reply.pickup_clothes_list[type]).length >= 1, `${type} has a pickup`);
      }
      assert.deepEqual(reply.pickup_clothes_list.season, {});
      const normal = entries.filter((e) => e.gacha_type === 'normal').map((e) => e.pull_type);
      assert.deepEqual(normal, ['ticket', 'coin', 'coin']);
    }
    assert.equal((await list(1)).vip_gacha_flg, false);
    assert.equal((await list(4)).vip_gacha_flg, true);
  });

  it('a ticket draw takes the ticket and grants the prize, which the next list and the owned parts show', async () => {
    const before = await tickets(1, 'normal');
    const list = await dressUp(1);
    const reply = await draw(1, 2, TOKEN_A);
    assert.equal(reply.error_message, '');
    assert.equal(Object.keys(reply.result_list).length, 1);
    assert.match(reply.result_list[0].parts, /^(head|upper_body|lower_body|set_body)$/);
    assert.equal(typeof reply.gacha_animation_data.gacha_animation_path, 'string');
    assert.equal(await tickets(1, 'normal'), before - 1);
    const prize = `${reply.result_list[0].parts}:${reply.result_list[0].no}`;
    assert.deepEqual(await dressUp(1), { ...list, [prize]: (list[prize] ?? 0) + 1 }, 'the dress-up list shows the prize');
    assert.equal(coins(1), byId(1).coins);
  });

  it('coin draws of one and ten take the price once and grant as many prizes', async () => {
    const cases = [
      { gachaId: 3, price: 100, won: 1 },
      { gachaId: 4, price: 900, won: 10 },
    ];
    let spent = 0;
    const parts = await owned(1);
    for (const c of cases) {
      const reply = await draw(1, c.gachaId);
      assert.equal(reply.error_message, '', `offer ${c.gachaId}`);
      assert.equal(Object.keys(reply.result_list).length, c.won);
      spent += c.price;
      assert.equal(coins(1), byId(1).coins - spent);
    }
    assert.equal(await owned(1), parts + 11);
  });

  it('refuses what cannot be drawn and changes nothing', async () => {
    const cases = [
      { title: 'short coins', id: 2, gachaId: 3, type: 'not_enough_coin' },
      { title: 'no tickets', id: 2, gachaId: 2, type: 'not_enough_ticket' },
      { title: 'unknown offer', id: 1, gachaId: 99, type: 'not_held' },
      { title: 'vip without the flag', id: 1, gachaId: 5, type: 'not_held' },
      { title: 'an id that is not a number', id: 1, body: `user_master_id=1&gacha_id=3%20OR%201%3D1${SUF}`, type: 'not_held' },
    ];
    for (const c of cases) {
      const before = { coins: coins(c.id), owned: await owned(c.id), normal: await tickets(c.id, 'normal') };
      const reply = await draw(c.id, c.gachaId, undefined, c.body);
      assert.notEqual(reply.error_message, '', c.title);
      assert.equal(reply.error_type, c.type, c.title);
      assert.equal(reply.result_list, undefined, c.title);
      assert.deepEqual({ coins: coins(c.id), owned: await owned(c.id), normal: await tickets(c.id, 'normal') }, before, c.title);
    }
    // The vip player may draw the vip offer.
    assert.equal((await draw(4, 5)).error_message, '');
  });

  it('charges a draw once per request token and refuses the token with another body', async () => {
    const parts = await owned(1);
    const first = await draw(1, 2, TOKEN_A);
    const again = await draw(1, 2, TOKEN_A);
    assert.deepEqual(again, first);
    // Hex digits in either case spell the same token.
    assert.deepEqual(await draw(1, 2, TOKEN_A.toUpperCase()), first);
    assert.equal(await tickets(1, 'normal'), 2);
    assert.equal(await owned(1), parts + 1);

    const other = await draw(1, 3, TOKEN_A);
    assert.notEqual(other.error_message, '');
    assert.equal(other.result_list, undefined);
    assert.equal(coins(1), byId(1).coins);

    assert.notEqual((await draw(1, 3, 'not-a-token')).error_message, '');
    assert.equal(coins(1), byId(1).coins);

    // A new token is a new draw; without a token every request is one.
    assert.equal((await draw(1, 2, TOKEN_B)).error_message, '');
    assert.equal((await draw(1, 3)).error_message, '');
    assert.equal((await draw(1, 3)).error_message, '');
    assert.equal(await tickets(1, 'normal'), 1);
    assert.equal(coins(1), byId(1).coins - 200);
  });

  it('serves a thumbnail for every prize and a name picture for every pickup, and animation files of the app', async () => {
    const fs = require('fs');
    const path = require('path');
    const seed = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'data', 'gacha.json'), 'utf8'));
    const wanted = new Set();
    for (const sex of ['man', 'woman']) {
      for (const offer of seed.offers) for (const p of offer.pool) wanted.add(`download/Avatar/thumbnail/clothes/${sex}/${p.no}/${p.parts}.png`);
      for (const type of Object.values(seed.types)) for (const p of type.pickups) wanted.add(`download/Gacha/name/${sex}/${p.no}.png`);
    }
    for (const rel of wanted) {
      const res = await request(`${srv.base}files/${rel}`, { method: 'GET' });
      assert.equal(res.status, 200, rel);
      assert.equal(res.raw.subarray(1, 4).toString(), 'PNG', rel);
    }
    const reply = await draw(1, 2);
    for (const [key, value] of Object.entries(reply.gacha_animation_data)) {
      if (key.endsWith('_path') || key.endsWith('_mp3')) assert.match(value, /^init\/Gacha\/animation\//, key);
    }
  });

  it('answers the balance as text, and a refused credential with error true', async () => {
    const ok = await request(`${srv.base}user/get_coin_data.php?`, { body: `&user_master_id=4${SUF}`, authorization: auth(4) });
    assert.deepEqual(ok.json, { error: false, coin: '300' });
    const refused = await request(`${srv.base}user/get_coin_data.php?`, { body: `&user_master_id=4${SUF}`, authorization: basic(4, 'wrongwrong1') });
    assert.equal(refused.json.error, true);
  });
});
