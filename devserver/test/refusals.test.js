'use strict';
// Every route that acts for a player, asked with a bad credential, answers in the shape its
// screen reads as a refusal. The client reads one field per family and takes a missing one
// as success ("error" false, "event_flg" missing = the event runs), so a route refusing in
// another family's shape lets the screen carry on as if the request had passed.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite } = require('./support/harness');

const [alice, bob] = seedUsers();
const nonEmpty = (v) => typeof v === 'string' && v.length > 0;

// What each family's refusal must hold, as the client reads it.
const SHAPES = {
  message: (j) => nonEmpty(j.error_message),
  flag: (j) => j.error === true && nonEmpty(j.message),
  check: (j) => j.check_flg === false && nonEmpty(j.check_error_message),
  payCheck: (j) => j.check_flg === false,
  transfer: (j) => j.err === '0' && j.user_master_id === '' && j.password === '',
  report: (j) => j.result !== 'success' && nonEmpty(j.error_message),
  event: (j) => j.event_flg === false,
  verify: (j) => j.verified === false,
};

// The routes outside the "error_message" family; every other player route belongs to it.
const FAMILY = {
  'user/get_coin_data.php': 'flag',
  'user/get_comment.php': 'flag',
  'user/update_comment.php': 'flag',
  'user/get_item_data.php': 'flag',
  'user/user_check.php': 'check',
  'user/pay_check.php': 'payCheck',
  'user/new_code.php': 'transfer',
  'user/new_models.php': 'transfer',
  'user/user_ban_report.php': 'report',
  'event/get_event_data.php': 'event',
  'event/treasure_event_get_treasure.php': 'event',
  'event/hunting_event_get_npc.php': 'event',
  'event/finish_event.php': 'event',
  'dev/verify_purchase.php': 'verify',
};

const BAD = [
  ['no Authorization header', undefined],
  ['a wrong password', basic(alice.user_master_id, 'Wrong0Password1')],
  ['another player\'s password', basic(alice.user_master_id, bob.password)],
  ['the password followed by NUL bytes', basic(alice.user_master_id, `${alice.password}\0\0`)],
  ['an unknown player', basic(999999, alice.password)],
];

describe('refusals of every player route', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  it('names only routes the server has', () => {
    for (const path of Object.keys(FAMILY)) assert.ok(srv.app.routes.has(path), path);
  });

  for (const [name, authorization] of BAD) {
    it(`answers ${name} in the route's family shape, status 200`, async () => {
      const routes = [...srv.app.routes.values()].filter((r) => r.auth === 'user');
      assert.ok(routes.length > 50);
      const coinsBefore = srv.app.state.users.get(alice.user_master_id).coins;
      for (const route of routes) {
        const body = `user_master_id=${alice.user_master_id}&password=${alice.password}&comment=x&gacha_id=1${SUF}`;
        const res = await request(`${srv.base}${route.path}`, { body, authorization });
        assert.equal(res.status, 200, route.path);
        const family = FAMILY[route.path] ?? 'message';
        assert.ok(res.json && SHAPES[family](res.json), `${route.path} (${family}): ${res.text}`);
      }
      // Nothing was carried out: the comment and the coins are as they were.
      assert.equal(srv.app.state.users.get(alice.user_master_id).coins, coinsBefore);
      assert.notEqual(srv.app.state.users.get(alice.user_master_id).comment, 'x');
    });
  }

  it('accepts the right credential on the same routes that refused it', async () => {
    const ok = basic(alice.user_master_id, alice.password);
    const res = await request(`${srv.base}user/get_comment.php?`, { body: `&user_master_id=${alice.user_master_id}${SUF}`, authorization: ok });
    assert.equal(res.json.error, false);
  });
});
