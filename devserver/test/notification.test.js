'use strict';
// The notices of the bulletin boards: written to a post's author when another player replies
// to it or likes it over the room socket, unless the author switched that kind off; listed
// oldest first by "notification/get_notification_list.php" with the two ids as decimal
// text and the post, board and board name; read by the footer's data and its new-notice
// check; the switches stored only as 0 or 1; everything kept across a restart.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { request, basic, seededUser: byId, SUF, SEED, seedFile, serverForTheSuite, until } = require('./support/harness');
const { createApp } = require('../lib/app');
const { createLog } = require('../lib/log');

// The notification players: つむぎ writes the posts, れん and ゆい answer them.
const [tsumugi, ren, yui] = [70, 71, 72].map(byId);
const now = () => Math.floor(Date.now() / 1000);

describe('bulletin board notices', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));

  const post = (rel, u, body, authorization = basic(u.user_master_id, u.password)) =>
    request(srv.base + rel, { body: `${body}${SUF}`, authorization }).then((r) => r.json);
  const list = (u) => post('notification/get_notification_list.php', u, `user_master_id=${u.user_master_id}`);
  const notices = async (u) => Object.values((await list(u)).notification_list);
  const setFlags = (u, comment, like) =>
    post('notification/set_notification_flg.php', u, `user_master_id=${u.user_master_id}&notification_flg_comment=${comment}&notification_flg_like=${like}`);

  const connect = (rel, user) => sockets.socket(user, rel);
  // A new post of author on the board "Garden club" (category 2), as the store keeps it.
  async function newPost(author, comment) {
    const room = await connect('/room', author);
    room.emit('write_thread', { category_sub_id: '2', comment, id_list: [], type_list: [] });
    let row;
    await until(() => (row = srv.app.state.threads.db.prepare('SELECT * FROM thread_posts WHERE comment = ?').get(comment)), 'the post is stored');
    return { room, id: String(row.write_thread_id) };
  }
  const reply = (room, id, comment) => room.emit('reply_thread', { comment, id_list: [], type_list: [], write_thread_id: id });
  const like = (room, id) => room.emit('thread_like_add_send', { to_user_master_id: tsumugi.user_master_id, write_thread_id: id });
  const unlike = (room, id) => room.emit('thread_like_remove_send', { write_thread_id: id });
  // Waits for the like's answer, so that its notice (or none) is written.
  const answered = async (room) => assert.equal((await room.next()).event, 'like_response');
  // A reply by marker's author lands in the store (written after its notice, if any).
  const stored = (comment) =>
    until(() => srv.app.state.threads.db.prepare('SELECT 1 FROM thread_replies WHERE comment = ?').get(comment), `reply ${comment}`);

  it('lists the seeded notices oldest first with both ids as decimal text and the others as the list reads them', async () => {
    assert.deepEqual(await list(tsumugi), {
      error_message: '',
      notification_list: {
        0: { notification_list_id: '4', from_user_master_id: '71', type: 'thread_comment', comment: 'れんさんがあなたの投稿にコメントしました', date_text: '3日前', id1: 25, id2: 1, id3: 0, text1: 'Square board', text2: '', text3: '' },
        1: { notification_list_id: '5', from_user_master_id: '72', type: 'thread_like', comment: 'ゆいさんがあなたの投稿にいいねしました', date_text: '2時間前', id1: 25, id2: 1, id3: 0, text1: 'Square board', text2: '', text3: '' },
        2: { notification_list_id: '6', from_user_master_id: '71', type: 'thread_like', comment: 'れんさんがあなたの投稿にいいねしました', date_text: '10分前', id1: 24, id2: 1, id3: 0, text1: 'Square board', text2: '', text3: '' },
      },
    });
    assert.deepEqual(await list(yui), { error_message: '', notification_list: {} });
  });

  it("writes a comment and a like notice to the post's author, never for the author's own acts, a like once per liker", async () => {
    const { room: own, id } = await newPost(tsumugi, '庭の花が咲きました');
    const before = (await notices(tsumugi)).length;
    const renRoom = await connect('/room', ren);
    reply(own, id, '自分で返信');
    like(own, id);
    await answered(own);
    reply(renRoom, id, 'きれいですね');
    await stored('きれいですね');
    for (let i = 0; i < 2; i += 1) {
      like(renRoom, id);
      await answered(renRoom);
    }
    const added = (await notices(tsumugi)).slice(before);
    const post = srv.app.state.threads.post(Number(id));
    assert.deepEqual(
      added.map(({ notification_list_id: _, date_text: __, ...n }) => n),
      [
        { from_user_master_id: '71', type: 'thread_comment', comment: 'れんさんがあなたの投稿にコメントしました', id1: post.write_thread_id, id2: 2, id3: 0, text1: 'Garden club', text2: '', text3: '' },
        { from_user_master_id: '71', type: 'thread_like', comment: 'れんさんがあなたの投稿にいいねしました', id1: post.write_thread_id, id2: 2, id3: 0, text1: 'Garden club', text2: '', text3: '' },
      ],
    );
    for (const n of added) {
      assert.match(n.notification_list_id, /^[1-9][0-9]*$/);
      assert.equal(n.date_text, 'たった今');
    }
    assert.ok(Number(added[0].notification_list_id) < Number(added[1].notification_list_id));
    // Taken back and given again, the like tells the author nothing new.
    unlike(renRoom, id);
    await answered(renRoom);
    like(renRoom, id);
    await answered(renRoom);
    assert.equal((await notices(tsumugi)).length, before + 2);
    assert.deepEqual(await notices(ren), []);
  });

  it('the footer data and its check read the notices that the sockets wrote', async () => {
    const since = now() - 1;
    const check = () => post(`user/check_new_notification.php?&time=${since}`, yui, `&user_master_id=${yui.user_master_id}`);
    assert.deepEqual(await check(), { new_flg: false });
    const { id } = await newPost(yui, 'ゆいの投稿');
    const renRoom = await connect('/room', ren);
    like(renRoom, id);
    await answered(renRoom);
    assert.deepEqual(await check(), { new_flg: true });
    const [notice] = await notices(yui);
    const footer = await post('user/get_footer_data.php?', yui, `&user_master_id=${yui.user_master_id}`);
    assert.deepEqual(footer.notification, { 0: { notification_list_id: notice.notification_list_id } });
  });

  it('leaves out the kinds the author switched off, and only those', async () => {
    const cases = [
      // [comment switch, like switch, notice types expected from one reply and one like]
      ['1', '0', ['thread_like']],
      ['0', '1', ['thread_comment']],
      ['1', '1', []],
      ['0', '0', ['thread_comment', 'thread_like']],
    ];
    for (const [comment, likeFlg, expected] of cases) {
      assert.deepEqual(await setFlags(tsumugi, comment, likeFlg), { error_message: '' });
      const text = `スイッチ ${comment}${likeFlg}`;
      const { id } = await newPost(tsumugi, text);
      const before = (await notices(tsumugi)).length;
      const yuiRoom = await connect('/room', yui);
      reply(yuiRoom, id, `${text} への返信`);
      await stored(`${text} への返信`);
      like(yuiRoom, id);
      await answered(yuiRoom);
      const added = (await notices(tsumugi)).slice(before);
      assert.deepEqual(added.map((n) => n.type), expected, `switches ${comment}/${likeFlg}`);
    }
  });

  it('stores the switches only as 0 or 1, for the authenticated player only', async () => {
    assert.deepEqual(await setFlags(ren, '1', '0'), { error_message: '' });
    assert.deepEqual(srv.app.state.notices.flags(ren.user_master_id), { comment: 1, like: 0 });
    const bad = [
      ['2', '0'],
      ['0', ''],
      ['on', '1'],
      ['01', '1'],
      ['-1', '0'],
      ['1 ', '0'],
    ];
    for (const [comment, likeFlg] of bad) {
      const res = await setFlags(ren, comment, likeFlg);
      assert.notEqual(res.error_message, '', JSON.stringify([comment, likeFlg]));
    }
    const missing = await post('notification/set_notification_flg.php', ren, `user_master_id=${ren.user_master_id}&notification_flg_comment=0`);
    assert.notEqual(missing.error_message, '');
    // Someone else's credential for ren's id.
    const other = await post(
      'notification/set_notification_flg.php',
      ren,
      `user_master_id=${ren.user_master_id}&notification_flg_comment=0&notification_flg_like=1`,
      basic(yui.user_master_id, yui.password),
    );
    assert.notEqual(other.error_message, '');
    assert.deepEqual(srv.app.state.notices.flags(ren.user_master_id), { comment: 1, like: 0 });
    // A player who never switched has both on.
    assert.deepEqual(srv.app.state.notices.flags(5), { comment: 0, like: 0 });
  });

  it("answers another player's list request with an error and no notices", async () => {
    const res = await post('notification/get_notification_list.php', tsumugi, 'user_master_id=70', basic(ren.user_master_id, ren.password));
    assert.notEqual(res.error_message, '');
    assert.equal(res.notification_list, undefined);
  });
});

