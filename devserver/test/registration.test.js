'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, SUF, serverForTheSuite } = require('./support/harness');

// The client's percent-encoding: A-Z a-z 0-9 and "=-_.~" stay, every other byte is %XX.
const enc = (text) =>
  [...Buffer.from(text, 'utf8')]
    .map((b) => (/[A-Za-z0-9=\-_.~]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : `%${b.toString(16).toUpperCase().padStart(2, '0')}`))
    .join('');

describe('sign-up endpoints', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  // A fresh account, as the title's registration leaves it: credentials, no name, not registered.
  // The store keeps only the hash: the test holds on to the clear password itself.
  const newUser = () => ({ ...srv.app.state.users.create({ password: 'Fresh1234abcd', registered: false }), password: 'Fresh1234abcd' });
  const auth = (u) => basic(u.user_master_id, u.password);
  const check = (u, name, sex) => request(`${srv.base}user/check_user_data.php`, { body: `user_name=${enc(name)}&sex=${sex}${SUF}`, authorization: auth(u) });
  const lookBody = (u, { name = 'はなこ', sex = 2, hair = 33, eye = 2, mouth = 3, costume = 4, head = costume, upper = costume, lower = costume } = {}) =>
    `user_master_id=${u.user_master_id}&password=${u.password}&user_name=${enc(name)}&sex=${sex}` +
    `&avatar_no_hair=${hair}&avatar_no_eye=${eye}&avatar_no_mouth=${mouth}&avatar_no_head=${head}` +
    `&avatar_no_upper_body=${upper}&avatar_no_lower_body=${lower}${SUF}`;
  // The row the registration wrote (none before it).
  const storedLook = (id) => srv.app.state.db.prepare('SELECT * FROM avatar_looks WHERE user_master_id = ?').get(id);
  const registerLook = (u, fields) => request(`${srv.base}user/update_registration_data.php`, { body: lookBody(u, fields), authorization: auth(u) });

  describe('user/get_avatar_list.php', () => {
    it('offers hair types with their colours, eyes, mouths and costumes as one numbered list, without an account', async () => {
      const res = await request(`${srv.base}user/get_avatar_list.php?a=a&resource_version=${SUF}`, { method: 'GET' });
      assert.equal(res.status, 200);
      const list = res.json.avatar_item_list;
      const items = Object.keys(list).map((k) => list[k]);
      assert.deepEqual(Object.keys(list), items.map((_, i) => String(i)));
      const hair = items.filter((i) => i.parts === 'hair');
      assert.deepEqual(hair.map((h) => h.no), ['1', '31', '61', '91', '121']);
      assert.deepEqual(hair[1].same_hair_type_no_list, { 0: 31, 1: 32, 2: 33, 3: 34, 4: 35, 5: 36, 6: 37, 7: 38, 8: 39, 9: 40 });
      assert.equal(hair[1].no_by_hair_color_no_list['3'], 33);
      assert.equal(hair[1].no_by_hair_color_no_list['11'], undefined);
      assert.deepEqual(items.filter((i) => i.parts === 'clothes').map((c) => c.no), ['1', '2', '3', '4', '5', '6', '7', '8']);
      assert.deepEqual(items.filter((i) => i.parts === 'eye').map((c) => typeof c.no), ['string', 'string', 'string', 'string', 'string']);
    });
  });

  describe('user/check_user_data.php', () => {
    const cases = [
      ['たろう', '1', '', 'a nickname and a sex'],
      ['a&b=c', '2', '', 'a nickname with "&" and "=" arrives as typed'],
      ['', '1', 'ニックネームを入力してください', 'empty'],
      ['あいうえおかきく', '2', '', 'eight characters'],
      ['あいうえおかきくけ', '2', 'ニックネームが文字数制限を超えています\n※最大文字数8文字', 'nine characters'],
      ['ねこ😺', '1', 'ニックネームに使用できない文字が含まれています', 'an emoji'],
      ['ゆき☀', '1', 'ニックネームに使用できない文字が含まれています', 'a pictograph of the basic plane'],
      ['a b', '1', 'ニックネームに使用できない文字が含まれています', 'a space'],
      ['x%y', '1', 'ニックネームに使用できない文字が含まれています', 'a character the client refuses too'],
      ['ばかもの', '1', 'NGワードが含まれています', 'a banned word inside'],
      ['たろう', '-1', '性別を選択してください', 'no sex chosen'],
      ['たろう', '3', '性別を選択してください', 'a sex that does not exist'],
    ];
    for (const [name, sex, message, what] of cases) {
      it(`${what}: ${JSON.stringify(message)}`, async () => {
        const res = await check(newUser(), name, sex);
        assert.equal(res.status, 200);
        assert.deepEqual(res.json, { error_message: message });
      });
    }

    it('refuses a request without the account credential', async () => {
      const res = await request(`${srv.base}user/check_user_data.php`, { body: `user_name=${enc('たろう')}&sex=1${SUF}` });
      assert.notEqual(res.json.error_message, '');
    });
  });

  describe('user/update_registration_data.php', () => {
    it('stores nickname, sex and look, grants the parts and tells a separate costume from a set', async () => {
      const u = newUser();
      const res = await registerLook(u, { name: 'a&b', costume: 4 });
      assert.deepEqual(res.json, { error_message: '', set_body_flg: false });
      const stored = srv.app.state.users.get(u.user_master_id);
      assert.equal(stored.user_name, 'a&b');
      assert.equal(stored.sex, 2);
      assert.deepEqual(srv.app.state.looks.get(u.user_master_id), {
        sex: 2, hair: 33, eye: 2, mouth: 3, head: 4, upper_body: 4, lower_body: 4, set_body_flg: false,
      });
      const owned = srv.app.state.db.prepare('SELECT parts, no FROM avatar_owned_parts WHERE user_master_id = ? ORDER BY parts').all(u.user_master_id);
      assert.deepEqual(owned.map((p) => `${p.parts}:${p.no}`), ['eye:2', 'hair:33', 'head:4', 'lower_body:4', 'mouth:3', 'upper_body:4']);

      const set = newUser();
      assert.deepEqual((await registerLook(set, { costume: 7, sex: 1 })).json, { error_message: '', set_body_flg: true });
      const setOwned = srv.app.state.db.prepare("SELECT no FROM avatar_owned_parts WHERE user_master_id = ? AND parts = 'set_body'").all(set.user_master_id);
      assert.deepEqual(setOwned, [{ no: 7 }]);
    });

    const refusals = [
      [{ costume: 0 }, '衣装を選択してください', 'no costume chosen (all three 0)'],
      [{ costume: 36 }, '選択できないパーツが含まれています', 'a costume not offered at sign-up'],
      [{ costume: 4, lower: 5 }, '選択できないパーツが含まれています', 'pieces of two costumes'],
      [{ hair: 11 }, '選択できないパーツが含まれています', 'a hair colour that is not offered'],
      [{ eye: 9 }, '選択できないパーツが含まれています', 'an eye that is not offered'],
      [{ sex: -1 }, '性別を選択してください', 'no sex'],
      [{ name: 'ばか' }, 'NGワードが含まれています', 'a banned nickname'],
    ];
    for (const [fields, message, what] of refusals) {
      it(`refuses ${what} and stores nothing`, async () => {
        const u = newUser();
        const res = await registerLook(u, fields);
        assert.deepEqual(res.json, { error_message: message, set_body_flg: false });
        assert.equal(storedLook(u.user_master_id), undefined);
        assert.equal(srv.app.state.users.get(u.user_master_id).user_name, '');
      });
    }

    it('refuses a body whose password is not the account\'s', async () => {
      const u = newUser();
      const res = await request(`${srv.base}user/update_registration_data.php`, {
        body: lookBody({ user_master_id: u.user_master_id, password: 'Wrong1234abcd' }),
        authorization: auth(u),
      });
      assert.notEqual(res.json.error_message, '');
      assert.equal(storedLook(u.user_master_id), undefined);
    });

    it('a repeat before the finish stores the newer choice and grants only it; after the finish nothing changes', async () => {
      const u = newUser();
      await registerLook(u, { costume: 2 });
      assert.equal((await registerLook(u, { costume: 3 })).json.error_message, '');
      const heads = srv.app.state.db.prepare("SELECT no FROM avatar_owned_parts WHERE user_master_id = ? AND parts = 'head'").all(u.user_master_id);
      assert.deepEqual(heads, [{ no: 3 }]);

      const fin = await request(`${srv.base}user/finish_registration_data.php`, { body: `user_master_id=${u.user_master_id}&password=${u.password}${SUF}`, authorization: auth(u) });
      assert.deepEqual(fin.json, { error_message: '' });
      assert.equal(srv.app.state.users.get(u.user_master_id).registered, true);
      const late = await registerLook(u, { costume: 5, name: 'べつの' });
      assert.equal(late.json.error_message, '登録はすでに完了しています');
      assert.equal(storedLook(u.user_master_id).head, 3);
      assert.equal(srv.app.state.users.get(u.user_master_id).user_name, 'はなこ');
    });
  });
});
