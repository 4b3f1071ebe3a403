'use strict';
// The rooms over the sockets: the drawer's list reads on the area socket, the room writes on
// the room socket, and the membership checks that keep a room to its members.
const { describe, it, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const { startServer, seedUsers, socketsOf } = require('./support/harness');
const { detectLinks } = require('../lib/rooms');

const users = seedUsers();
const [sakura, takeru, mizuki, haruto] = users;
// Seeded rooms (data/rooms.json): 1 sakura+takeru (30 messages), 2 sakura+mizuki (5),
// 3 the group of 1..4 (4), 4 takeru+haruto (2).

describe('link detection', () => {
  const cases = [
    ['no link here', '', ''],
    ['see https://a.example/x', 'https://a.example/x', '4-22'],
    // Ranges count code points, so Japanese letters before a link count one each.
    ['見てhttps://a.example/ねと http://b.example', 'https://a.example/,http://b.example', '2-19,23-38'],
    ['a,https://x.example/p,q', 'https://x.example/p', '2-20'],
    ['ftp://no.example javascript:alert(1)', '', ''],
  ];
  for (const [comment, urls, ranges] of cases) {
    it(`finds ${JSON.stringify(urls)} in ${JSON.stringify(comment)}`, () => {
      assert.deepEqual(detectLinks(comment), { url_list: urls, url_index_list: ranges });
    });
  }
});

describe('rooms over the sockets', () => {
  let srv;
  const sockets = socketsOf(() => srv);
  const { socket, silent } = sockets;
  beforeEach(async () => {
    srv = await startServer();
  });
  afterEach(async () => {
    sockets.closeAll();
    await srv.close();
  });

  const area = (user) => socket(user, '/area/1/1');
  const room = (user) => socket(user, '/room');
  async function ask(c, event, payload) {
    c.emit(event, payload);
    const got = await c.next();
    assert.equal(got.event, event);
    return got.payload;
  }

  it('lists the follow edges both ways and every room of the player', async () => {
    const c = await area(sakura);
    const reply = await ask(c, 'get_group_friend', {});
    assert.deepEqual(reply.follow_data.map((u) => [u.user_master_id, u.relations]), [[2, 'friend'], [3, 'friend']]);
    assert.deepEqual(reply.followed_data.map((u) => [u.user_master_id, u.relations]), [[2, 'friend'], [3, 'friend'], [4, 'follower']]);
    assert.equal(reply.followed_data[2].user_name, haruto.user_name);
    const rooms = Object.fromEntries(reply.group_data.map((r) => [r.talk_group_id, r]));
    assert.deepEqual(Object.keys(rooms), ['1', '2', '3'], 'room 4 is not hers');
    assert.deepEqual(rooms[1], {
      talk_group_id: 1,
      name: takeru.user_name,
      is_pair: 'Y',
      number: 2,
      talk_no: 30,
      talk_type: 'text',
      comment: 'また明日！',
      last_talk_date: '2026-12-24 19:23:00',
      leader_user_master_id: 1,
      sub_user_master_id: 2,
      pair_user_name: takeru.user_name,
    });
    assert.equal(rooms[3].name, 'カフェ部');
    assert.equal(rooms[3].is_pair, 'N');
    assert.equal(rooms[3].number, 4);
  });

  it('pages a room newest first, then older than last_id, and [] past the first message', async () => {
    const c = await area(sakura);
    const first = await ask(c, 'get_talk', { last_id: 0, size: 15, talk_group_id: 1 });
    assert.deepEqual(first.map((m) => m.talk_no), Array.from({ length: 15 }, (_, i) => 16 + i));
    for (const m of first) {
      assert.equal(typeof m.talk_id, 'string');
      assert.equal(m.talk_group_id, 1);
      assert.match(m.insert_date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
      assert.equal(m.last_talk_date, m.insert_date);
    }
    const oldest = first.reduce((a, m) => (Number(m.talk_id) < Number(a.talk_id) ? m : a));
    const older = await ask(c, 'get_talk', { last_id: oldest.talk_id, size: 10, talk_group_id: 1 });
    assert.deepEqual(older.map((m) => m.talk_no), [6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
    const rest = await ask(c, 'get_talk', { last_id: older[0].talk_id, size: 10, talk_group_id: 1 });
    assert.deepEqual(rest.map((m) => m.talk_no), [1, 2, 3, 4, 5]);
    assert.deepEqual(await ask(c, 'get_talk', { last_id: rest[0].talk_id, size: 10, talk_group_id: 1 }), []);
  });

  it('keeps a room to its members: reads dropped, a write refused, is_find false', async () => {
    const a = await area(sakura);
    const r = await room(sakura);
    for (const [event, payload] of [
      ['get_talk', { last_id: 0, size: 15, talk_group_id: 4 }],
      ['get_talk_group', { talk_group_id: 4 }],
      ['get_talk', { last_id: 0, size: 15, talk_group_id: 999 }],
    ]) {
      a.emit(event, payload);
      await silent(a);
    }
    assert.deepEqual(await ask(a, 'get_add_talk_group', { talk_group_id: 4 }), { group_data: { talk_group_id: 4, is_find: false } });
    r.emit('talk', { comment: 'のぞき見', talk_group_id: 4 });
    assert.deepEqual(await r.next(), { event: 'talk_penalty', payload: { value: 'メッセージを送信できませんでした。' }, args: [{ value: 'メッセージを送信できませんでした。' }] });
    const h = await area(haruto);
    const page = await ask(h, 'get_talk', { last_id: 0, size: 15, talk_group_id: 4 });
    assert.deepEqual(page.map((m) => m.comment), ['やあ', 'こんにちは'], 'the refused post was not stored');
    assert.ok(srv.logs.some((l) => /"get_talk" for room 4 dropped: not a member/.test(l)));
  });

  it('sends a posted message to every member once, the sender included, with the next numbers', async () => {
    const sockets = {};
    for (const u of [sakura, takeru, mizuki, haruto]) sockets[u.user_master_id] = await room(u);
    const outsider = await room(users[4]);
    sockets[1].emit('talk', { comment: '見て https://example.com/a です', talk_group_id: 3 });
    const got = [];
    for (const id of [1, 2, 3, 4]) {
      const e = await sockets[id].next();
      assert.equal(e.event, 'talk');
      got.push(e.payload);
    }
    for (const p of got) assert.deepEqual(p, got[0]);
    const [m] = got[0];
    assert.equal(m.talk_group_id, 3);
    assert.equal(m.talk_no, 5);
    assert.equal(m.user_master_id, 1);
    assert.equal(m.user_name, sakura.user_name);
    assert.equal(m.url_list, 'https://example.com/a');
    assert.equal(m.url_index_list, '3-23');
    assert.ok(Number(m.talk_id) > 35, 'talk_ids are global and increasing');
    await silent(outsider);
    // The client's own notice after a rename or invitation sends the id as text.
    sockets[2].emit('talk', { comment: 'グループ名を「部活」に変更しました', talk_group_id: '3' });
    const notice = (await sockets[3].next()).payload[0];
    assert.equal(notice.talk_no, 6);
    assert.equal(notice.user_master_id, 2, 'the actor is the socket, not the payload');
    // The list sees the new newest message.
    const a = await area(haruto);
    const listed = (await ask(a, 'get_group_friend', {})).group_data.find((r) => r.talk_group_id === 3);
    assert.equal(listed.talk_no, 6);
    assert.equal(listed.comment, notice.comment);
    assert.equal(listed.last_talk_date, notice.insert_date);
  });

  it('pushes to the newest room socket of a member only', async () => {
    const old = await room(takeru);
    const fresh = await room(takeru);
    const me = await room(sakura);
    me.emit('talk', { comment: 'やっほー', talk_group_id: 1 });
    assert.equal((await fresh.next()).event, 'talk');
    assert.equal((await me.next()).event, 'talk');
    await silent(old);
  });

  it('refuses bad posts with talk_penalty', async () => {
    const r = await room(sakura);
    for (const payload of [
      { comment: '', talk_group_id: 1 },
      { comment: 'x'.repeat(1001), talk_group_id: 1 },
      { comment: 'hi', talk_group_id: 'abc' },
      { comment: '1', talk_group_id: 1, talk_type: 'stamp' },
      { comment: '999', talk_group_id: 1, talk_type: 'picture' },
      { comment: 'hi', talk_group_id: 1, talk_type: 'poll' },
    ]) {
      r.emit('talk', payload);
      assert.equal((await r.next()).event, 'talk_penalty', JSON.stringify(payload));
    }
    const a = await area(sakura);
    const [newest] = await ask(a, 'get_talk', { last_id: 0, size: 1, talk_group_id: 1 });
    assert.equal(newest.talk_no, 30);
  });

  it('finds the pair room again, or makes one, for start_talk_1on1', async () => {
    const r = await room(sakura);
    const found = await ask(r, 'start_talk_1on1', { user_master_id: 2 });
    assert.equal(found.talk_group_id, 1);
    assert.equal(found.is_pair, 'Y');
    const made = await ask(r, 'start_talk_1on1', { user_master_id: 4 });
    assert.ok(made.talk_group_id > 4);
    assert.deepEqual([made.name, made.number, made.talk_no, made.sub_user_master_id], [haruto.user_name, 2, 0, 4]);
    assert.equal((await ask(r, 'start_talk_1on1', { user_master_id: 4 })).talk_group_id, made.talk_group_id);
    // From the other side it is the same room.
    const h = await room(haruto);
    assert.equal((await ask(h, 'start_talk_1on1', { user_master_id: 1 })).talk_group_id, made.talk_group_id);
    r.emit('start_talk_1on1', { user_master_id: 1 });
    r.emit('start_talk_1on1', { user_master_id: 12345 });
    await silent(r);
  });

  it('tells the remaining members of a leave, and the leaver no longer reads the room', async () => {
    const s = await room(sakura);
    const t = await room(takeru);
    const m = await room(mizuki);
    s.emit('leave_talk_group', ['3', '4']);
    assert.deepEqual((await t.next()).payload, { talk_group_id: 3, user_master_id: 1, number: 3 });
    assert.deepEqual((await m.next()).payload, { talk_group_id: 3, user_master_id: 1, number: 3 });
    await silent(s);
    assert.ok(srv.logs.some((l) => /"leave_talk_group" for room 4 dropped: not a member/.test(l)));
    const a = await area(sakura);
    assert.deepEqual((await ask(a, 'get_group_friend', {})).group_data.map((r) => r.talk_group_id), [1, 2]);
    a.emit('get_talk', { last_id: 0, size: 15, talk_group_id: 3 });
    await silent(a);
    const d = await ask(await area(takeru), 'get_talk_group', { talk_group_id: 3 });
    assert.deepEqual(d.member.map((u) => u.user_master_id), [3, 2, 4]);
  });

  it('describes a pair room with the follow edges of both sides', async () => {
    const a = await area(sakura);
    const d = await ask(a, 'get_talk_group', { talk_group_id: 2 });
    assert.deepEqual(d, {
      talk_group_id: 2,
      name: mizuki.user_name,
      member: [
        { comment: sakura.comment, relations: '', user_master_id: 1, user_name: sakura.user_name },
        { comment: mizuki.comment, relations: 'friend', user_master_id: 3, user_name: mizuki.user_name },
      ],
      is_pair: 'Y',
      pair_user_name: mizuki.user_name,
      is_friend: true,
      is_friend_me_to_you: true,
      is_friend_you_to_me: true,
    });
    // A follower who is not followed back: the banner case.
    srv.app.state.rooms.pairRoom(4, 1);
    const h = await area(haruto);
    const made = (await ask(h, 'get_group_friend', {})).group_data.find((r) => r.sub_user_master_id === 1);
    const d2 = await ask(a, 'get_talk_group', { talk_group_id: made.talk_group_id });
    assert.deepEqual([d2.is_friend, d2.is_friend_me_to_you, d2.is_friend_you_to_me], [false, false, true]);
  });

  it('keeps rooms, messages and edges over a restart', async () => {
    const r = await room(sakura);
    r.emit('talk', { comment: '残るかな', talk_group_id: 2 });
    await r.next();
    srv.app.state.follows.add(1, 4);
    await srv.app.close();
    const { createApp } = require('../lib/app');
    const app = createApp({ dataDir: srv.dataDir, log: { info() {}, warn() {}, error() {} } });
    try {
      assert.equal(app.state.rooms.room(2, 1).comment, '残るかな');
      assert.equal(app.state.follows.relation(1, 4), 'friend');
    } finally {
      app.state.store.close();
      fs.rmSync(srv.dataDir, { recursive: true, force: true });
    }
    // afterEach closes srv again: give it a fresh one.
    srv = await startServer();
  });
});
