'use strict';
// The bulletin boards on the area socket: "get_write_thread" pages newest first, pages
// back below an id, searches comments, echoes the search text, leaves removed posts out,
// answers only the asker with the asker's likes, and ignores payloads of another shape.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, serverForTheSuite, assertFieldTypes } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru] = users;

describe('bulletin boards over the area socket', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));

  const areaSocket = (user = sakura) => sockets.socket(user, '/area/1/1');
  async function ask(c, payload) {
    c.emit('get_write_thread', payload);
    const reply = await c.next();
    assert.equal(reply.event, 'get_write_thread');
    return reply.payload;
  }
  const ids = (reply) => reply.talk_list.map((p) => p.write_thread_id);

  it('gives the newest 20 posts of a board, newest first, then the older ones below the last id', async () => {
    const c = await areaSocket();
    const first = await ask(c, { category_sub_id: 1, last_id: 0, search_text: '' });
    assert.equal(first.search_text, '');
    assert.equal(first.talk_list.length, 20);
    const numbers = ids(first).map(Number);
    assert.deepEqual(numbers, [...numbers].sort((a, b) => b - a));
    const oldest = ids(first).at(-1);
    const older = await ask(c, { category_sub_id: 1, last_id: oldest, search_text: '' });
    assert.equal(older.talk_list.length, 5);
    assert.ok(ids(older).every((id) => Number(id) < Number(oldest)));
    const none = await ask(c, { category_sub_id: 1, last_id: ids(older).at(-1), search_text: '' });
    assert.deepEqual(none.talk_list, []);
    // Another board has posts of its own.
    const other = await ask(c, { category_sub_id: 2, last_id: 0, search_text: '' });
    assert.equal(other.talk_list.length, 20);
    assert.equal(ids(other).filter((id) => ids(first).includes(id)).length, 0);
  });

  it('sends each post with the field types the client reads, links found by the server', async () => {
    const c = await areaSocket();
    const { talk_list: posts } = await ask(c, { category_sub_id: 1, last_id: 0, search_text: '' });
    for (const p of posts) {
      assertFieldTypes(p, { write_thread_id: 'string', user_master_id: 'number', reply_count: 'number', like_count: 'number', like_sended: 'boolean' });
      assert.ok(Array.isArray(p.write_thread_images));
      assert.equal(Object.keys(p.reply_user_master_ids).length, p.reply_count);
      assert.ok(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(p.insert_date));
    }
    const replied = posts.find((p) => p.reply_count > 0);
    assert.deepEqual(replied.reply_user_master_ids, { 0: 3, 1: 4 });
    const linked = posts.find((p) => p.url_list !== '');
    assert.equal(linked.url_list, 'https://example.com/town,http://example.org/map');
    const [a, b] = linked.url_index_list.split(',').map((r) => r.split('-').map(Number));
    const letters = Array.from(linked.comment);
    assert.equal(letters.slice(a[0], a[1] + 1).join(''), 'https://example.com/town');
    assert.equal(letters.slice(b[0], b[1] + 1).join(''), 'http://example.org/map');
  });

  it('marks the likes of the asker only', async () => {
    const mine = await ask(await areaSocket(sakura), { category_sub_id: 1, last_id: 0, search_text: '' });
    const theirs = await ask(await areaSocket(takeru), { category_sub_id: 1, last_id: 0, search_text: '' });
    const liked = mine.talk_list.find((p) => p.like_count === 2);
    assert.equal(liked.like_sended, true);
    assert.equal(theirs.talk_list.find((p) => p.write_thread_id === liked.write_thread_id).like_sended, false);
  });

  it('searches the comments and echoes the search text exactly', async () => {
    const c = await areaSocket();
    for (const text of ['カフェ', '%', "' OR 1=1 --", 'ない言葉']) {
      const reply = await ask(c, { category_sub_id: 1, last_id: 0, search_text: text });
      assert.equal(reply.search_text, text);
      assert.ok(reply.talk_list.every((p) => p.comment.includes(text)), text);
      assert.equal(reply.talk_list.length > 0, text === 'カフェ', text);
    }
  });

  it('leaves removed posts out', async () => {
    const c = await areaSocket();
    const before = await ask(c, { category_sub_id: 3, last_id: 0, search_text: '' });
    const gone = ids(before)[0];
    srv.app.state.threads.db.prepare('UPDATE thread_posts SET removed = 1 WHERE write_thread_id = ?').run(Number(gone));
    const after = await ask(c, { category_sub_id: 3, last_id: 0, search_text: '' });
    assert.ok(!ids(after).includes(gone));
    assert.equal(after.talk_list.length, 20);
  });

  it('answers only the asking socket', async () => {
    const asker = await areaSocket(sakura);
    const other = await areaSocket(takeru);
    await ask(asker, { category_sub_id: 1, last_id: 0, search_text: '' });
    other.emit('get_write_thread', { category_sub_id: 4, last_id: 0, search_text: 'x' });
    const next = await other.next();
    assert.equal(next.payload.search_text, 'x');  // its own reply, not the asker's
  });

  it('ignores and logs payloads of another shape', async () => {
    const c = await areaSocket();
    const bad = [
      { category_sub_id: '1', last_id: 0, search_text: '' },
      { category_sub_id: 1, last_id: 5, search_text: '' },
      { category_sub_id: 1, last_id: '12a', search_text: '' },
      { category_sub_id: 1, last_id: 0 },
      [1, 0, ''],
    ];
    for (const payload of bad) c.emit('get_write_thread', payload);
    const good = await ask(c, { category_sub_id: 1, last_id: 0, search_text: 'ok' });
    assert.equal(good.search_text, 'ok');
    await srv.waitForLog(/bad "get_write_thread" payload ignored \(last_id must be 0 or a decimal string\)/);
    await srv.waitForLog(/bad "get_write_thread" payload ignored \(category_sub_id must be an integer\)/);
    await srv.waitForLog(/bad "get_write_thread" payload ignored \(search_text must be a string\)/);
  });
});
