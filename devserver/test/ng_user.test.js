'use strict';
// The block family: the block list with its plain-text name search, unblocking, and the
// seeded blocks as the town data and the recommendations see them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { serverForEachTest, seedUsers, seededUser: byId, request, basic, SUF } = require('./support/harness');

const users = seedUsers();
const [sakura, , , haruto] = users;
// Seeded blocks (data/blocks.json), among players of their own: aoi (6) -> rin (7) on
// 2026-12-20 and aoi -> yui (8) on 2026-12-24.
const [aoi, rin, yui] = [byId(6), byId(7), byId(8)];

describe('block family', () => {
  let srv;
  // haruto's block of rin comes over the room socket's "register_ng".
  serverForEachTest((s) => (srv = s), { setup: (app) => app.state.ngUsers.add(haruto.user_master_id, rin.user_master_id) });

  function post(user, path, fields) {
    const body = Object.entries({ user_master_id: user.user_master_id, ...fields })
      .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
      .join('&');
    return request(`${srv.base}${path}`, { body: body + SUF, authorization: basic(user.user_master_id, user.password) });
  }
  const list = async (user, word) => {
    const r = await post(user, 'ng_user/get_ng_user_list.php', { search_word: word });
    assert.equal(r.status, 200);
    assert.equal(r.json.error_message, '');
    const keys = Object.keys(r.json.ng_user_list);
    assert.deepEqual(keys, keys.map((_, i) => String(i)), 'a numbered object');
    return Object.values(r.json.ng_user_list);
  };

  it('lists the credential player\'s blocks, every value a string, filtered by plain substring', async () => {
    const all = await list(aoi, '');
    assert.deepEqual(all.map((b) => b.to_user_master_id), [String(rin.user_master_id), String(yui.user_master_id)]);
    for (const b of all) {
      assert.deepEqual(Object.keys(b).sort(), ['last_update_date', 'ng_user_id', 'ng_user_name', 'to_user_master_id']);
      assert.ok(Object.values(b).every((v) => typeof v === 'string'));
      assert.match(b.last_update_date, /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
    }
    assert.equal(all[0].ng_user_name, rin.user_name);
    const cases = [
      [rin.user_name.slice(1), [rin.user_name]],
      [yui.user_name, [yui.user_name]],
      ['%', []], // a LIKE pattern would match everyone
      ['_', []],
      [`${rin.user_name}' OR '1'='1`, []],
      [sakura.user_name, []], // not blocked
    ];
    for (const [word, names] of cases) {
      assert.deepEqual((await list(aoi, word)).map((b) => b.ng_user_name), names, `search ${JSON.stringify(word)}`);
    }
    assert.deepEqual((await list(sakura, '')), []);
    assert.deepEqual((await list(haruto, '')).map((b) => b.to_user_master_id), [String(rin.user_master_id)]);
  });

  it('unblocks once, then reports the missing block; the town data follows', async () => {
    const to = String(yui.user_master_id);
    const cases = [
      [to, { error_message: '', message: 'ブロックを解除しました' }],
      [to, null],
      [String(sakura.user_master_id), null],
      ['4x', null],
      ['', null],
    ];
    for (const [id, want] of cases) {
      const r = await post(aoi, 'ng_user/unregist_ng_user.php', { to_user_master_id: id });
      assert.equal(r.status, 200);
      if (want) assert.deepEqual(r.json, want, `unblock ${id}`);
      else {
        assert.ok(r.json.error_message.length > 0, `unblock ${JSON.stringify(id)} refused`);
        assert.equal(r.json.message, undefined);
      }
    }
    assert.deepEqual((await list(aoi, '')).map((b) => b.to_user_master_id), [String(rin.user_master_id)]);
    assert.deepEqual(srv.app.state.ngUsers.get(aoi.user_master_id), [rin.user_master_id]);
    // The town data of the blocker reads the same state.
    const town = await post(aoi, 'town/get_town_data.php', { town_id: 1 });
    assert.deepEqual(town.json.ng_user_list, { 0: { to_user_master_id: String(rin.user_master_id) } });
    // Another player's block of the same user is untouched.
    assert.deepEqual(srv.app.state.ngUsers.get(haruto.user_master_id), [rin.user_master_id]);
  });
});
