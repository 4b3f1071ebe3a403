'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { request, basic, seededUser: byId, TOKEN_A, TOKEN_B, SUF, SEED, serverForTheSuite } = require('./support/harness');
const { createApp } = require('../lib/app');
const { createLog } = require('../lib/log');

const auth = (u) => basic(u.user_master_id, u.password);

// The bodies exactly as the dress-up screen, the item lists and the badge send them.
const saveBody = (u, look, { id = u.user_master_id, password = u.password } = {}) =>
  `user_master_id=${id}&password=${password}` +
  ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body'].map((s) => `&avatar_no_${s}=${look[s]}`).join('') +
  SUF;
const LOOKS = {
  1: { hair: 1, eye: 1, mouth: 1, head: 36, upper_body: 1, lower_body: 1 },
  2: { hair: 31, eye: 2, mouth: 2, head: 1, upper_body: 4, lower_body: 4 },
  3: { hair: 91, eye: 3, mouth: 3, head: 36, upper_body: 2, lower_body: 2 },
  4: { hair: 1, eye: 1, mouth: 1, head: 36, upper_body: 36, lower_body: 36 },
};

describe('wardrobe endpoints', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const post = (url, u, body, headers = {}) => request(srv.base + url, { body, authorization: auth(u), headers });
  const list = async (u) => (await post('user/get_user_avatar_list.php?a=a', u, `&resource_version=1&user_master_id=${u.user_master_id}${SUF}`)).json;
  const confirm = async (u, look, opts) => (await post('user/confirm_change_avatar_data.php', u, saveBody(u, look, opts))).json;
  const change = async (u, look, token, opts) =>
    (await post('user/change_avatar_data.php', u, saveBody(u, look, opts), token ? { 'X-Request-Token': token } : {})).json;
  const coins = async (u) => (await post('user/get_coin_data.php?', u, `&user_master_id=${u.user_master_id}${SUF}`)).json.coin;
  const items = async (u) => (await post('user/get_user_item_list.php?a=a', u, `&user_master_id=${u.user_master_id}${SUF}`)).json;
  const badge = async (u, itemId) =>
    (await post('user/get_item_data.php?', u, `&user_master_id=${u.user_master_id}&item_id=${itemId}${SUF}`)).json;

  it('lists the saved look as text and the owned parts, hair types with every number and colour', async () => {
    const reply = await list(byId(1));
    assert.deepEqual(reply.user_master, {
      sex: '2', avatar_no_hair: '1', avatar_no_eye: '1', avatar_no_mouth: '1',
      avatar_no_head: '36', avatar_no_upper_body: '1', avatar_no_lower_body: '1',
    });
    assert.equal(reply.set_body_flg, false);
    assert.equal(reply.consume_coin_change_face, 100);
    assert.equal(reply.item_id_avatar_change_ticket, 1);
    const entries = Object.values(reply.avatar_item_list);
    assert.deepEqual(Object.keys(reply.avatar_item_list), entries.map((_, i) => String(i)));
    const hair = entries.filter((e) => e.parts === 'hair');
    assert.deepEqual(hair.map((e) => e.no), ['1', '31', '61']);
    assert.deepEqual(hair[1].same_hair_type_no_list, { 0: 31, 1: 32, 2: 33, 3: 34, 4: 35, 5: 36, 6: 37, 7: 38, 8: 39, 9: 40 });
    assert.equal(hair[1].no_by_hair_color_no_list['3'], 33);
    assert.equal(hair[1].no_by_hair_color_no_list['11'], undefined);
    for (const e of entries) assert.equal(typeof e.count, 'string');
    assert.equal(entries.find((e) => e.parts === 'upper_body' && e.no === '2').count, '2');
    assert.deepEqual(entries.filter((e) => e.parts === 'set_body').map((e) => e.no), ['4', '5']);
    assert.equal((await list(byId(2))).set_body_flg, true);
  });

  it('identifies the player by the credential: a body naming another player is refused', async () => {
    const u1 = byId(1);
    const cases = [
      ['list for another id', () => post('user/get_user_avatar_list.php?a=a', u1, `&resource_version=1&user_master_id=2${SUF}`)],
      ['confirm for another id', () => post('user/confirm_change_avatar_data.php', u1, saveBody(u1, LOOKS[2], { id: 2 }))],
      ['change with a wrong body password', () => post('user/change_avatar_data.php', u1, saveBody(u1, LOOKS[1], { password: 'wrongpass1' }))],
      ['items without a credential', () => request(srv.base + 'user/get_user_item_list.php?a=a', { body: `&user_master_id=1${SUF}` })],
    ];
    for (const [name, send] of cases) {
      const reply = (await send()).json;
      assert.ok(reply.error_message, name);
      assert.equal(reply.user_master, undefined, name);
      assert.equal(reply.user_item_list, undefined, name);
    }
    const refusedBadge = (await request(srv.base + 'user/get_item_data.php?', { body: `&user_master_id=1&item_id=1${SUF}` })).json;
    assert.equal(refusedBadge.error, true);
    assert.equal(refusedBadge.back_file_path, undefined);
  });

  it('confirms with the price the server decides and refuses what the player cannot wear', async () => {
    const cases = [
      ['no change', 1, LOOKS[1], '', '着替えますか？'],
      ['clothes only', 1, { ...LOOKS[1], upper_body: 2, lower_body: 36, head: 2 }, '', '着替えますか？'],
      ['a face change with a ticket held', 1, { ...LOOKS[1], eye: 3 }, '', '着替えチケットを1枚使って着替えますか？'],
      ['a hair colour is a face change', 4, { ...LOOKS[4], hair: 2 }, '', '100コインを使って着替えますか？'],
      ['too few coins', 2, { ...LOOKS[2], mouth: 3 }, 'コインが足りません。', ''],
      ['a hair type not owned', 4, { ...LOOKS[4], hair: 31 }, '選択できないパーツが含まれています。', ''],
      ['an eye not owned', 4, { ...LOOKS[4], eye: 2 }, '選択できないパーツが含まれています。', ''],
      ['a set number in one slot only', 1, { ...LOOKS[1], upper_body: 4, lower_body: 1 }, '選択できないパーツが含まれています。', ''],
      ['a set in both slots', 1, { ...LOOKS[1], upper_body: 5, lower_body: 5 }, '', '着替えますか？'],
      ['nothing worn on the lower body', 2, { ...LOOKS[2], upper_body: 1, lower_body: 0 }, '', '着替えますか？'],
      ['not a number', 1, { ...LOOKS[1], head: '36 OR 1=1' }, '選択できないパーツが含まれています。', ''],
    ];
    for (const [name, id, look, error, message] of cases) {
      const reply = await confirm(byId(id), look);
      assert.equal(reply.error_message, error, name);
      assert.equal(reply.message, message, name);
    }
    assert.equal(await coins(byId(4)), '300', 'a confirmation spends nothing');
  });

  it('a paid change is spent once per request token and a repeat gets the first reply', async () => {
    const u4 = byId(4);
    const look = { ...LOOKS[4], hair: 3 };
    const first = await change(u4, look, TOKEN_A);
    assert.deepEqual(first, { error_message: '', message: '着替えました。', user_name: 'はると' });
    assert.equal(await coins(u4), '200');
    assert.deepEqual(await change(u4, look, TOKEN_A), first, 'the resend of the same tap');
    assert.deepEqual(await change(u4, look, TOKEN_A.toUpperCase()), first, 'hex digits in either case');
    assert.equal(await coins(u4), '200', 'charged once');

    const reused = await change(u4, { ...look, hair: 4 }, TOKEN_A);
    assert.ok(reused.error_message, 'the same token with another body is refused');
    assert.equal((await list(u4)).user_master.avatar_no_hair, '3');
    assert.ok((await change(u4, look, 'not-a-token')).error_message);

    // A new tap is a new spending; so is a change sent without a token.
    await change(u4, { ...look, hair: 4 }, TOKEN_B);
    assert.equal(await coins(u4), '100');
    await change(u4, { ...look, hair: 5 });
    assert.equal(await coins(u4), '0');
    const broke = await change(u4, { ...look, hair: 6 }, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa');
    assert.equal(broke.error_message, 'コインが足りません。');
    assert.equal((await list(u4)).user_master.avatar_no_hair, '5');
    // Another player's token space is their own.
    const u3 = byId(3);
    assert.equal((await change(u3, { ...LOOKS[3], upper_body: 36, lower_body: 36 }, TOKEN_A)).message, '着替えました。');
  });

  it('a face change uses the ticket that ends first, and the item lists follow', async () => {
    const u1 = byId(1);
    const before = Object.values((await items(u1)).user_item_list);
    assert.deepEqual(before, [
      { item_id: '1', item_image_path: 'download/Item/item_1.png', name_and_count: '着替えチケット ×2', limited_item_flg: 'Y' },
      { item_id: '2', item_image_path: 'download/Item/item_2.png', name_and_count: 'ガチャチケット ×3', limited_item_flg: 'Y' },
      { item_id: '3', item_image_path: 'download/Item/item_3.png', name_and_count: 'スタンプチケット ×5', limited_item_flg: 'N' },
    ]);
    assert.deepEqual(await badge(u1, 1), { error: false, back_file_path: 'download/Item/badge_1.png', count_item: '×2' });

    assert.equal((await change(u1, { ...LOOKS[1], eye: 2 }, TOKEN_B)).message, '着替えました。');
    assert.equal(await coins(u1), '1200', 'the ticket paid');
    assert.equal((await badge(u1, 1)).count_item, '×1');
    const after = Object.values((await items(u1)).user_item_list);
    assert.equal(after[0].name_and_count, '着替えチケット ×1');
    assert.equal(after[0].limited_item_flg, 'N', 'the dated ticket went first');
    const endDates = (id) =>
      post('user/get_user_item_end_date_list.php?a=a', u1, `&user_master_id=1&item_id=${id}${SUF}`).then((r) => r.json);
    assert.ok((await endDates(1)).error_message);
    const dates = await endDates(2);
    assert.equal(dates.error_message, '');
    assert.deepEqual(Object.values(dates.user_item_list).map((r) => [r.end_date_text, r.name_and_count, r.item_image_path]), [
      ['2027年2月14日 23:59まで', 'ガチャチケット ×2', 'download/Item/item_2.png'],
      ['2027年3月1日 23:59まで', 'ガチャチケット ×1', 'download/Item/item_2.png'],
    ]);
    for (const id of ['3', '99', '', '-1', '1; DROP TABLE user_items']) assert.ok((await endDates(id)).error_message, id);
    for (const id of ['99', 'x', '']) assert.equal((await badge(u1, id)).error, true, id);
    assert.deepEqual((await items(byId(2))).user_item_list, {});
  });

  it('the set flag follows the numbers sent', async () => {
    const u2 = byId(2);
    await change(u2, { ...LOOKS[2], upper_body: 1, lower_body: 0 });
    let reply = await list(u2);
    assert.equal(reply.set_body_flg, false);
    assert.equal(reply.user_master.avatar_no_lower_body, '0');
    await change(u2, LOOKS[2]);
    reply = await list(u2);
    assert.equal(reply.set_body_flg, true);
    assert.equal(reply.user_master.avatar_no_upper_body, '4');
    assert.deepEqual(srv.app.state.looks.get(2), {
      sex: 1, hair: 31, eye: 2, mouth: 2, head: 1, upper_body: 4, lower_body: 4, set_body_flg: true,
    });
    // A part given by another family (the gacha) is listed and may be worn; a second one counts.
    srv.app.state.looks.grant(2, 'upper_body', 7);
    srv.app.state.looks.grant(2, 'upper_body', 7);
    reply = await list(u2);
    assert.equal(Object.values(reply.avatar_item_list).find((e) => e.parts === 'upper_body' && e.no === '7').count, '2');
    assert.equal((await confirm(u2, { ...LOOKS[2], upper_body: 7, lower_body: 1 })).error_message, '');
    assert.throws(() => srv.app.state.looks.grant(2, 'shoes', 1));
  });
});