describe('notices and switches in the store', () => {
  it('keep what was written across a restart and are not seeded again', () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-notices-'));
    const open = () => {
      const app = createApp({ dataDir: dir, log: createLog(() => {}) });
      app.io.close();
      return app;
    };
    try {
      fs.cpSync(SEED, dir, { recursive: true, filter: seedFile });
      let app = open();
      const seeded = app.state.notices.all().length;
      const id = app.state.notices.postNotice('thread_comment', { user_master_id: 70, write_thread_id: 9, category_sub_id: 3 }, 72, 'Games');
      app.state.notices.setFlags(70, 0, 1);
      app.state.store.close();
      app = open();
      assert.equal(app.state.notices.all().length, seeded + 1);
      assert.deepEqual(app.state.notices.forUser(70).at(-1), {
        notification_list_id: String(id), from_user_master_id: '72', type: 'thread_comment', comment: 'ゆいさんがあなたの投稿にコメントしました',
        date_text: 'たった今', id1: 9, id2: 3, id3: 0, text1: 'Games', text2: '', text3: '',
      });
      assert.deepEqual(app.state.notices.flags(70), { comment: 0, like: 1 });
      // The like switch is off now: no like notice.
      assert.equal(app.state.notices.postNotice('thread_like', { user_master_id: 70, write_thread_id: 9, category_sub_id: 3 }, 72, 'Games'), null);
      app.state.store.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
