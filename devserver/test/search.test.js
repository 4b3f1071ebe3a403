'use strict';
// User search over the area socket: by name as plain text or by id, never the asker, a bare
// array to the asking socket only.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, serverForEachTest } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru, mizuki] = users;

describe('user search', () => {
  const sockets = serverForEachTest(() => {});
  const area = (user) => sockets.socket(user, '/area/1/1');

  it('finds players by name or id, not the asker, to the asker only', async () => {
    const a = await area(sakura);
    const other = await area(takeru);
    const cases = [
      [mizuki.user_name.slice(0, 1), [mizuki.user_master_id]],
      [String(mizuki.user_master_id), [mizuki.user_master_id]],
      [sakura.user_name, []], // oneself
      [String(sakura.user_master_id), []],
      ['%', []],
      ['.*', []],
      ['', []],
    ];
    for (const [text, ids] of cases) {
      a.emit('user_search', { search_text: text });
      const got = await a.next();
      assert.equal(got.event, 'user_search');
      assert.ok(Array.isArray(got.payload), 'a bare array');
      assert.deepEqual(got.payload.map((u) => u.user_master_id), ids, `search ${JSON.stringify(text)}`);
    }
    a.emit('user_search', { search_text: mizuki.user_name });
    const [u] = (await a.next()).payload;
    assert.deepEqual(u, { comment: mizuki.comment, relations: 'friend', user_master_id: mizuki.user_master_id, user_name: mizuki.user_name });
    await sockets.silent(other);
  });
});
