'use strict';
// Talk groups over the room socket: inviting into a group, making a group, renaming it,
// each for the socket's own player and told only to the room's members; and the report of
// a player from a room, kept once per reporter, player and room.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, basic, SUF, serverForEachTest } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru, mizuki, haruto, newcomer] = users;
// Seeded rooms (data/rooms.json): 1 sakura+takeru, 2 sakura+mizuki, 3 the group of
// mizuki, sakura, takeru, haruto ("カフェ部"), 4 takeru+haruto, 5 mizuki, takeru, haruto ("写真部").

describe('talk groups over the room socket', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s));
  const { room, next, silent } = sockets;

  const ids = (list) => list.map((u) => u.user_master_id);
  const members = (groupId) => srv.app.state.rooms.members(groupId);

  it('invites only new members into a group of the inviter and tells every member', async () => {
    const s = await room(sakura);
    const t = await room(takeru);
    const n = await room(newcomer);
    const m = await room(mizuki);
    srv.app.state.follows.add(1, 5);
    srv.app.state.follows.add(5, 1);
    // Room 3 holds sakura and takeru already: only newcomer, now sakura's friend, is new.
    s.emit('invite_talk_group', { talk_group_id: 3, user_master_id_list: [5, 2, 1, 99, 5] });
    const master = await next(s, 'invite_group_master');
    assert.deepEqual(master.talk_group_id, 3);
    assert.deepEqual(ids(master.member), [5]);
    assert.equal(master.member[0].user_name, newcomer.user_name);
    const own = await next(s, 'invite_group');
    for (const [c, viewer] of [[s, own], [t, await next(t, 'invite_group')], [n, await next(n, 'invite_group')], [m, await next(m, 'invite_group')]]) {
      assert.ok(c);
      assert.equal(viewer.talk_group_id, 3);
      assert.equal(viewer.name, 'カフェ部');
      assert.equal(viewer.is_pair, 'N');
      assert.equal(viewer.number, 5);
      assert.deepEqual(ids(viewer.member), [5]);
    }
    assert.deepEqual(members(3), [3, 1, 2, 4, 5]);
    await srv.waitForLog(/"invite_talk_group" entry 99 ignored: no such user/);

    // Everyone listed is a member already: nothing goes out.
    s.emit('invite_talk_group', { talk_group_id: 3, user_master_id_list: [5, 2] });
    await srv.waitForLog(/"invite_talk_group" for room 3: nobody new/);
    await silent(s);
    await silent(n);
  });

  it('refuses invitations from outsiders and into one-to-one rooms', async () => {
    const cases = [
      { who: sakura, payload: { talk_group_id: 5, user_master_id_list: [5] }, log: /"invite_talk_group" for room 5 dropped: not a member of a group/ },
      { who: sakura, payload: { talk_group_id: 1, user_master_id_list: [5] }, log: /"invite_talk_group" for room 1 dropped: not a member of a group/ },
      { who: sakura, payload: { talk_group_id: 999, user_master_id_list: [5] }, log: /"invite_talk_group" for room 999 dropped/ },
      { who: sakura, payload: { talk_group_id: 'x', user_master_id_list: [5] }, log: /bad "invite_talk_group" payload/ },
      { who: sakura, payload: { talk_group_id: 3, user_master_id_list: 5 }, log: /bad "invite_talk_group" payload/ },
    ];
    const n = await room(newcomer);
    for (const c of cases) {
      const s = await room(c.who);
      s.emit('invite_talk_group', c.payload);
      await srv.waitForLog(c.log);
      await silent(s);
    }
    await silent(n);
    assert.deepEqual(members(1), [1, 2]);
    assert.deepEqual(members(5), [3, 2, 4]);
  });

  it('makes a group led by the socket\'s player, telling the maker with make_talk_group and the others with invite_group', async () => {
    const s = await room(sakura);
    const t = await room(takeru);
    const m = await room(mizuki);
    const h = await room(haruto);
    // The maker listed anywhere (or as someone else) still leads and comes first.
    s.emit('make_talk_group', { member: [2, 1, 3, 2], name: 'たける,みずき…' });
    const made = await next(s, 'make_talk_group');
    assert.equal(made.name, 'たける,みずき…');
    assert.equal(made.is_pair, 'N');
    assert.equal(made.number, 3);
    assert.equal(made.leader_user_master_id, 1);
    assert.deepEqual(made.member, [
      { user_master_id: 1, user_name: sakura.user_name },
      { user_master_id: 2, user_name: takeru.user_name },
      { user_master_id: 3, user_name: mizuki.user_name },
    ]);
    for (const c of [t, m]) {
      const g = await next(c, 'invite_group');
      assert.equal(g.talk_group_id, made.talk_group_id);
      assert.equal(g.name, 'たける,みずき…');
      assert.deepEqual(ids(g.member), [1, 2, 3]);
    }
    await silent(s);
    await silent(h);
    assert.deepEqual(members(made.talk_group_id), [1, 2, 3]);
  });

  // Sakura (1) is friends with 2 and 3; 4 follows her without being followed back; 5, 6
  // and 7 are strangers. setup(state) runs on a fresh store before sakura acts.
  const pairWith = (...others) => (st) => others.forEach((id) => st.rooms.pairRoom(1, id));
  const block = (...pairs) => (st) => pairs.forEach(([a, b]) => st.ngUsers.add(a, b));
  const membership = [
    { name: 'friends only', make: [2, 3, 1], joined: [1, 2, 3] },
    { name: 'a stranger beside a friend', make: [6, 2, 1], joined: [1, 2], left: /left out 6 \(not a friend\)/ },
    { name: 'a follower who is not followed back', make: [4, 2, 1], joined: [1, 2], left: /left out 4 \(not a friend\)/ },
    { name: 'a friend who blocked the maker', setup: block([2, 1]), make: [2, 3, 1], joined: [1, 3], left: /left out 2 \(a block stands\)/ },
    { name: 'a friend the maker blocked', setup: block([1, 3]), make: [2, 3, 1], joined: [1, 2], left: /left out 3 \(a block stands\)/ },
    { name: 'the other member of the one-to-one room it is made from', setup: pairWith(6), make: [2, 1, 6], joined: [1, 2, 6] },
    { name: 'a one-to-one partner who is blocked', setup: (st) => { pairWith(6)(st); block([6, 1])(st); }, make: [2, 1, 6], joined: [1, 2], left: /left out 6 \(a block stands\)/ },
    { name: 'two strangers with one-to-one rooms: only one room is made from', setup: pairWith(6, 7), make: [2, 1, 6, 7], joined: [1, 2, 6], left: /left out 7 \(not a friend\)/ },
    { name: 'strangers only', make: [6, 5, 1], joined: null, left: /left out 6 \(not a friend\), 5 \(not a friend\)/ },
    { name: 'an invitation of a friend', setup: (st) => { st.follows.add(1, 5); st.follows.add(5, 1); }, invite: [5], joined: [3, 1, 2, 4, 5] },
    { name: 'an invitation of a stranger', invite: [5, 6], joined: null, left: /left out 5 \(not a friend\), 6 \(not a friend\)/ },
    { name: 'an invitation of a one-to-one partner who is no friend', setup: pairWith(6), invite: [6], joined: null, left: /left out 6 \(not a friend\)/ },
    { name: 'an invitation of a friend under a block', setup: (st) => { st.follows.add(1, 5); st.follows.add(5, 1); block([5, 1])(st); }, invite: [5], joined: null, left: /left out 5 \(a block stands\)/ },
  ];
  for (const c of membership) {
    it(`brings into a group only friends and the room's partner, with no block: ${c.name}`, async () => {
      c.setup?.(srv.app.state);
      const s = await room(sakura);
      const strangers = [];
      for (const u of [users[4], users[5], users[6]]) strangers.push([u.user_master_id, await room(u)]);
      const before = new Map(strangers.map(([id]) => [id, srv.app.state.rooms.roomIdsOf(id)]));
      if (c.make) s.emit('make_talk_group', { member: c.make, name: 'グループ…' });
      else s.emit('invite_talk_group', { talk_group_id: 3, user_master_id_list: c.invite });
      if (c.left) await srv.waitForLog(c.left);
      if (c.joined === null) {
        await silent(s);
        if (c.invite) assert.deepEqual(members(3), [3, 1, 2, 4]);
      } else {
        const made = await next(s, c.make ? 'make_talk_group' : 'invite_group_master');
        assert.deepEqual(members(made.talk_group_id), c.joined);
      }
      // Nobody left out hears of the group or finds it among their rooms.
      for (const [id, socket] of strangers) {
        if (c.joined?.includes(id)) continue;
        await silent(socket);
        assert.deepEqual(srv.app.state.rooms.roomIdsOf(id), before.get(id), `user ${id}`);
      }
    });
  }

  it('makes no group of the maker alone or with a bad name', async () => {
    const s = await room(sakura);
    const cases = [
      [{ member: [1], name: 'ひとり…' }, /nobody to make a group with/],
      [{ member: [1, 99], name: 'だれ…' }, /nobody to make a group with/],
      [{ member: [1, 2], name: '' }, /"name" must be 1 to/],
      [{ member: [1, 2], name: 'あ'.repeat(61) }, /"name" must be 1 to/],
      [{ member: [1, 2], name: 7 }, /"name" must be 1 to/],
      [{ member: '1_2', name: 'x…' }, /bad "make_talk_group" payload/],
    ];
    const before = srv.app.state.rooms.roomIdsOf(2);
    for (const [payload, log] of cases) {
      s.emit('make_talk_group', payload);
      await srv.waitForLog(log);
    }
    await silent(s);
    assert.deepEqual(srv.app.state.rooms.roomIdsOf(2), before);
  });

  it('renames a group for the socket\'s player and tells every member with the renamer as text', async () => {
    const s = await room(sakura);
    const t = await room(takeru);
    const n = await room(newcomer);
    // The payload's user_master_id names someone else: the socket's player is the renamer.
    s.emit('name_update_talk_group', { name: 'お茶部', talk_group_id: '3', user_master_id: '4' });
    for (const c of [s, t]) {
      assert.deepEqual(await next(c, 'name_update_talk_group'), { name: 'お茶部', talk_group_id: 3, user_master_id: '1' });
    }
    await silent(n);
    assert.equal(srv.app.state.rooms.room(3, 2).name, 'お茶部');
    // 25 characters are taken, 26 are not; nor one-to-one rooms, outsiders or empty names.
    s.emit('name_update_talk_group', { name: '字'.repeat(25), talk_group_id: '3', user_master_id: '1' });
    assert.equal((await next(s, 'name_update_talk_group')).name, '字'.repeat(25));
    await next(t, 'name_update_talk_group');
    const refused = [
      [s, { name: '字'.repeat(26), talk_group_id: '3', user_master_id: '1' }, /room 3 dropped: the name must be 1 to 25/],
      [s, { name: '', talk_group_id: '3', user_master_id: '1' }, /room 3 dropped: the name must be 1 to 25/],
      [s, { name: 'ペア', talk_group_id: '1', user_master_id: '1' }, /room 1 dropped: not a member of a group/],
      [n, { name: '乗っ取り', talk_group_id: '3', user_master_id: '1' }, /user=5: "name_update_talk_group" for room 3 dropped/],
    ];
    for (const [c, payload, log] of refused) {
      c.emit('name_update_talk_group', payload);
      await srv.waitForLog(log);
    }
    await silent(s);
    await silent(t);
    assert.equal(srv.app.state.rooms.room(3, 2).name, '字'.repeat(25));
    assert.equal(srv.app.state.rooms.room(1, 1).name, takeru.user_name);
  });
});

