'use strict';
// A block between two players, tried along every way one can reach the other: while it
// stands nothing arrives (and the blocked player sees no more than an ordinary refusal),
// and once it is lifted the same act arrives again.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seededUser: byId, serverForEachTest } = require('./support/harness');

// Sakura (1) and takeru (2) are friends, share the one-to-one room 1 and the group 3 (with
// mizuki, 3, and haruto, 4); both are friends with mizuki.
const PAIR_ROOM = 1;
const GROUP = 3;

// Each way: setup(t) before the block is tried, act(t) reaches out from `me` to `them`,
// blocked(t) checks that nothing arrived, reached(t) that it did. `actor` says who acts:
// the blocked player, or the blocker (for what a block stops in both directions).
const WAYS = [
  {
    name: 'starting a one-to-one room',
    actors: ['blocked', 'blocker'],
    act: (t) => t.me.emit('start_talk_1on1', { user_master_id: t.themId }),
    async blocked(t) {
      await t.srv.waitForLog(/"start_talk_1on1" with \d+ dropped: a block stands/);
      await t.silent(t.me);
    },
    async reached(t) {
      assert.equal((await t.next(t.me, 'start_talk_1on1')).talk_group_id, PAIR_ROOM);
    },
  },
  {
    name: 'a message in their one-to-one room',
    actors: ['blocked', 'blocker'],
    act: (t) => t.me.emit('talk', { comment: 'やあ', talk_group_id: PAIR_ROOM }),
    async blocked(t) {
      assert.ok((await t.next(t.me, 'talk_penalty')).value.length > 0);
      await t.silent(t.them);
    },
    async reached(t) {
      assert.equal((await t.next(t.them, 'talk'))[0].comment, 'やあ');
    },
  },
  {
    name: 'a message in a group they share',
    actors: ['blocked'],
    act: (t) => t.me.emit('talk', { comment: 'みんな', talk_group_id: GROUP }),
    async blocked(t) {
      // The sender and the other members get it as always; the blocker neither now nor in the history.
      const [mine] = await t.next(t.me, 'talk');
      assert.equal((await t.next(t.third, 'talk'))[0].talk_id, mine.talk_id);
      await t.silent(t.them);
      const history = t.st.rooms.page(GROUP, null, 50, t.themId);
      assert.ok(!history.some((m) => m.user_master_id === t.meId), 'the blocker\'s history');
      assert.ok(t.st.rooms.page(GROUP, null, 50, t.thirdId).some((m) => m.talk_id === mine.talk_id));
    },
    async reached(t) {
      const [got] = await t.next(t.them, 'talk');
      assert.equal(got.comment, 'みんな');
      assert.ok(t.st.rooms.page(GROUP, null, 50, t.themId).some((m) => m.user_master_id === t.meId));
    },
  },
  {
    name: 'a friend request',
    actors: ['blocked', 'blocker'],
    setup(t) {
      t.st.follows.remove(t.meId, t.themId);
      t.st.follows.remove(t.themId, t.meId);
    },
    act: (t) => t.me.emit('follow_request', { gps_data: '', user_master_id: String(t.themId) }),
    async blocked(t) {
      await t.srv.waitForLog(/"follow_request" for \d+ dropped: a block stands/);
      await t.silent(t.them);
      assert.equal(t.st.follows.has(t.meId, t.themId), false);
    },
    async reached(t) {
      assert.equal((await t.next(t.them, 'follow_action')).added[0].user_master_id, t.meId);
      assert.equal(t.st.follows.has(t.meId, t.themId), true);
    },
  },
  {
    name: 'a friend removal',
    actors: ['blocked'],
    act: (t) => t.me.emit('follow_remove', [t.themId]),
    async blocked(t) {
      assert.equal((await t.next(t.me, 'follow_action')).remove.user_master_id, t.themId);
      await t.silent(t.them);
    },
    async reached(t) {
      assert.equal((await t.next(t.them, 'follow_action')).remove.user_master_id, t.meId);
    },
  },
  {
    name: 'a group made with them',
    actors: ['blocked', 'blocker'],
    act: (t) => t.me.emit('make_talk_group', { member: [t.themId, t.meId, t.thirdId], name: 'みんな…' }),
    async blocked(t) {
      const made = await t.next(t.me, 'make_talk_group');
      assert.deepEqual(t.st.rooms.members(made.talk_group_id), [t.meId, t.thirdId]);
      await t.silent(t.them);
    },
    async reached(t) {
      const invited = await t.next(t.them, 'invite_group');
      assert.ok(t.st.rooms.isMember(invited.talk_group_id, t.themId));
    },
  },
  {
    name: 'an invitation into a group',
    actors: ['blocked', 'blocker'],
    setup(t) {
      t.group = t.st.rooms.makeGroup(t.meId, [t.thirdId], 'ふたり');
    },
    act: (t) => t.me.emit('invite_talk_group', { talk_group_id: t.group, user_master_id_list: [t.themId] }),
    async blocked(t) {
      await t.srv.waitForLog(/"invite_talk_group" left out \d+ \(a block stands\)/);
      await t.silent(t.them);
      assert.equal(t.st.rooms.isMember(t.group, t.themId), false);
    },
    async reached(t) {
      assert.equal((await t.next(t.them, 'invite_group')).talk_group_id, t.group);
    },
  },
  {
    name: 'a reply to their post',
    actors: ['blocked'],
    setup(t) {
      t.post = t.st.threads.addPost(t.board, t.themId, '私の投稿', []);
    },
    async act(t) {
      t.me.emit('reply_thread', { comment: '返信', id_list: [], type_list: [], write_thread_id: String(t.post) });
      // Events of one socket are handled in order: the answer to the next one means the reply is stored.
      t.me.emit('thread_like_remove_send', { write_thread_id: String(t.post) });
      await t.next(t.me, 'like_response');
    },
    blocked: (t) => assert.deepEqual(t.noticesFrom(), []),
    reached: (t) => assert.deepEqual(t.noticesFrom(), ['thread_comment']),
  },
  {
    name: 'a like of their post',
    actors: ['blocked'],
    setup(t) {
      t.post = t.st.threads.addPost(t.board, t.themId, '私の投稿', []);
    },
    async act(t) {
      t.me.emit('thread_like_remove_send', { write_thread_id: String(t.post) });
      await t.next(t.me, 'like_response');
      t.me.emit('thread_like_add_send', { to_user_master_id: t.themId, write_thread_id: String(t.post) });
      await t.next(t.me, 'like_response');
    },
    blocked: (t) => assert.deepEqual(t.noticesFrom(), []),
    reached: (t) => assert.deepEqual(t.noticesFrom(), ['thread_like']),
  },
];

