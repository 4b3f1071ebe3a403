'use strict';
// The thread detail's read on the area socket: "get_thread_reply" answers only the asking
// socket with the post as the asker reads it (its like and the like count) and every reply
// not removed, oldest first, with their attachments; an unknown, removed or malformed id
// gets no answer. The detail's media viewer lists the post's and its replies' media around
// a tapped attachment of either.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, basic, SUF, serverForTheSuite } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru] = users;
const SAKURA_PICTURE = '1';

describe('the thread detail over the area socket', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));

  const connect = (path, user) => sockets.socket(user, path);
  const area = (user) => connect('/area/1/1', user);
  const quiet = sockets.silent;
  async function detail(c, id) {
    c.emit('get_thread_reply', { write_thread_id: id });
    const reply = await c.next();
    assert.equal(reply.event, 'get_thread_reply');
    return reply.payload;
  }
  // The newest post of board 1: the seed gives it two replies and the likes of players 1 and 3.
  async function newestOfBoardOne(c) {
    c.emit('get_write_thread', { category_sub_id: 1, last_id: 0, search_text: '' });
    const { payload } = await c.next();
    return payload.talk_list[0];
  }

  it('gives the post as the asker reads it and its replies oldest first, to the asker only', async () => {
    const asker = await area(sakura);
    const bystander = await area(takeru);
    const post = await newestOfBoardOne(asker);
    const d = await detail(asker, post.write_thread_id);
    await quiet(bystander);
    assert.equal(d.write_thread.write_thread_id, post.write_thread_id);
    assert.equal(d.write_thread.like_count, 2);
    assert.equal(d.write_thread.like_sended, true, 'player 1 likes it');
    assert.equal(d.write_thread.reply_count, 2);
    assert.deepEqual(d.all_reply.map((r) => [r.user_master_id, r.comment]), [[3, 'ようこそ！'], [4, 'よろしくね。']]);
    const ids = d.all_reply.map((r) => Number(r.write_reply_id));
    assert.deepEqual(ids, [...ids].sort((a, b) => a - b));
    for (const r of d.all_reply) {
      assert.equal(typeof r.write_reply_id, 'string');
      assert.equal(typeof r.user_name, 'string');
      assert.ok(r.user_name.length > 0);
      assert.deepEqual(r.write_reply_images, []);
      assert.match(r.insert_date, /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
      assert.equal(r.url_list, '');
    }
    // Another player reads the same post without their like.
    const other = await detail(bystander, post.write_thread_id);
    assert.equal(other.write_thread.like_sended, false);
    assert.equal(other.write_thread.like_count, 2);
  });

  it('shows a new reply with its picture and leaves a removed one out', async () => {
    const room = await connect('/room', sakura);
    const reader = await area(takeru);
    const post = await newestOfBoardOne(reader);
    room.emit('reply_thread', { comment: '写真つき https://example.com/a', id_list: [SAKURA_PICTURE], type_list: ['picture'], write_thread_id: post.write_thread_id });
    await quiet(room);
    let d = await detail(reader, post.write_thread_id);
    const added = d.all_reply.at(-1);
    assert.equal(added.comment, '写真つき https://example.com/a');
    assert.equal(added.user_master_id, sakura.user_master_id);
    assert.equal(added.url_list, 'https://example.com/a');
    assert.deepEqual(added.write_reply_images.map((i) => [i.type, i.upload_image_reference_id]), [['picture', SAKURA_PICTURE]]);
    assert.match(added.write_reply_images[0].write_reply_image_id, /^[1-9][0-9]*$/);
    assert.equal(d.write_thread.reply_count, d.all_reply.length);

    room.emit('remove_write_reply', { write_reply_id: added.write_reply_id });
    assert.equal((await room.next()).event, 'finish_remove_write_reply');
    d = await detail(reader, post.write_thread_id);
    assert.ok(!d.all_reply.some((r) => r.write_reply_id === added.write_reply_id));
  });

  it('lists the media of the post and its replies around a tapped attachment of either', async () => {
    const room = await connect('/room', sakura);
    const reader = await area(sakura);
    room.emit('write_thread', { category_sub_id: '3', comment: '写真の投稿', id_list: [SAKURA_PICTURE], type_list: ['picture'] });
    await quiet(room);
    reader.emit('get_write_thread', { category_sub_id: 3, last_id: 0, search_text: '写真の投稿' });
    const post = (await reader.next()).payload.talk_list[0];
    room.emit('reply_thread', { comment: '動画の返信', id_list: ['3'], type_list: ['movie'], write_thread_id: post.write_thread_id });
    await quiet(room);
    const d = await detail(reader, post.write_thread_id);
    const postImage = d.write_thread.write_thread_images[0].write_thread_image_id;
    const replyImage = d.all_reply.at(-1).write_reply_images[0].write_reply_image_id;
    const list = async (type, id) =>
      (await request(`${srv.base}media_list/get_media_list.php?a=a`, {
        body: `&user_master_id=1&related_primary_id=${id}&list_type=${type}${SUF}`,
        authorization: basic(sakura.user_master_id, sakura.password),
      })).json;
    const both = { error_message: '', upload_image_reference_ids: { 0: SAKURA_PICTURE, 1: '3' }, types: { 0: 'picture', 1: 'movie' } };
    assert.deepEqual(await list('write_reply_by_write_thread_image_id', postImage), { ...both, current_index: 0 });
    assert.deepEqual(await list('write_reply_by_write_reply_image_id', replyImage), { ...both, current_index: 1 });
    for (const type of ['write_reply_by_write_reply_image_id', 'write_reply_by_write_thread_image_id']) {
      assert.deepEqual(await list(type, '999999'), { error_message: 'メディアが見つかりませんでした。' });
    }
  });

  it('answers nothing for an unknown, removed or malformed post id', async () => {
    const room = await connect('/room', sakura);
    const reader = await area(sakura);
    room.emit('write_thread', { category_sub_id: '3', comment: '消す投稿', id_list: [], type_list: [] });
    await quiet(room);
    reader.emit('get_write_thread', { category_sub_id: 3, last_id: 0, search_text: '消す投稿' });
    const gone = (await reader.next()).payload.talk_list[0];
    assert.ok(gone);
    room.emit('remove_write_thread', { write_thread_id: gone.write_thread_id });
    assert.equal((await room.next()).event, 'finish_remove_write_thread');
    for (const payload of [
      { write_thread_id: gone.write_thread_id },
      { write_thread_id: '999999' },
      { write_thread_id: 'abc' },
      { write_thread_id: 12 },
      { write_thread_id: '1 OR 1=1' },
      [],
    ]) {
      reader.emit('get_thread_reply', payload);
      await quiet(reader);
    }
    // The socket still answers afterwards.
    const post = await newestOfBoardOne(reader);
    assert.equal((await detail(reader, post.write_thread_id)).write_thread.write_thread_id, post.write_thread_id);
  });
});
