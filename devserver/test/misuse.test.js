'use strict';
// Misuses that each got through once: an upload with someone else's credential in its
// header, likes toggled for a stream of notices, and a reply under a removed post edited
// or fetched for editing.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForEachTest } = require('./support/harness');
const { placeholderPng } = require('../lib/png');

const [sakura, takeru] = seedUsers();

function multipart(data) {
  const boundary = '----quillmoor-misuse';
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="1_1700000000"\r\nContent-Type: image/png\r\n\r\n`),
    data,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  return { body, headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}` } };
}

describe('misuses', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s));
  const { room, next, silent } = sockets;
  const board = () => [...srv.app.state.towns.values()][0].boards[0].category_sub_id;

  const HEADERS = [
    ['no Authorization header (the uploader sends none)', undefined, true],
    ['the player\'s own credential', basic(sakura.user_master_id, sakura.password), true],
    ['another player\'s credential', basic(takeru.user_master_id, takeru.password), false],
    ['the player with a wrong password', basic(sakura.user_master_id, takeru.password), false],
    ['a header that is no credential', 'Bearer x', false],
  ];
  it('takes an upload whose Authorization header, when present, is the player\'s own', async () => {
    // Both players hold live sockets, so only the header tells them apart.
    await room(sakura);
    await room(takeru);
    const { body, headers } = multipart(placeholderPng({ width: 8, height: 8, rgba: [1, 2, 3, 255] }));
    for (const [name, authorization, ok] of HEADERS) {
      const res = await request(`${srv.base}upload/upload_chat_picture.php?user_master_id=${sakura.user_master_id}`, { body, headers, authorization });
      assert.equal(res.json.upload_success, ok, name);
      if (!ok) assert.ok(res.json.error_message.length > 0, name);
    }
  });

  it('leaves one like notice per liker and post, however often the like is toggled', async () => {
    const post = srv.app.state.threads.addPost(board(), takeru.user_master_id, '写真です', []);
    const other = srv.app.state.threads.addPost(board(), takeru.user_master_id, 'もう一枚', []);
    const s = await room(sakura);
    for (let i = 0; i < 20; i++) {
      s.emit('thread_like_add_send', { to_user_master_id: takeru.user_master_id, write_thread_id: String(post) });
      await next(s, 'like_response');
      s.emit('thread_like_remove_send', { write_thread_id: String(post) });
      await next(s, 'like_response');
    }
    s.emit('thread_like_add_send', { to_user_master_id: takeru.user_master_id, write_thread_id: String(other) });
    await next(s, 'like_response');
    const likes = srv.app.state.notices.all().filter((n) => n.type === 'thread_like' && n.from_user_master_id === sakura.user_master_id);
    assert.deepEqual(likes.map((n) => n.id1).sort(), [post, other].sort());
  });

  it('neither edits, removes nor hands out for editing a reply whose post was removed', async () => {
    const { threads } = srv.app.state;
    const post = threads.addPost(board(), takeru.user_master_id, '消える投稿', []);
    const replyId = threads.addReply(post, sakura.user_master_id, '返信', []);
    const fetch = () =>
      request(`${srv.base}thread/get_reply_data.php?a=a`, {
        body: `&resource_version=1&user_master_id=${sakura.user_master_id}&id=${replyId}${SUF}`,
        authorization: basic(sakura.user_master_id, sakura.password),
      });
    assert.equal((await fetch()).json.error_message, '', 'while the post stands');
    threads.removePost(post);
    assert.ok((await fetch()).json.error_message.length > 0);
    assert.equal((await fetch()).json.base_data, undefined);
    const s = await room(sakura);
    s.emit('edit_write_reply', { comment: '書き換え', id_list: [], type_list: [], write_reply_id: String(replyId) });
    await srv.waitForLog(/"edit_write_reply" for .* dropped: no such reply/);
    s.emit('remove_write_reply', { write_reply_id: String(replyId) });
    await srv.waitForLog(/"remove_write_reply" for .* dropped: no such reply/);
    await silent(s);
    const row = srv.app.state.db.prepare('SELECT comment, removed FROM thread_replies WHERE write_reply_id = ?').get(replyId);
    assert.deepEqual({ ...row }, { comment: '返信', removed: 0 });
  });
});
