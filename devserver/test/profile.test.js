'use strict';
// The profile family: the profile card's buttons for each relation, the comment read and
// save with their form decoding, and blocks over the room socket.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, basic, SUF, serverForEachTest } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru, mizuki, haruto, newcomer] = users;
// Seeded edges (data/follows.json): 1<->2, 1<->3, 2<->3, 2<->4, 4->1, 10->9.

describe('profile family', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s));
  const { room, next, silent } = sockets;

  // A raw body, as the client writes it (the comment editor's bodies start with "&").
  function postRaw(user, path, body, auth = user) {
    return request(`${srv.base}${path}`, { body: body + SUF, authorization: basic(auth.user_master_id, auth.password) });
  }
  async function profile(viewer, target) {
    const r = await postRaw(viewer, 'user/get_profile.php?a=a', `user_master_id=${viewer.user_master_id}&to_user_master_id=${target}`);
    assert.equal(r.status, 200);
    return r.json;
  }
  const visible = (card) =>
    Object.entries(card)
      .filter(([k, v]) => k.startsWith('button_data_') && v.is_visible)
      .map(([k]) => k.slice('button_data_'.length))
      .sort();

  it('shows the buttons the relation allows', async () => {
    const cases = [
      ['own profile', sakura, sakura, ['profile_change']],
      ['mutual friends', sakura, takeru, ['friend_remove', 'ng_regist', 'talk']],
      ['only the target follows', sakura, haruto, ['application', 'ng_regist', 'talk_invalid']],
      ['only the asker follows', haruto, sakura, ['application_cancel', 'ng_regist', 'talk_invalid']],
      ['no relation', sakura, newcomer, ['application', 'ng_regist', 'talk_invalid']],
    ];
    for (const [what, viewer, target, kinds] of cases) {
      const reply = await profile(viewer, target.user_master_id);
      const card = reply.profile_popup_data;
      assert.deepEqual(visible(card), kinds, what);
      // Every one of the nine kinds is there, visible or not, with a text message.
      assert.equal(Object.keys(card).filter((k) => k.startsWith('button_data_')).length, 9, what);
      for (const [k, v] of Object.entries(card)) if (k.startsWith('button_data_')) assert.equal(typeof v.message, 'string', `${what} ${k}`);
      assert.equal(card.comment, target.comment, what);
      assert.equal(card.title_name, target.user_name, what);
      assert.match(card.back_image, /^init\/Profile\/back\/back_[1-3]\.png$/, what);
    }
    const own = await profile(sakura, 1);
    for (const key of ['avatar_no_hair', 'avatar_no_eye', 'avatar_no_mouth', 'avatar_no_head', 'avatar_no_upper_body', 'avatar_no_lower_body', 'sex']) {
      assert.ok(Number.isSafeInteger(own.avatar_data[key]), key);
    }
    assert.equal(own.avatar_data.sex, 2);
    assert.notEqual((await profile(sakura, 2)).profile_popup_data.button_data_ng_regist.message, '');
    assert.notEqual((await profile(sakura, 4)).profile_popup_data.button_data_talk_invalid.message, '');
  });

  it('refuses an unknown target and another player\'s credential', async () => {
    for (const target of ['99', '0', 'abc', '']) {
      const reply = await profile(sakura, target);
      assert.notEqual(reply.error_message ?? '', '', target);
      assert.equal(reply.profile_popup_data, undefined, target);
    }
    const r = await postRaw(sakura, 'user/get_profile.php?a=a', 'user_master_id=1&to_user_master_id=2', takeru);
    assert.notEqual(r.json.error_message ?? '', '');
  });

  it('saves the comment exactly as the client encoded it, for the credential\'s player only', async () => {
    const enc = (t) => Buffer.from(t, 'utf8').toString('hex').replace(/../g, (h) => `%${h.toUpperCase()}`);
    const cases = ['a&b=c+d%e', '日本語のコメント✨', '  spaces  ', 'x'.repeat(70), '字'.repeat(70), ''];
    for (const text of cases) {
      const saved = await postRaw(takeru, 'user/update_comment.php?', `&user_master_id=2&comment=${enc(text)}`);
      assert.deepEqual(Object.keys(saved.json).sort(), ['error', 'message'], text);
      assert.equal(saved.json.error, false, text);
      const read = await postRaw(takeru, 'user/get_comment.php?', '&user_master_id=2');
      assert.deepEqual(read.json, { error: false, comment: text });
      assert.equal((await profile(sakura, 2)).profile_popup_data.comment, text);
    }
    // "+" is a plus, not a space.
    await postRaw(takeru, 'user/update_comment.php?', '&user_master_id=2&comment=a+b');
    assert.equal((await postRaw(takeru, 'user/get_comment.php?', '&user_master_id=2')).json.comment, 'a+b');

    for (const text of ['x'.repeat(71), '字'.repeat(71)]) {
      const r = await postRaw(takeru, 'user/update_comment.php?', `&user_master_id=2&comment=${enc(text)}`);
      assert.equal(r.json.error, true);
      assert.notEqual(r.json.message, '');
    }
    assert.equal((await postRaw(takeru, 'user/get_comment.php?', '&user_master_id=2')).json.comment, 'a+b');

    // Naming another player with one's own credential changes nothing.
    const other = await postRaw(takeru, 'user/update_comment.php?', '&user_master_id=1&comment=hacked');
    assert.notEqual(other.json.error, false);
    assert.equal((await postRaw(sakura, 'user/get_comment.php?', '&user_master_id=1')).json.comment, sakura.comment);
  });

  it('blocks and unblocks for the socket\'s own player, idempotently, telling only the blocker', async () => {
    const a = await room(sakura);
    const b = await room(takeru);
    for (let i = 0; i < 2; i++) {
      a.emit('register_ng', { to_user_master_id: 2 });
      const r = await next(a, 'register_ng_result');
      assert.equal(r.error_message, '');
      assert.notEqual(r.message, '');
      assert.strictEqual(r.to_user_master_id, 2);
    }
    await silent(b);
    assert.deepEqual(srv.app.state.ngUsers.get(1), [2]);
    const [entry] = srv.app.state.ngUsers.entries(1);
    assert.equal(entry.ng_user_id, 2);
    assert.match(entry.last_update_date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    assert.deepEqual(visible((await profile(sakura, 2)).profile_popup_data), ['ng_unregist']);
    // The town data carries the list.
    const town = await postRaw(sakura, 'town/get_town_data.php', 'user_master_id=1&town_id=1');
    assert.deepEqual(Object.values(town.json.ng_user_list), [{ to_user_master_id: '2' }]);

    for (let i = 0; i < 2; i++) {
      a.emit('unregister_ng', { to_user_master_id: 2 });
      const r = await next(a, 'unregister_ng_result');
      assert.equal(r.error_message, '');
      assert.notEqual(r.message, '');
    }
    await silent(b);
    assert.deepEqual(srv.app.state.ngUsers.get(1), []);
    assert.deepEqual(visible((await profile(sakura, 2)).profile_popup_data), ['friend_remove', 'ng_regist', 'talk']);
  });

  it('refuses blocking oneself or an unknown player, and ignores a payload without an id', async () => {
    const a = await room(sakura);
    for (const [event, id] of [['register_ng', 1], ['register_ng', 999], ['unregister_ng', 1], ['unregister_ng', 999]]) {
      a.emit(event, { to_user_master_id: id });
      const r = await next(a, `${event}_result`);
      assert.notEqual(r.error_message, '', `${event} ${id}`);
    }
    for (const payload of [{}, { to_user_master_id: 'two' }, [2], { to_user_master_id: -2 }]) {
      a.emit('register_ng', payload);
    }
    await silent(a);
    assert.deepEqual(srv.app.state.ngUsers.get(1), []);
  });
});
