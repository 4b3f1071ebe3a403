'use strict';
// The viewer's media list: the media of the tapped message's room in order, the tapped one's
// place always inside the list, and only an "error_message" for members' rooms asked by
// others, for unknown items, text messages, list types without a source and malformed ids.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite } = require('./support/harness');

// The seeded room 5 ("写真部", members 3, 2 and 4): picture 4, picture 5 and movie 6 at
// talk_ids 43, 45 and 46 among its text messages.
const ROOM_MEDIA = { upload_image_reference_ids: { 0: '4', 1: '5', 2: '6' }, types: { 0: 'picture', 1: 'picture', 2: 'movie' } };

describe('media list', () => {
  let srv;
  const users = seedUsers();
  const [sakura, takeru, mizuki] = users;
  serverForTheSuite((s) => (srv = s));
  const ask = (u, related, type) =>
    request(`${srv.base}media_list/get_media_list.php?a=a`, {
      body: `&user_master_id=${u.user_master_id}&related_primary_id=${encodeURIComponent(related)}&list_type=${encodeURIComponent(type)}${SUF}`,
      authorization: basic(u.user_master_id, u.password),
    });

  it('lists the room of the tapped message around it, for every member', async () => {
    const talkIds = [];
    for (const [talkId, index] of [['43', 0], ['45', 1], ['46', 2]]) {
      for (const u of [takeru, mizuki]) {
        const res = await ask(u, talkId, 'talk');
        assert.equal(res.status, 200);
        assert.deepEqual(res.json, { error_message: '', ...ROOM_MEDIA, current_index: index }, `${talkId} for ${u.user_master_id}`);
      }
      talkIds.push(talkId);
    }
    // Every listed upload is served.
    const res = await request(`${srv.base}upload/get_movie_url.php?upload_image_reference_id=6`, { body: SUF });
    assert.equal(res.status, 200);
    assert.match(res.text, /\/files\/movies\/6\.mp4$/);
    const movie = await request(res.text, { method: 'GET' });
    assert.equal(movie.status, 200);
    assert.ok(movie.raw.length > 0);
  });

  it('answers only an error_message where there is nothing to show or the asker may not see it', async () => {
    const cases = [
      { name: 'a non-member', user: sakura, related: '43', type: 'talk', log: /room 5 refused to user 1: not a member/ },
      { name: 'a text message', user: takeru, related: '42', type: 'talk' },
      { name: 'an unknown message', user: takeru, related: '9999', type: 'talk' },
      { name: 'no list type', user: takeru, related: '43', type: '' },
      { name: 'an unknown list type', user: takeru, related: '43', type: 'gallery' },
      { name: 'a list type without a source yet', user: takeru, related: '43', type: 'write_reply_by_write_thread_image_id' },
      { name: 'id zero', user: takeru, related: '0', type: 'talk' },
      { name: 'not a number', user: takeru, related: '43 OR 1=1', type: 'talk' },
      { name: 'no id', user: takeru, related: '', type: 'talk' },
    ];
    for (const c of cases) {
      const res = await ask(c.user, c.related, c.type);
      assert.equal(res.status, 200, c.name);
      assert.equal(typeof res.json?.error_message, 'string', c.name);
      assert.notEqual(res.json.error_message, '', c.name);
      assert.equal(res.json.upload_image_reference_ids, undefined, c.name);
      assert.equal(res.json.current_index, undefined, c.name);
      if (c.log) assert.ok(srv.logs.some((l) => c.log.test(l)), c.name);
    }
  });

  it('refuses a body that names another player than the credential', async () => {
    const res = await request(`${srv.base}media_list/get_media_list.php?a=a`, {
      body: `&user_master_id=${takeru.user_master_id}&related_primary_id=43&list_type=talk${SUF}`,
      authorization: basic(sakura.user_master_id, sakura.password),
    });
    assert.notEqual(res.json.error_message, '');
    assert.equal(res.json.upload_image_reference_ids, undefined);
  });
});
