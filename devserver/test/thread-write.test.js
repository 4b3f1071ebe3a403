'use strict';
// The bulletin boards' writes on the room socket and the writer's edit data over HTTP: posts
// and replies stored with their attachments and answered with nothing, edits and removals by
// the author only with the finish event to that socket alone, likes that stand once with one
// flag true, the penalties for what the server cannot store, and the edit data for the
// author only.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, basic, SUF, serverForTheSuite } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru] = users;
// Seeded uploads: 1 a picture and 3 a movie of さくら, 2 a picture of たける.
const SAKURA_PICTURE = '1';
const SAKURA_MOVIE = '3';
const TAKERU_PICTURE = '2';

describe('bulletin board writes over the room socket', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));

  const connect = (path, user) => sockets.socket(user, path);
  const room = (user = sakura) => connect('/room', user);
  async function board(area, categorySubId, search = '') {
    area.emit('get_write_thread', { category_sub_id: categorySubId, last_id: 0, search_text: search });
    const reply = await area.next();
    assert.equal(reply.event, 'get_write_thread');
    return reply.payload.talk_list;
  }
  // The next event on c as {event, payload}.
  const nextOf = (c) => c.next().then(({ event, payload }) => ({ event, payload }));
  // Nothing more arrives on c for what was sent so far.
  const quiet = sockets.silent;
  const post = (comment, ids = [], types = [], category = '2') => ({ category_sub_id: category, comment, id_list: ids, type_list: types });
  async function newPost(writer, area, comment, ids = [], types = []) {
    writer.emit('write_thread', post(comment, ids, types));
    await quiet(writer);
    const found = (await board(area, 2, comment)).find((p) => p.comment === comment);
    assert.ok(found, comment);
    return found;
  }

  it('stores a post with its picture and movie in order and answers nothing; the board shows it', async () => {
    const writer = await room();
    const area = await connect('/area/1/1', takeru);
    const shown = await newPost(writer, area, '写真と動画です', [SAKURA_MOVIE, SAKURA_PICTURE], ['movie', 'picture']);
    assert.equal(shown.user_master_id, sakura.user_master_id);
    assert.equal(shown.user_name, sakura.user_name);
    assert.deepEqual(shown.write_thread_images.map((i) => [i.upload_image_reference_id, i.type]), [[SAKURA_MOVIE, 'movie'], [SAKURA_PICTURE, 'picture']]);
    for (const i of shown.write_thread_images) assert.match(i.write_thread_image_id, /^[1-9][0-9]*$/);
    // The viewer's list around the second attachment.
    const list = await request(`${srv.base}media_list/get_media_list.php?a=a`, {
      body: `&user_master_id=2&related_primary_id=${shown.write_thread_images[1].write_thread_image_id}&list_type=write_thread${SUF}`,
      authorization: basic(takeru.user_master_id, takeru.password),
    });
    assert.deepEqual(list.json, { error_message: '', upload_image_reference_ids: { 0: SAKURA_MOVIE, 1: SAKURA_PICTURE }, types: { 0: 'movie', 1: 'picture' }, current_index: 1 });
  });

  it('refuses what it cannot store with the penalty of posts or replies, and stores nothing', async () => {
    const writer = await room();
    const area = await connect('/area/1/1', sakura);
    const target = (await board(area, 2))[0].write_thread_id;
    const long = 'あ'.repeat(201);
    const cases = [
      ['empty comment', { comment: '' }],
      ['201 characters', { comment: long }],
      ['a comment that is no text', { comment: 5 }],
      ['lists of unequal length', { id_list: [SAKURA_PICTURE], type_list: [] }],
      ['a type other than picture or movie', { id_list: [SAKURA_PICTURE], type_list: ['stamp'] }],
      ['a type the upload is not', { id_list: [SAKURA_PICTURE], type_list: ['movie'] }],
      ["someone else's upload", { id_list: [TAKERU_PICTURE], type_list: ['picture'] }],
      ['an upload that does not exist', { id_list: ['99999'], type_list: ['picture'] }],
      ['an id that is a number', { id_list: [1], type_list: ['picture'] }],
    ];
    for (const [what, change] of cases) {
      const base = { comment: `拒否 ${what}`, id_list: [], type_list: [] };
      writer.emit('write_thread', { ...base, category_sub_id: '2', ...change });
      const penalty = await writer.next();
      assert.equal(penalty.event, 'write_thread_penalty', what);
      assert.equal(typeof penalty.payload.value, 'string', what);
      assert.ok(penalty.payload.value.length > 0, what);
      writer.emit('reply_thread', { ...base, write_thread_id: target, ...change });
      assert.equal((await writer.next()).event, 'write_reply_penalty', what);
    }
    writer.emit('write_thread', post('どこにもない板', [], [], '999'));
    assert.equal((await writer.next()).event, 'write_thread_penalty');
    writer.emit('write_thread', { ...post('数の板'), category_sub_id: 2 });
    assert.equal((await writer.next()).event, 'write_thread_penalty');
    assert.equal((await board(area, 2, '拒否')).length, 0);
    // 200 characters are accepted.
    await newPost(writer, area, 'い'.repeat(200));
  });

  it('lets only the author edit and remove, with the finish event to the acting socket only', async () => {
    const author = await room(sakura);
    const second = await room(sakura);  // the author's other socket hears nothing
    const other = await room(takeru);
    const area = await connect('/area/1/1', takeru);
    const shown = await newPost(author, area, '編集前の投稿', [SAKURA_PICTURE], ['picture']);
    const id = shown.write_thread_id;

    other.emit('edit_write_thread', { comment: '乗っ取り', id_list: [], type_list: [], write_thread_id: id });
    other.emit('remove_write_thread', { write_thread_id: id });
    await quiet(other);
    await srv.waitForLog(new RegExp(`"edit_write_thread" for post ${id} dropped: not the author`));
    await srv.waitForLog(new RegExp(`"remove_write_thread" for post ${id} dropped: not the author`));
    assert.equal((await board(area, 2, '編集前の投稿')).length, 1);

    author.emit('edit_write_thread', { comment: '編集後の投稿', id_list: [SAKURA_MOVIE], type_list: ['movie'], write_thread_id: id });
    assert.deepEqual(await nextOf(author), { event: 'finish_edit_write_thread', payload: { write_thread_id: id } });
    await quiet(second);
    const edited = (await board(area, 2, '編集後の投稿'))[0];
    assert.equal(edited.write_thread_id, id);
    assert.deepEqual(edited.write_thread_images.map((i) => i.upload_image_reference_id), [SAKURA_MOVIE]);

    // A reply: written by たける, edited and removed by him only.
    other.emit('reply_thread', { comment: '返信です', id_list: [], type_list: [], write_thread_id: id });
    await quiet(other);
    const replyId = String(srv.app.state.threads.db.prepare("SELECT write_reply_id FROM thread_replies WHERE comment = '返信です'").get().write_reply_id);
    assert.equal((await board(area, 2, '編集後の投稿'))[0].reply_count, 1);
    author.emit('edit_write_reply', { comment: '横取り', id_list: [], type_list: [], write_reply_id: replyId });
    author.emit('remove_write_reply', { write_reply_id: replyId });
    await quiet(author);
    other.emit('edit_write_reply', { comment: '返信を直しました', id_list: [], type_list: [], write_reply_id: replyId });
    assert.deepEqual(await nextOf(other), { event: 'finish_edit_write_reply', payload: { write_reply_id: replyId } });
    other.emit('remove_write_reply', { write_reply_id: replyId });
    assert.deepEqual(await nextOf(other), { event: 'finish_remove_write_reply', payload: { write_reply_id: replyId } });
    assert.equal((await board(area, 2, '編集後の投稿'))[0].reply_count, 0);

    author.emit('remove_write_thread', { write_thread_id: id });
    assert.deepEqual(await nextOf(author), { event: 'finish_remove_write_thread', payload: { write_thread_id: id } });
    await quiet(second);
    assert.equal((await board(area, 2, '編集後の投稿')).length, 0);
    // Gone: a second removal and an edit are dropped.
    author.emit('remove_write_thread', { write_thread_id: id });
    author.emit('edit_write_thread', { comment: 'x', id_list: [], type_list: [], write_thread_id: id });
    await quiet(author);
  });

  it('lets a like stand once and answers the liker only with exactly one flag true', async () => {
    const liker = await room(takeru);
    const author = await room(sakura);
    const area = await connect('/area/1/1', takeru);
    const { write_thread_id: id } = await newPost(author, area, 'いいねしてね');
    const likes = async () => (await board(area, 2, 'いいねしてね'))[0];
    for (let i = 0; i < 2; i += 1) {
      // The author id in the payload is the client's word only: a wrong one changes nothing.
      liker.emit('thread_like_add_send', { to_user_master_id: 4, write_thread_id: id });
      assert.deepEqual(await nextOf(liker), { event: 'like_response', payload: { add_my_like: true, remove_my_like: false, write_thread_id: id } });
    }
    assert.equal((await likes()).like_count, 1);
    assert.equal((await likes()).like_sended, true);
    await quiet(author);
    for (let i = 0; i < 2; i += 1) {
      liker.emit('thread_like_remove_send', { write_thread_id: id });
      assert.deepEqual(await nextOf(liker), { event: 'like_response', payload: { add_my_like: false, remove_my_like: true, write_thread_id: id } });
    }
    assert.equal((await likes()).like_count, 0);
    liker.emit('thread_like_add_send', { to_user_master_id: 1, write_thread_id: '99999999' });
    liker.emit('thread_like_add_send', { to_user_master_id: 1, write_thread_id: 5 });
    await quiet(liker);
  });

  it('gives the edit data of a post or a reply to its author only', async () => {
    const author = await room(sakura);
    const other = await room(takeru);
    const area = await connect('/area/1/1', sakura);
    const { write_thread_id: id } = await newPost(author, area, '編集する投稿', [SAKURA_MOVIE, SAKURA_PICTURE], ['movie', 'picture']);
    other.emit('reply_thread', { comment: 'たけるの返信', id_list: [TAKERU_PICTURE], type_list: ['picture'], write_thread_id: id });
    await quiet(other);
    const replyId = String(srv.app.state.threads.db.prepare("SELECT write_reply_id FROM thread_replies WHERE comment = 'たけるの返信'").get().write_reply_id);
    const ask = (path, user, targetId) =>
      request(`${srv.base}thread/${path}?a=a`, {
        body: `&resource_version=1&user_master_id=${user.user_master_id}&id=${targetId}${SUF}`,
        authorization: basic(user.user_master_id, user.password),
      }).then((r) => r.json);

    assert.deepEqual(await ask('get_write_thread_data.php', sakura, id), {
      error_message: '',
      base_data: { comment: '編集する投稿' },
      media_id_list: { 0: { type: 'movie', upload_image_reference_id: SAKURA_MOVIE }, 1: { type: 'picture', upload_image_reference_id: SAKURA_PICTURE } },
    });
    assert.deepEqual(await ask('get_reply_data.php', takeru, replyId), {
      error_message: '',
      base_data: { comment: 'たけるの返信' },
      media_id_list: { 0: { type: 'picture', upload_image_reference_id: TAKERU_PICTURE } },
    });
    for (const [path, user, targetId] of [
      ['get_write_thread_data.php', takeru, id],
      ['get_reply_data.php', sakura, replyId],
      ['get_write_thread_data.php', sakura, '99999999'],
      ['get_write_thread_data.php', sakura, "1' OR '1'='1"],
      ['get_reply_data.php', takeru, ''],
    ]) {
      const r = await ask(path, user, targetId);
      assert.deepEqual(Object.keys(r), ['error_message'], `${path} ${targetId}`);
      assert.ok(r.error_message.length > 0);
    }
  });
});
