'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seededUser: byId, postAs, TOKEN_A, TOKEN_B, SUF, serverForEachTest } = require('./support/harness');
const { TEXT } = require('../routes/present');

// Seed user 41 holds three presents of 100, 50 and 30 coins, two to a page.
const OWNER = 41;
const OTHER = 1;
const LIST = 'present/get_present_list.php?a=a';
const ONE = 'present/receive_specific_one_present.php';
const ALL = 'present/receive_all_present_in_one_page.php';

describe('present box endpoints', () => {
  let srv;
  serverForEachTest((s) => (srv = s));

  const post = (path, id, body, token) => postAs(srv, path, id, `&user_master_id=${id}${body}${SUF}`, token);
  const list = (id, page) => post(LIST, id, `&request_page=${page}`);
  const names = (reply) => Object.values(reply.present_item_list).map((p) => p.name_and_count);
  const ids = (reply) => Object.values(reply.present_item_list).map((p) => p.navi_present_log_id);
  const coins = (id) => srv.app.state.users.get(id).coins;
  const receiveOne = (id, presentId, token) => post(ONE, id, `&navi_present_log_id=${presentId}`, token);
  const receiveAll = (id, page, token) => post(ALL, id, `&page=${page}`, token);

  it('pages through the box with consistent flags; a page past the last answers the last', async () => {
    const cases = [
      // [asked page, shown page, next, prev, presents]
      ['1', 1, true, false, ['コイン×100', 'コイン×50']],
      ['2', 2, false, true, ['コイン×30']],
      ['9', 2, false, true, ['コイン×30']],
      ['0', 1, true, false, ['コイン×100', 'コイン×50']],
      ['x', 1, true, false, ['コイン×100', 'コイン×50']],
    ];
    for (const [asked, shown, next, prev, presents] of cases) {
      const reply = await list(OWNER, asked);
      assert.equal(reply.error_message, '', asked);
      assert.deepEqual(
        [reply.current_view_page, reply.last_page, reply.has_next_page, reply.has_prev_page, names(reply)],
        [shown, 2, next, prev, presents],
        `page ${asked}`,
      );
      for (const p of Object.values(reply.present_item_list)) {
        for (const key of ['item_image_path', 'name_and_count', 'message', 'navi_present_log_id']) assert.equal(typeof p[key], 'string', key);
        assert.match(p.navi_present_log_id, /^[0-9]+$/);
      }
    }
    const empty = await list(OTHER, '1');
    assert.deepEqual(
      [empty.current_view_page, empty.last_page, empty.has_next_page, empty.has_prev_page, names(empty)],
      [1, 1, false, false, []],
      'an empty box is one empty page',
    );
  });

  it('grants one present once, to its owner only; a repeat answers the first message', async () => {
    const [first] = ids(await list(OWNER, '1'));
    const refusals = [
      // [user, present id, why]
      [OTHER, first, "another player's present"],
      [OWNER, '999', 'unknown'],
      [OWNER, 'x', 'not a number'],
      [OWNER, `${first} OR 1=1`, 'not only digits'],
    ];
    for (const [id, presentId, why] of refusals) {
      const reply = await receiveOne(id, presentId);
      assert.equal(reply.error_message, TEXT.notYours, why);
      assert.deepEqual([coins(OWNER), coins(OTHER)], [byId(OWNER).coins, byId(OTHER).coins], why);
    }
    const reply = await receiveOne(OWNER, first, TOKEN_A);
    assert.deepEqual(reply, { error_message: '', receive_message: TEXT.received('コイン×100') });
    assert.equal(coins(OWNER), byId(OWNER).coins + 100);
    assert.deepEqual(names(await list(OWNER, '1')), ['コイン×50', 'コイン×30'], 'the rest moved up');
    assert.equal((await list(OWNER, '1')).last_page, 1);
    assert.deepEqual(await receiveOne(OWNER, first, TOKEN_B), reply, 'a second press with a new token');
    assert.deepEqual(await receiveOne(OWNER, first), reply, 'and one without');
    assert.equal(coins(OWNER), byId(OWNER).coins + 100);
  });

  it('receives a whole page; a resend with its token grants once and leaves the presents that moved up', async () => {
    const first = await receiveAll(OWNER, '1', TOKEN_A);
    assert.deepEqual(first, { error_message: '', receive_message: TEXT.receivedAll(2) });
    assert.equal(coins(OWNER), byId(OWNER).coins + 150);
    assert.deepEqual(await receiveAll(OWNER, '1', TOKEN_A), first, 'the resend answers the first reply');
    assert.equal(coins(OWNER), byId(OWNER).coins + 150);
    assert.deepEqual(names(await list(OWNER, '1')), ['コイン×30'], 'the present that moved up is still there');

    // A new press takes that one; then the box is empty and a further press is refused.
    assert.deepEqual(await receiveAll(OWNER, '1', TOKEN_B), { error_message: '', receive_message: TEXT.receivedAll(1) });
    assert.equal(coins(OWNER), byId(OWNER).coins + 180);
    assert.equal((await receiveAll(OWNER, '1')).error_message, TEXT.nothing);
    assert.equal(coins(OWNER), byId(OWNER).coins + 180);
  });

  it('refuses a token reused for another request, granting nothing', async () => {
    const [first, second] = ids(await list(OWNER, '1'));
    await receiveOne(OWNER, first, TOKEN_A);
    const reused = await receiveOne(OWNER, second, TOKEN_A);
    assert.notEqual(reused.error_message, '');
    assert.equal(coins(OWNER), byId(OWNER).coins + 100);
    assert.deepEqual(names(await list(OWNER, '1')), ['コイン×50', 'コイン×30']);
    assert.equal(ids(await list(OWNER, '1'))[0], second);
  });
});
