'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite } = require('./support/harness');

const [sakura, takeru, mizuki, haruto] = seedUsers();

describe('review prompt', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const post = async (path, body, u) =>
    (await request(`${srv.base}review/${path}`, { body: body + SUF, authorization: basic(u.user_master_id, u.password) })).json;
  const ask = (u) => post('get_review_data_and_insert_review_log.php', `user_master_id=${u.user_master_id}`, u);
  const answer = (path, u, id, extra = '') => post(path, `user_master_id=${u.user_master_id}&review_log_id=${id}${extra}`, u);

  it('asks with the dialogs, a new log id, the store URL and the two day counts', async () => {
    const a = await ask(sakura);
    const b = await ask(sakura);
    assert.equal(a.review_layer_data.apper_flg, true);
    for (const k of ['ask_popup_data', 'review_popup_data', 'not_send_popup_data']) {
      assert.deepEqual(Object.keys(a.review_layer_data[k]).sort(), ['comment', 'left_button', 'right_button', 'title']);
    }
    assert.match(a.review_log_id, /^[1-9][0-9]*$/);
    assert.notEqual(a.review_log_id, b.review_log_id);
    assert.equal(a.store_url, 'market://details?id=org.vantor.cpp');
    assert.equal(a.add_next_day_postpone_review, 3);
    assert.equal(a.add_next_day_send_low_review, 30);
  });

  // What each answer does to the next asking.
  const outcomes = [
    ['refuse', takeru, 'update_refuse_review.php', '', false],
    ['go to the store', mizuki, 'update_go_store.php', '', false],
    ['postpone 3 days', haruto, 'update_next_review_date.php', '&add_next_day=3', false],
  ];
  for (const [name, user, path, extra, again] of outcomes) {
    it(`${name}: the next asking shows ${again ? 'the prompt' : 'nothing'}`, async () => {
      const { review_log_id: id } = await ask(user);
      assert.deepEqual(await answer('update_review_count.php', user, id, '&star_count=4'), { error_message: '' });
      assert.deepEqual(await answer(path, user, id, extra), { error_message: '' });
      assert.equal(srv.app.state.review.log(Number(id)).star_count, 4);
      assert.equal((await ask(user)).review_layer_data.apper_flg, again);
    });
  }

  it('asks again once a postponement of 0 days is over', async () => {
    const { review_log_id: id } = await ask(sakura);
    await answer('update_next_review_date.php', sakura, id, '&add_next_day=0');
    assert.equal((await ask(sakura)).review_layer_data.apper_flg, true);
  });

  it("refuses another player's log, a bad star count and a bad day count", async () => {
    const { review_log_id: id } = await ask(sakura);
    assert.notEqual((await answer('update_refuse_review.php', takeru, id)).error_message, '');
    for (const n of ['0', '6', 'x', '']) assert.notEqual((await answer('update_review_count.php', sakura, id, `&star_count=${n}`)).error_message, '', n);
    for (const d of ['-1', '99999', 'x']) assert.notEqual((await answer('update_next_review_date.php', sakura, id, `&add_next_day=${d}`)).error_message, '', d);
    assert.equal((await ask(sakura)).review_layer_data.apper_flg, true);
  });
});
