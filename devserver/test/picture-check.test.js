'use strict';
// Pictures from one player reach other players' decoders. The one route that takes a
// picture, the chat picture upload, keeps only a PNG whose header it has read first (the
// header chunk first, at most 2048 pixels a side) and that then decodes whole: small files
// that claim huge pictures, other formats and broken files are refused before anything is
// stored. Thread posts, area chat and the media viewer only name uploads by id, and every
// other picture the server answers with is one it drew itself: those pass the same check.
const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('zlib');
const { request, seedUsers, serverForTheSuite, SUF } = require('./support/harness');
const { placeholderPng, decodePng, chunk, SIGNATURE } = require('../lib/png');

const [alice] = seedUsers();
const PICTURE = 'upload/upload_chat_picture.php';
const NONE = Buffer.alloc(0);

function ihdr(width, height, depth = 8, colour = 6) {
  const body = Buffer.alloc(13);
  body.writeUInt32BE(width, 0);
  body.writeUInt32BE(height, 4);
  body[8] = depth;
  body[9] = colour;
  return chunk('IHDR', body);
}

const png = (...chunks) => Buffer.concat([SIGNATURE, ...chunks]);
// A header claiming width x height RGBA over a few dozen bytes of empty rows.
const claiming = (width, height) => png(ihdr(width, height), chunk('IDAT', zlib.deflateSync(Buffer.alloc(64))), chunk('IEND', NONE));

// A 2 x 2 RGBA PNG at 16 bits a sample: a kind the uploader never sends but the game reads.
const deepRows = Buffer.alloc(2 * (1 + 2 * 8), 0x40);
deepRows[0] = deepRows[17] = 0; // the "none" filter
const deep = png(ihdr(2, 2, 16, 6), chunk('IDAT', zlib.deflateSync(deepRows)), chunk('IEND', NONE));
const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x75, 0x04, 0x10, 0x60, 0x03, 0x01, 0x11, 0x00,
  0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xd9]);

const REFUSED = [
  ['a header claiming 16384x16384', claiming(16384, 16384)],
  ['a header claiming 12336x12336', claiming(12336, 12336)],
  ['a header claiming 4192x29956', claiming(4192, 29956)],
  ['one pixel over 2048 a side', claiming(2049, 1)],
  ['a header of no pixels', claiming(0, 16)],
  ['a JPEG (uploads are PNG)', jpeg],
  ['a 16-bit PNM', Buffer.concat([Buffer.from('P6\n2 2\n65535\n'), Buffer.alloc(24, 0x7f)])],
  ['data before the header', png(chunk('IDAT', zlib.deflateSync(Buffer.alloc(8))), ihdr(1, 1), chunk('IEND', NONE))],
  ['an empty data chunk', png(ihdr(4, 4), chunk('IDAT', NONE), chunk('IEND', NONE))],
  ['a header alone', png(ihdr(4, 4))],
];
const TAKEN = [
  ['2048 a side', placeholderPng({ width: 2048, height: 2, rgba: [10, 20, 30, 255] })],
  ['16 bits a sample', deep],
];

describe('the header check of pictures from players', () => {
  for (const [why, bytes] of REFUSED) {
    it(`refuses ${why}`, () => assert.equal(decodePng(bytes, { maxSide: 2048 }), null));
  }
  for (const [why, bytes] of TAKEN) {
    it(`takes a picture of ${why}`, () => assert.ok(decodePng(bytes, { maxSide: 2048 })));
  }
});

describe('every route that takes or gives a picture', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));
  before(async () => {
    // The upload counts only for a player with a live, authenticated socket.
    await sockets.room(alice);
  });

  function upload(data) {
    const boundary = '----quillmoorpicturecheck';
    const body = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="7_1700000000"\r\n`
        + 'Content-Type: image/png\r\n\r\n', 'utf8'),
      data,
      Buffer.from(`\r\n--${boundary}--\r\n`, 'utf8'),
    ]);
    return request(`${srv.base}${PICTURE}?user_master_id=${alice.user_master_id}`, {
      body,
      headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}` },
    });
  }

  it('the chat picture upload refuses each crafted picture and stores nothing', async () => {
    const count = () => srv.app.state.store.db.prepare('SELECT COUNT(*) AS n FROM uploads').get().n;
    const stored = count();
    for (const [why, bytes] of REFUSED) {
      const res = await upload(bytes);
      assert.equal(res.json.upload_success, false, why);
    }
    assert.equal(count(), stored);
  });

  it('the chat picture upload keeps a picture within the limits and serves it back as it came', async () => {
    for (const [why, bytes] of TAKEN) {
      const res = await upload(bytes);
      assert.equal(res.json.upload_success, true, why);
      const back = await request(
        `${srv.base}upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=${res.json.upload_image_reference_id}`,
        { body: SUF },
      );
      assert.deepEqual(back.raw, bytes, why);
    }
  });

  it('the pictures the server draws itself pass the same check', async () => {
    const movie = await request(`${srv.base}upload/upload_chat_movie.php?user_master_id=${alice.user_master_id}`, {
      body: Buffer.concat([
        Buffer.from('--b\r\nContent-Disposition: form-data; name="file"; filename="m"\r\nContent-Type: video/mp4\r\n\r\n'),
        Buffer.from('a short movie'),
        Buffer.from('\r\n--b--\r\n'),
      ]),
      headers: { 'Content-Type': 'multipart/form-data; boundary=b' },
    });
    assert.equal(movie.json.upload_success, true);
    const routes = [
      `town/compose_avatar.php?user_master_id=${alice.user_master_id}`,
      `upload/get_movie_image.php?upload_image_reference_id=${movie.json.upload_image_reference_id}`,
      'town/get_url_image.php?url=https%3A%2F%2Fexample.com%2F',
      'town/get_url_image2.php?url=https%3A%2F%2Fexample.com%2F',
    ];
    for (const route of routes) {
      const res = await request(`${srv.base}${route}`, { body: SUF });
      assert.equal(res.status, 200, route);
      assert.ok(decodePng(res.raw, { maxSide: 2048 }), route);
    }
  });
});
