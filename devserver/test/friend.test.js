'use strict';
// The friend family: recommendations, the invitation reward, and friend requests and
// removals over the room socket with their pushes.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, basic, SUF, serverForEachTest } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru, mizuki, haruto, newcomer] = users;
// Seeded edges (data/follows.json): 1<->2, 1<->3, 2<->3, 2<->4, 4->1, 10->9. Rewarded: (1, 2), (2, 1).

describe('friend family', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s), {
    setup(app) {
      // haruto has blocked mizuki.
      app.state.ngUsers.add(haruto.user_master_id, mizuki.user_master_id);
    },
  });
  const { room, next, silent } = sockets;

  function post(user, path, fields) {
    const body = Object.entries({ user_master_id: user.user_master_id, ...fields })
      .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
      .join('&');
    return request(`${srv.base}${path}`, { body: body + SUF, authorization: basic(user.user_master_id, user.password) });
  }
  const recommended = async (user) => {
    const r = await post(user, 'friend/get_friend_recommend.php', {});
    assert.equal(r.status, 200);
    assert.equal(r.json.error_message, '');
    return Object.values(r.json.friend_recommend_list);
  };

  it('recommends players with no edge either way, not oneself, not blocked', async () => {
    // Seeded players 6 to 8 have no follows and 6 has blocked 7 and 8 (data/blocks.json);
    // 10 has asked 9 to be friends (data/follows.json); the players seeded after 10 have no edges.
    const free = users.filter((u) => u.user_master_id > 10).map((u) => u.user_master_id).sort((a, b) => a - b);
    const cases = [
      [sakura, [newcomer.user_master_id, 6, 7, 8, 9, 10, ...free]],
      [haruto, [newcomer.user_master_id, 6, 7, 8, 9, 10, ...free]], // mizuki is blocked by haruto
      [mizuki, [newcomer.user_master_id, 6, 7, 8, 9, 10, ...free]], // and haruto blocked her: both ways
      [newcomer, [1, 2, 3, 4, 6, 7, 8, 9, 10, ...free]],
      [users[5], [1, 2, 3, 4, 5, 9, 10, ...free]], // a seeded blocker
      [users[6], [1, 2, 3, 4, 5, 8, 9, 10, ...free]], // and one seeded as blocked
      [users[7], [1, 2, 3, 4, 5, 7, 9, 10, ...free]],
      [users[8], [1, 2, 3, 4, 5, 6, 7, 8, ...free]], // a request waits between 9 and 10: an edge
    ];
    for (const [user, ids] of cases) {
      const list = await recommended(user);
      assert.deepEqual(list.map((u) => u.user_master_id), ids, user.user_name);
    }
    const [u] = await recommended(sakura);
    assert.deepEqual(u, { comment: newcomer.comment, relations: '', user_master_id: newcomer.user_master_id, user_name: newcomer.user_name });
  });

  it('follow_request makes edges once, tells the sender every time and the target only for a new edge', async () => {
    const a = await room(newcomer);
    const b = await room(mizuki);
    const c = await room(haruto);
    a.emit('follow_request', { gps_data: '35.6581,139.7414', user_master_id: '3_99_5_4' });
    const first = await next(a, 'follow_action');
    assert.deepEqual(first.add.map((u) => u.user_master_id), [3]);
    assert.equal(first.add[0].relations, 'follow');
    assert.deepEqual((await next(a, 'follow_action')).add.map((u) => u.user_master_id), [4]);
    const toB = await next(b, 'follow_action');
    assert.deepEqual(toB, { added: [{ comment: newcomer.comment, relations: 'follower', user_master_id: 5, user_name: newcomer.user_name }] });
    assert.equal((await next(c, 'follow_action')).added[0].user_master_id, 5);
    await srv.waitForLog(/"follow_request" for 99 dropped: no such user/);
    await srv.waitForLog(/"follow_request" for 5 dropped: oneself/);

    a.emit('follow_request', { gps_data: '35.6581,139.7414', user_master_id: '3' });
    assert.deepEqual((await next(a, 'follow_action')).add.map((u) => u.user_master_id), [3]);
    await silent(b);

    // mizuki answers: now friends, and the pair shows as friends to both.
    b.emit('follow_request', { gps_data: '', user_master_id: '5' });
    assert.equal((await next(b, 'follow_action')).add[0].relations, 'friend');
    assert.equal((await next(a, 'follow_action')).added[0].user_master_id, 3);
    assert.equal(srv.app.state.follows.isFriend(5, 3), true);
    assert.ok(!srv.logs.some((l) => l.includes('35.6581')), 'the location is never logged');

    for (const bad of [{ gps_data: 'x', user_master_id: '3__4' }, { gps_data: 'x', user_master_id: [3] }, { gps_data: 'x' }, [3]]) {
      a.emit('follow_request', bad);
    }
    await silent(a);
    assert.ok(!srv.logs.some((l) => l.includes('"gps_data"')));
  });

  it('follow_remove drops both edges and tells both players, ids as numbers', async () => {
    const a = await room(sakura);
    const b = await room(takeru);
    a.emit('follow_remove', ['2']);
    assert.deepEqual(await next(a, 'follow_action'), { remove: { user_master_id: 2 } });
    assert.deepEqual(await next(b, 'follow_action'), { remove: { user_master_id: 1 } });
    assert.equal(srv.app.state.follows.has(1, 2), false);
    assert.equal(srv.app.state.follows.has(2, 1), false);
    a.emit('follow_remove', [3, 'x', 1]);
    assert.deepEqual(await next(a, 'follow_action'), { remove: { user_master_id: 3 } });
    await silent(a);
    assert.equal(srv.app.state.follows.isFriend(1, 3), false);
  });

  it('pushes reach only the newest authenticated room socket of a player', async () => {
    const older = await room(takeru);
    const newer = await room(takeru);
    const a = await room(newcomer);
    a.emit('follow_request', { gps_data: '', user_master_id: '2' });
    await next(a, 'follow_action');
    assert.equal((await next(newer, 'follow_action')).added[0].user_master_id, 5);
    await silent(older);
  });

  it('the invitation reward comes once per player and mutual friend, every value a string', async () => {
    const reward = (user, ids) => post(user, 'friend/friend_area_present.php', { friend_user_master_ids: ids }).then((r) => r.json);
    const got = await reward(sakura, '2_3');
    assert.deepEqual(got, {
      result_message: 'reward_get',
      reward_item: { 0: { reward_name: 'フレンドの証', reward_image_path: 'init/Home/Friend/friend_reward.png', friend_count: '2' } },
      friend_data: { 0: { friend_name: mizuki.user_name } },
    });
    const cases = [
      [sakura, '3', 'a repeat'],
      [sakura, '2', 'seeded as rewarded'],
      [sakura, '4', 'not a mutual friend'],
      [sakura, '', 'no ids'],
      [sakura, '3; DROP TABLE follows', 'not ids'],
    ];
    for (const [user, ids, what] of cases) assert.deepEqual(await reward(user, ids), { result_message: 'no_reward' }, what);
    assert.equal((await reward(mizuki, '1')).reward_item[0].friend_count, '1');
  });
});