describe('the report of a player', () => {
  let srv;
  serverForEachTest((s) => (srv = s));
  const report = (user, fields) =>
    request(`${srv.base}user/user_ban_report.php`, {
      body: `user_master_id=${user.user_master_id}&${fields}${SUF}`,
      authorization: basic(user.user_master_id, user.password),
    });

  it('keeps one report per reporter, player and room, and answers a resend alike', async () => {
    for (let i = 0; i < 2; i++) {
      const r = await report(sakura, 'to_user_master_id=2&talk_group_id=1');
      assert.deepEqual(r.json, { result: 'success' });
    }
    assert.equal(srv.app.state.banReports.count(2), 1);
    // The same player from another shared room is a second report.
    assert.deepEqual((await report(sakura, 'to_user_master_id=2&talk_group_id=3')).json, { result: 'success' });
    assert.equal(srv.app.state.banReports.count(2), 2);
    const row = srv.app.state.db.prepare('SELECT * FROM ban_reports WHERE talk_group_id = 1').get();
    assert.equal(row.user_master_id, 1);
    assert.match(row.reported_at, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  });

  it('refuses oneself, unknown players, rooms that are not the reporter\'s and malformed ids', async () => {
    const cases = [
      'to_user_master_id=1&talk_group_id=1',
      'to_user_master_id=99&talk_group_id=1',
      'to_user_master_id=2&talk_group_id=4',
      'to_user_master_id=2&talk_group_id=1%20OR%201=1',
      'to_user_master_id=&talk_group_id=1',
      'talk_group_id=1',
    ];
    for (const fields of cases) {
      const r = await report(sakura, fields);
      assert.equal(r.json.result, 'error', fields);
      assert.notEqual(r.json.error_message, '', fields);
    }
    assert.equal(srv.app.state.banReports.count(2), 0);
    // Another player's credential cannot report in sakura's name.
    const forged = await request(`${srv.base}user/user_ban_report.php`, {
      body: `user_master_id=1&to_user_master_id=2&talk_group_id=1${SUF}`,
      authorization: basic(takeru.user_master_id, takeru.password),
    });
    assert.notEqual(forged.json?.result, 'success');
    assert.equal(srv.app.state.banReports.count(2), 0);
  });
});
