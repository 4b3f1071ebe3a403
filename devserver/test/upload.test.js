'use strict';
// The chat uploads: a picture or movie posted by the platform uploader is stored for its
// player and served back by the media reads; the uploader carries no credential, so only a
// player with a live authenticated socket may upload.
const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const { request, seedUsers, serverForTheSuite, until, SUF } = require('./support/harness');
const { placeholderPng, decodePng } = require('../lib/png');
const { parseMultipart } = require('../lib/multipart');

const [alice, bob] = seedUsers();
const PICTURE = 'upload/upload_chat_picture.php';
const MOVIE = 'upload/upload_chat_movie.php';

// The uploader's wire form: one part "file" named <id>_<epoch seconds>.
function multipart(data, { name = 'file', fileName = '7_1700000000', type = 'image/png' } = {}) {
  const boundary = '----quillmoor0123456789';
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"; filename="${fileName}"\r\n`
      + `Content-Type: ${type}\r\n\r\n`, 'utf8'),
    data,
    Buffer.from(`\r\n--${boundary}--\r\n`, 'utf8'),
  ]);
  return { body, headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}` } };
}

describe('multipart parsing', () => {
  it('reads the file part with binary bytes that contain line breaks and dashes', () => {
    const data = Buffer.from([0, 13, 10, 45, 45, 255, 13, 10]);
    const { body, headers } = multipart(data);
    const parts = parseMultipart(headers['Content-Type'], body);
    assert.equal(parts.length, 1);
    assert.equal(parts[0].name, 'file');
    assert.equal(parts[0].filename, '7_1700000000');
    assert.deepEqual(parts[0].data, data);
  });
  it('gives null for a body that is not the announced form', () => {
    const { body, headers } = multipart(Buffer.from('x'));
    for (const [why, type, b] of [
      ['no boundary', 'multipart/form-data', body],
      ['another type', 'application/x-www-form-urlencoded', body],
      ['cut short', headers['Content-Type'], body.subarray(0, body.length - 30)],
      ['another boundary', 'multipart/form-data; boundary=other', body],
    ]) {
      assert.equal(parseMultipart(type, b), null, why);
    }
  });
});

describe('PNG check', () => {
  const good = placeholderPng({ width: 40, height: 30, rgba: [10, 20, 30, 255] });
  it('takes a whole picture', () => assert.deepEqual(decodePng(good), { width: 40, height: 30 }));
  const flipped = Buffer.from(good);
  flipped[40] ^= 0xff;
  const cases = [
    ['cut short', good.subarray(0, good.length - 5)],
    ['a flipped byte', flipped],
    ['trailing bytes', Buffer.concat([good, Buffer.from('junk')])],
    ['not a PNG', Buffer.from('GIF89a not a png at all, not at all')],
    ['too large a side', placeholderPng({ width: 3000, height: 1, rgba: [0, 0, 0, 0] })],
  ];
  for (const [why, bytes] of cases) it(`refuses ${why}`, () => assert.equal(decodePng(bytes, { maxSide: 2048 }), null));
});

describe('chat uploads', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));
  before(async () => {
    await sockets.room(alice);
  });
  const upload = (path, userId, form) =>
    request(`${srv.base}${path}?user_master_id=${userId}`, { body: form.body, headers: form.headers });

  it('stores a picture and serves the same bytes', async () => {
    const picture = placeholderPng({ width: 64, height: 48, rgba: [200, 40, 40, 255] });
    const res = await upload(PICTURE, alice.user_master_id, multipart(picture));
    assert.equal(res.status, 200);
    assert.equal(res.json.upload_success, true);
    assert.match(res.json.upload_image_reference_id, /^[1-9][0-9]*$/);
    const id = res.json.upload_image_reference_id;
    assert.equal(srv.app.uploads.get(id).owner, alice.user_master_id);
    const back = await request(`${srv.base}upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=${id}`, { body: SUF });
    assert.deepEqual(back.raw, picture);
    // A picture is no movie.
    const still = await request(`${srv.base}upload/get_movie_image.php?upload_image_reference_id=${id}`, { body: SUF });
    assert.equal(still.status, 404);
  });

  it('stores a movie with a still and a URL that serves its bytes', async () => {
    const movie = Buffer.from('\x00\x00\x00\x18ftypmp42 a short movie', 'latin1');
    const res = await upload(MOVIE, alice.user_master_id, multipart(movie, { type: 'video/mp4' }));
    assert.equal(res.json.upload_success, true);
    const id = res.json.upload_image_reference_id;
    const still = await request(`${srv.base}upload/get_movie_image.php?upload_image_reference_id=${id}`, { body: SUF });
    assert.equal(still.status, 200);
    assert.ok(decodePng(still.raw));
    const url = await request(`${srv.base}upload/get_movie_url.php?upload_image_reference_id=${id}`, { body: SUF });
    const file = await request(url.text, { method: 'GET' });
    assert.deepEqual(file.raw, movie);
    // Two uploads get two ids.
    const again = await upload(MOVIE, alice.user_master_id, multipart(movie, { type: 'video/mp4' }));
    assert.notEqual(again.json.upload_image_reference_id, id);
  });

  it('refuses what it cannot take, with upload_success false and nothing stored', async () => {
    const picture = placeholderPng({ width: 8, height: 8, rgba: [1, 2, 3, 255] });
    const cases = [
      ['a player without a socket', PICTURE, bob.user_master_id, multipart(picture)],
      ['an unknown player', PICTURE, 999999, multipart(picture)],
      ['a malformed id', PICTURE, '1%20OR%201', multipart(picture)],
      ['no id', PICTURE, '', multipart(picture)],
      ['no file part', PICTURE, alice.user_master_id, multipart(picture, { name: 'other' })],
      ['not multipart', PICTURE, alice.user_master_id, { body: picture, headers: { 'Content-Type': 'image/png' } }],
      ['a picture that does not decode', PICTURE, alice.user_master_id, multipart(picture.subarray(0, 30))],
      ['text as a picture', PICTURE, alice.user_master_id, multipart(Buffer.from('hello'), { type: 'text/plain' })],
      ['an empty movie', MOVIE, alice.user_master_id, multipart(Buffer.alloc(0), { type: 'video/mp4' })],
      ['an oversized picture', PICTURE, alice.user_master_id, multipart(Buffer.alloc(8 * 1024 * 1024 + 1, 7))],
    ];
    const count = () => srv.app.state.store.db.prepare('SELECT COUNT(*) AS n FROM uploads').get().n;
    const before = count();
    for (const [why, path, userId, form] of cases) {
      const res = await upload(path, userId, form);
      assert.equal(res.status, 200, why);
      assert.equal(res.json.upload_success, false, why);
      assert.equal(typeof res.json.error_message, 'string', why);
      assert.ok(res.json.error_message.length > 0, why);
    }
    assert.equal(count(), before);
  });

  it('stops taking a player\'s uploads when the socket closes', async () => {
    const c = await sockets.room(bob);
    const picture = placeholderPng({ width: 8, height: 8, rgba: [1, 2, 3, 255] });
    assert.equal((await upload(PICTURE, bob.user_master_id, multipart(picture))).json.upload_success, true);
    c.close();
    await until(() => srv.app.sessions.authenticated(undefined, bob.user_master_id).length === 0, "bob's socket gone");
    assert.equal((await upload(PICTURE, bob.user_master_id, multipart(picture))).json.upload_success, false);
  });
});
