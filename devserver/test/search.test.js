'use strict';
// User search over the area socket: by name as plain text or by id, never the asker, a bare
// array to the asking socket only.
const { describe, it, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, seedUsers } = require('./support/harness');
const { SioClient } = require('./support/sio-client');

const users = seedUsers();
const [sakura, takeru, mizuki] = users;
const authOf = (u) => ({ user_master_id: String(u.user_master_id), password: u.password });

describe('user search', { timeout: 30000 }, () => {
  let srv;
  let clients = [];
  beforeEach(async () => {
    srv = await startServer();
  });
  afterEach(async () => {
    for (const c of clients) c.close();
    clients = [];
    await srv.close();
  });

  async function area(user) {
    const c = await SioClient.connect(`${srv.base}area/1/1`, authOf(user));
    clients.push(c);
    assert.equal((await c.next()).event, 'connection_ok');
    c.emit('user_auth', [user.user_master_id]);
    assert.equal((await c.next()).event, 'user_auth_ok');
    return c;
  }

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
    await assert.rejects(other.next({ timeoutMs: 200 }), /no event in time/);
  });
});