describe('a saved look in the town', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));
  it('every other player\'s avatar_data shows the look as last saved', async () => {
    const u1 = byId(1);
    const u3 = byId(3);
    const saved = { ...LOOKS[3], hair: 92, upper_body: 36, lower_body: 36 };
    const reply = (
      await request(srv.base + 'user/change_avatar_data.php', { body: saveBody(u3, saved), authorization: auth(u3) })
    ).json;
    assert.equal(reply.message, '着替えました。');
    const watcher = await sockets.socket(u1, '/area/1/1');
    watcher.emit('town_command', { command: `avatar_data:${u3.user_master_id},2` });
    const e = await watcher.next();
    const look = JSON.parse(e.payload.command.slice('avatar_data:'.length));
    assert.equal(look.user_master_id, 3);
    assert.equal(look.sex, 2);
    assert.deepEqual(
      ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body'].map((k) => look[`avatar_no_${k}`]),
      [92, 3, 3, 36, 36, 36],
    );
  });
});

describe('wardrobe state across a restart', () => {
  it('keeps the changed look, the spent coins and the used request tokens', async () => {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-devserver-'));
    fs.cpSync(SEED, dataDir, { recursive: true });
    const start = async () => {
      const app = createApp({ dataDir, log: createLog(() => {}) });
      await app.listen(0);
      return app;
    };
    const u4 = byId(4);
    const send = (app, look, token) =>
      request(app.baseUrl() + 'user/change_avatar_data.php', {
        body: saveBody(u4, look),
        authorization: auth(u4),
        headers: { 'X-Request-Token': token },
      }).then((r) => r.json);
    try {
      let app = await start();
      const look = { ...LOOKS[4], hair: 7 };
      const first = await send(app, look, TOKEN_A);
      assert.equal(first.message, '着替えました。');
      await app.close();

      app = await start();
      assert.deepEqual(app.state.looks.get(4).hair, 7);
      assert.equal(app.state.users.get(4).coins, 200);
      assert.deepEqual(await send(app, look, TOKEN_A), first, 'a resend after the restart is still answered once');
      assert.equal(app.state.users.get(4).coins, 200);
      await app.close();
    } finally {
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
