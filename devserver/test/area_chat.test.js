'use strict';
// The area chat and the chat's stamps on the area socket: pages per town channel, the
// broadcast of a new message to the channel only, the checks on what a message may carry,
// and the owned stamp packages.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, request, serverForEachTest, assertFieldTypes } = require('./support/harness');
const { placeholderPng } = require('../lib/png');

const [sakura, takeru, mizuki] = seedUsers();

describe('area chat', () => {
  let srv;
  const sockets = serverForEachTest((s) => (srv = s));
  const { socket, next } = sockets;

  // Nothing arrives on c for what was sent so far.
  const quiet = sockets.silent;
  const say = (c, comment, extra = {}) => c.emit('area_chat', { channel_no: 1, comment, town_id: 1, ...extra });

  it('pushes a text to every socket of the channel, the sender included, and pages it back without a balloon', async () => {
    const a = await socket(sakura, '/area/1/1');
    const b = await socket(takeru, '/area/1/1');
    const other = await socket(mizuki, '/area/1/2');
    say(a, 'こんにちは https://a.example/x');
    for (const c of [a, b]) {
      const [m] = await next(c, 'get_area_chat');
      assert.match(m.area_talk_id, /^[1-9][0-9]*$/);
      assert.equal(m.user_master_id, sakura.user_master_id);
      assert.equal(m.user_name, sakura.user_name);
      assert.equal(m.talk_type, 'text');
      assert.equal(m.comment, 'こんにちは https://a.example/x');
      assert.equal(m.comment_map, 'こんにちは https://a.example/x');
      assert.equal(m.url_list, 'https://a.example/x');
      assert.match(m.insert_date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    }
    await quiet(other);
    b.emit('get_area_chat', { channel_no: 1, last_id: 0, town_id: 1 });
    const page = await next(b, 'get_area_chat');
    assert.equal(page.length, 1);
    assert.equal(page[0].comment_map, '');
  });

  it('pages the newest 20, then the 20 before last_id, oldest first, per channel', async () => {
    const a = await socket(sakura, '/area/1/1');
    for (let i = 1; i <= 25; i++) {
      say(a, `m${i}`);
      await next(a, 'get_area_chat');
    }
    a.emit('get_area_chat', { channel_no: 1, last_id: 0, town_id: 1 });
    const newest = await next(a, 'get_area_chat');
    assert.deepEqual(newest.map((m) => m.comment), Array.from({ length: 20 }, (_, i) => `m${i + 6}`));
    a.emit('get_area_chat', { channel_no: 1, last_id: newest[0].area_talk_id, town_id: 1 });
    const older = await next(a, 'get_area_chat');
    assert.deepEqual(older.map((m) => m.comment), ['m1', 'm2', 'm3', 'm4', 'm5']);
    a.emit('get_area_chat', { channel_no: 1, last_id: older[0].area_talk_id, town_id: 1 });
    assert.deepEqual(await next(a, 'get_area_chat'), []);
    const c2 = await socket(takeru, '/area/1/2');
    c2.emit('get_area_chat', { channel_no: 2, last_id: 0, town_id: 1 });
    assert.deepEqual(await next(c2, 'get_area_chat'), []);
  });

  it('refuses an empty or too long text and drops a payload for another channel', async () => {
    const a = await socket(sakura, '/area/1/1');
    for (const text of ['', '   ', 'あ'.repeat(61)]) {
      say(a, text);
      const p = await next(a, 'area_chat_penalty');
      assert.equal(typeof p.value, 'string');
      assert.ok(p.value.length > 0);
    }
    say(a, 'あ'.repeat(60));
    assert.equal((await next(a, 'get_area_chat'))[0].comment, 'あ'.repeat(60));
    for (const payload of [
      { channel_no: 2, comment: 'よそ', town_id: 1 },
      { channel_no: 1, comment: 'よそ', town_id: 2 },
      { channel_no: '1', comment: 'よそ', town_id: 1 },
    ]) {
      a.emit('area_chat', payload);
      a.emit('get_area_chat', { ...payload, last_id: 0 });
    }
    await quiet(a);
  });

  it('takes a picture or movie only of the sender and a stamp only from an owned package, stored as its path', async () => {
    const a = await socket(sakura, '/area/1/1');
    const picture = srv.app.uploads.add({ owner: sakura.user_master_id, type: 'picture', picture: placeholderPng({ width: 4, height: 4, rgba: [1, 2, 3, 255] }), movie: null });
    const theirs = srv.app.uploads.add({ owner: takeru.user_master_id, type: 'picture', picture: placeholderPng({ width: 4, height: 4, rgba: [1, 2, 3, 255] }), movie: null });
    a.emit('get_possession_stamp', []);
    const packages = await next(a, 'get_possession_stamp');
    assert.ok(Array.isArray(packages) && packages.length >= 1);
    const [first] = packages;
    assertFieldTypes(first, { stamp_package_list_id: 'number', name: 'string' });
    assert.match(first.image_path_thumbnail, /^download\/stamp\/\d+\/thumbnail\.png$/);
    assert.match(first.image_path_thumbnail_gray, /^download\/stamp\/\d+\/thumbnail_gray\.png$/);
    const stamp = first.stamp_list[1];
    assert.equal(typeof stamp.stamp_list_id, 'number');
    assert.equal(stamp.image_path, `download/stamp/${first.stamp_package_list_id}/2.png`);

    const accepted = [
      [{ talk_type: 'picture' }, String(picture), 'picture', String(picture)],
      [{ talk_type: 'stamp' }, String(stamp.stamp_list_id), 'stamp', stamp.image_path],
    ];
    for (const [extra, comment, type, stored] of accepted) {
      say(a, comment, extra);
      const [m] = await next(a, 'get_area_chat');
      assert.equal(m.talk_type, type);
      assert.equal(m.comment, stored);
      assert.equal(m.comment_map, '');
    }
    const refused = [
      [{ talk_type: 'picture' }, String(theirs)],
      [{ talk_type: 'movie' }, String(picture)],
      [{ talk_type: 'picture' }, '999'],
      [{ talk_type: 'stamp' }, 'download/stamp/1/1.png'],
      [{ talk_type: 'stamp' }, '9001'],
      [{ talk_type: 'stamp' }, String(first.stamp_package_list_id * 1000 + 999)],
      [{ talk_type: 'shout' }, 'x'],
    ];
    for (const [extra, comment] of refused) {
      say(a, comment, extra);
      await next(a, 'area_chat_penalty');
    }

    // The media viewer around the picture message lists the channel's media.
    a.emit('get_area_chat', { channel_no: 1, last_id: 0, town_id: 1 });
    const held = await next(a, 'get_area_chat');
    const pictureMessage = held.find((m) => m.talk_type === 'picture');
    const body = `&user_master_id=${takeru.user_master_id}&related_primary_id=${pictureMessage.area_talk_id}&list_type=area_talk&application_version=1.01&os=android`;
    const auth = `Basic ${Buffer.from(`${takeru.user_master_id}:${takeru.password}`).toString('base64')}`;
    const media = await request(`${srv.base}media_list/get_media_list.php?a=a`, { body, authorization: auth });
    assert.deepEqual(media.json, {
      error_message: '',
      upload_image_reference_ids: { 0: String(picture) },
      types: { 0: 'picture' },
      current_index: 0,
    });
    const stampMessage = held.find((m) => m.talk_type === 'stamp');
    const none = await request(`${srv.base}media_list/get_media_list.php?a=a`, {
      body: body.replace(`related_primary_id=${pictureMessage.area_talk_id}`, `related_primary_id=${stampMessage.area_talk_id}`),
      authorization: auth,
    });
    assert.ok(none.json.error_message.length > 0);
    assert.equal(none.json.upload_image_reference_ids, undefined);
  });

  it('gives everybody the free package, and a bought one beside it', async () => {
    const owned = (id) => srv.app.stamps.packagesOf(id).map((p) => p.id);
    const free = owned(5);
    assert.equal(free.length, 1);
    srv.app.state.store.db.prepare('INSERT OR IGNORE INTO stamp_owned_packages (user_master_id, package_id) VALUES (?, ?)').run(5, 3);
    assert.deepEqual(owned(5), [...free, 3].sort((x, y) => x - y));
    // A room message takes the same stamps.
    assert.equal(srv.app.stamps.ownedImagePath(5, 3001), 'download/stamp/3/1.png');
    assert.equal(srv.app.stamps.ownedImagePath(5, 2001), null);
  });
});
