'use strict';
// The chat hub's media reads: thumbnails, seeded uploads, movie URLs and link previews,
// public, read-only, never fetching a link, and failing with a status for unknown ids.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, SUF, serverForTheSuite } = require('./support/harness');

const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const isPng = (raw) => raw.length > 24 && raw.subarray(0, 8).equals(PNG);
const sizeOf = (raw) => [raw.readUInt32BE(16), raw.readUInt32BE(20)];

describe('chat media reads', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));
  // As the request queue sends them: the query in the URL, only the version in the body, no credential needed.
  const get = (pathAndQuery) => request(`${srv.base}${pathAndQuery}`, { body: SUF });

  it('answers pictures for known targets and a failed status for everything else', async () => {
    const cases = [
      { path: 'town/compose_avatar.php?user_master_id=1&r=42', png: [128, 128] },
      { path: 'town/compose_avatar.php?user_master_id=2&r=0', png: [128, 128] },
      { path: 'town/compose_avatar.php?user_master_id=999&r=1', status: 404 },
      { path: 'town/compose_avatar.php?user_master_id=1%20OR%201=1&r=1', status: 404 },
      { path: 'town/compose_avatar.php?r=1', status: 404 },
      { path: 'upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=1', png: [240, 160] },
      { path: 'upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=2', png: [120, 200] },
      { path: 'upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=3', status: 404 },
      { path: 'upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=77', status: 404 },
      { path: 'upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=-1', status: 404 },
      { path: 'upload/get_movie_image.php?upload_image_reference_id=3', png: [320, 180] },
      { path: 'upload/get_movie_image.php?upload_image_reference_id=1', status: 404 },
      { path: 'town/get_url_image.php?url=http%3A%2F%2Fexample.test%2F', png: [160, 120] },
      { path: 'town/get_url_image2.php?url=https%3A%2F%2Fexample.test%2Fx', png: [160, 120] },
      { path: 'town/get_url_image.php', status: 400 },
    ];
    for (const c of cases) {
      const res = await get(c.path);
      if (c.png) {
        assert.equal(res.status, 200, c.path);
        assert.ok(isPng(res.raw), `${c.path}: a PNG`);
        assert.deepEqual(sizeOf(res.raw), c.png, c.path);
      } else {
        assert.equal(res.status, c.status, c.path);
        assert.ok(!isPng(res.raw), `${c.path}: no picture`);
      }
    }
  });

  it('tells two users apart and answers the same user alike', async () => {
    const a1 = await get('town/compose_avatar.php?user_master_id=1&r=1');
    const a2 = await get('town/compose_avatar.php?user_master_id=1&r=9999');
    const b = await get('town/compose_avatar.php?user_master_id=2&r=1');
    assert.ok(a1.raw.equals(a2.raw), 'r only breaks caches');
    assert.ok(!a1.raw.equals(b.raw));
  });

  it('names a movie by a small file it serves', async () => {
    const res = await get('upload/get_movie_url.php?upload_image_reference_id=3');
    assert.equal(res.status, 200);
    assert.equal(res.text, `${srv.app.origin}/files/movies/3.mp4`);
    const file = await request(res.text, { method: 'GET' });
    assert.equal(file.status, 200);
    assert.ok(file.raw.length > 0);
    for (const id of ['1', '8', 'x']) {
      assert.equal((await get(`upload/get_movie_url.php?upload_image_reference_id=${id}`)).status, 404, id);
    }
    assert.equal((await request(`${srv.app.origin}/files/movies/1.mp4`, { method: 'GET' })).status, 404, 'a picture has no movie');
  });

  it('makes link texts from the link itself and never fetches it', async () => {
    const fetched = [];
    // A link to this very server would show up in its log if it were fetched.
    const link = `${srv.app.origin}/files/never-fetched.txt?a=1`;
    for (const path of ['town/get_url_info.php', 'town/get_url_info2.php']) {
      const res = await get(`${path}?url=${encodeURIComponent(link)}`);
      assert.equal(res.status, 200);
      assert.equal(res.json.title, link.replace('http://', ''));
      assert.equal(res.json.description, link);
      fetched.push(...srv.logs.filter((l) => l.includes('never-fetched')));
    }
    assert.deepEqual(fetched, []);
    const long = `https://example.test/${'あ'.repeat(100)}`;
    const res = await get(`town/get_url_info.php?url=${encodeURIComponent(long)}`);
    assert.equal(Array.from(res.json.title).length, 61);
    assert.ok(res.json.title.endsWith('…'));
    const empty = await get('town/get_url_info.php');
    assert.deepEqual(empty.json, { title: '', description: '' });
  });

  it('keeps the seeded uploads in the store', async () => {
    const row = srv.app.uploads.get('1');
    assert.equal(row.owner, 1);
    assert.equal(row.type, 'picture');
    assert.equal(srv.app.uploads.get('0'), undefined);
    assert.equal(srv.app.uploads.get('1; DROP TABLE uploads'), undefined);
  });
});