const PAIRS = [
  ['takeru blocked by sakura', { blocker: 1, blocked: 2 }],
  ['sakura blocked by takeru', { blocker: 2, blocked: 1 }],
];

describe('blocks on every way to reach the other player', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s));

  for (const [pairName, pair] of PAIRS) {
    for (const way of WAYS) {
      for (const actor of way.actors) {
        it(`${pairName}: ${way.name} from the ${actor}, until the block is lifted`, async () => {
          const st = srv.app.state;
          const meId = actor === 'blocked' ? pair.blocked : pair.blocker;
          const themId = actor === 'blocked' ? pair.blocker : pair.blocked;
          const t = {
            srv,
            st,
            meId,
            themId,
            thirdId: 3,
            board: [...st.towns.values()][0].boards[0].category_sub_id,
            next: sockets.next,
            silent: sockets.silent,
            noticesFrom: () => st.notices.all().filter((n) => n.to_user_master_id === themId && n.from_user_master_id === meId && n.id1 === t.post).map((n) => n.type),
          };
          way.setup?.(t);
          t.me = await sockets.room(byId(meId));
          t.them = await sockets.room(byId(themId));
          t.third = await sockets.room(byId(3));
          st.ngUsers.add(pair.blocker, pair.blocked);
          await way.act(t);
          await way.blocked(t);

          st.ngUsers.remove(pair.blocker, pair.blocked);
          await way.act(t);
          await way.reached(t);
        });
      }
    }
  }

  it('tells the blocked player nothing when the block is made or lifted', async () => {
    const blocker = await sockets.room(byId(1));
    const blocked = await sockets.room(byId(2));
    blocker.emit('register_ng', { to_user_master_id: 2 });
    assert.equal((await sockets.next(blocker, 'register_ng_result')).to_user_master_id, 2);
    blocker.emit('unregister_ng', { to_user_master_id: 2 });
    await sockets.next(blocker, 'unregister_ng_result');
    await sockets.silent(blocked);
  });
});
