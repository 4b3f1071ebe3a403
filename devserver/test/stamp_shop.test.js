'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seededUser: byId, postAs, TOKEN_A, TOKEN_B, SUF, serverForEachTest, assertFieldTypes } = require('./support/harness');
const { TEXT } = require('../routes/stamp_shop');

const TICKETS = 'stamp_shop/purchase_stamp_package.php';
const COINS = 'stamp_shop/purchase_stamp_package_by_coin.php';

describe('stamp shop endpoints', () => {
  let srv;
  serverForEachTest((s) => (srv = s));

  const post = (path, id, body, token) => postAs(srv, path, id, `${body}${SUF}`, token);
  const detail = (id, pkg) => post('stamp_shop/get_stamp_list.php', id, `user_master_id=${id}&id=${pkg}`);
  const buy = (path, id, pkg, token) => post(path, id, `user_master_id=${id}&id=${pkg}`, token);
  const coins = (id) => srv.app.state.users.get(id).coins;
  const owned = (id) => srv.app.state.stamps.owned(id).map((p) => p.id);

  it('lists the packages as text with previews whose third field is the package id', async () => {
    const reply = await post('stamp_shop/get_stamp_package_list.php', 1, 'user_master_id=1');
    assert.equal(reply.error_message, '');
    const rows = Object.values(reply.stamp_package_list);
    assert.ok(rows.length >= 1);
    for (const row of rows) {
      for (const [k, v] of Object.entries(row)) assert.equal(typeof v, 'string', k);
      assert.equal(row.image_path_preview.split('/')[2], row.stamp_package_list_id);
    }
    assertFieldTypes(reply, { ticket_image_path: 'string', coin_image_path: 'string' });
  });

  it('one package: one object, the wallet with ticket_count a number and user_coin text, its stamps', async () => {
    const reply = await detail(1, 2);
    assert.equal(reply.error_message, '');
    assertFieldTypes(reply, { stamp_package_list: 'object', ticket_count: 'number' });
    assertFieldTypes(reply.stamp_package_list, { name: 'string' });
    assert.equal(reply.user_coin, String(byId(1).coins));
    assert.equal(reply.purchase_flg, false);
    const ownedOne = await detail(1, 1);
    assert.equal(ownedOne.purchase_flg, true, 'the seeded package is owned');
    assert.notEqual(ownedOne.ticket_button_image_path, reply.ticket_button_image_path, 'owned: other pictures');
    assert.notEqual(ownedOne.coin_button_image_path, reply.coin_button_image_path, 'owned: other pictures');
    const stamps = Object.values(reply.stamp_list);
    assert.ok(stamps.length >= 1);
    for (const s of stamps) assert.equal(s.image_path.split('/')[2], '2');
    for (const bad of ['99', 'x', '', '1 OR 1=1']) {
      assert.notEqual((await detail(1, bad)).error_message, '', `package "${bad}"`);
    }
  });

  it('refuses an owned package, short tickets and short coins, changing nothing', async () => {
    const cases = [
      // [user, path, package, why]
      [1, TICKETS, 1, 'owned'],
      [1, COINS, 1, 'owned'],
      [2, TICKETS, 2, 'no tickets'],
      [2, COINS, 2, '50 coins for 100'],
      [3, TICKETS, 3, 'one ticket for two'],
      [3, COINS, 2, 'no coins'],
      [1, TICKETS, 99, 'unknown'],
    ];
    for (const [id, path, pkg, why] of cases) {
      const before = { tickets: (await detail(id, 2)).ticket_count, coins: coins(id), owned: owned(id) };
      const reply = await buy(path, id, pkg);
      assert.notEqual(reply.error_message ?? '', '', why);
      assert.equal(reply.message, undefined, why);
      assert.deepEqual({ tickets: (await detail(id, 2)).ticket_count, coins: coins(id), owned: owned(id) }, before, why);
    }
  });

  it('a ticket purchase takes the price in tickets and owns the package; a second one is refused as owned', async () => {
    const before = (await detail(1, 2)).ticket_count;
    const reply = await buy(TICKETS, 1, 2, TOKEN_A);
    assert.equal(reply.error_message, '');
    assert.notEqual(reply.message, '');
    const after = await detail(1, 2);
    assert.equal(after.ticket_count, before - 1);
    assert.equal(after.purchase_flg, true);
    assert.equal(coins(1), byId(1).coins);
    assert.deepEqual(owned(1), [1, 2]);
    const again = await buy(TICKETS, 1, 2, TOKEN_B);
    assert.equal(again.error_message, TEXT.owned);
    assert.equal((await detail(1, 2)).ticket_count, before - 1);
  });

  it('a coin purchase resent with its token is charged once and answers the first reply', async () => {
    const first = await buy(COINS, 1, 3, TOKEN_A);
    assert.equal(first.error_message, '');
    assert.equal(coins(1), byId(1).coins - 150);
    const resent = await buy(COINS, 1, 3, TOKEN_A);
    assert.deepEqual(resent, first);
    assert.equal(coins(1), byId(1).coins - 150);
    assert.deepEqual(owned(1), [1, 3]);
    assert.equal((await detail(1, 3)).user_coin, String(byId(1).coins - 150));
  });
});
