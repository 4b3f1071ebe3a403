'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite } = require('./support/harness');

const [sakura, takeru] = seedUsers();

describe('title: registration, user check and start data', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const regist = (rv = '') => request(`${srv.base}user/user_regist.php?a=a&resource_version=${rv}${SUF}`, { method: 'GET' });
  const check = (u, { rv = '', version = '1.01', password = u.password } = {}) =>
    request(`${srv.base}user/user_check.php?resource_version=${rv}`, {
      body: `user_master_id=${u.user_master_id}&password=${password}&application_version=${version}&os=android${SUF}`,
      authorization: basic(u.user_master_id, password),
    });
  const starting = (u) =>
    request(`${srv.base}user/get_starting_data.php`, {
      body: `user_master_id=${u.user_master_id}&password=${u.password}${SUF}`,
      authorization: basic(u.user_master_id, u.password),
    });

  it('registers a real account with a random 128-bit password that then passes the check', async () => {
    const a = (await regist()).json;
    const b = (await regist()).json;
    for (const r of [a, b]) {
      assert.match(r.user_master_id, /^[1-9][0-9]*$/);
      assert.match(r.password, /^[A-Za-z0-9]{22,}$/);
      assert.equal(r.check_error_message, '');
      assert.equal(r.download_info.needs_download, true);
      assert.match(r.download_info.resource_version, /^[0-9a-f]{16}$/);
      assert.deepEqual(r.ng_word_list, { 0: { text: 'ばか' }, 1: { text: 'あほ' } });
    }
    assert.notEqual(a.user_master_id, b.user_master_id);
    assert.notEqual(a.password, b.password);
    const user = { user_master_id: Number(a.user_master_id), password: a.password };
    assert.equal(srv.app.state.users.get(user.user_master_id).registered, false);
    const passed = (await check(user, { rv: a.download_info.resource_version })).json;
    assert.equal(passed.check_flg, true);
    assert.equal(passed.download_info.needs_download, false);
    assert.ok(!srv.logs.some((l) => l.includes(a.password)));
  });

  it('asks for a download when the client holds no or another resource version', async () => {
    const current = (await regist()).json.download_info.resource_version;
    for (const [rv, needs] of [['', true], ['0123456789abcdef', true], [current, false]]) {
      assert.equal((await check(sakura, { rv })).json.download_info.needs_download, needs, rv);
    }
  });

  // Each server state to the flags the client reads; the client takes the first that holds.
  const states = [
    ['nothing set', {}, null, { m: false, v: false, ban: false, pass: true }],
    ['maintenance', { maintenance: true }, null, { m: true, v: false, ban: false, pass: false }],
    ['an outdated client', { minimum_application_version: '1.02' }, null, { m: false, v: true, ban: false, pass: false }],
    ['a ban', {}, '利用停止中です', { m: false, v: false, ban: true, pass: false }],
    ['all three', { maintenance: true, minimum_application_version: '2.0' }, '停止', { m: true, v: true, ban: true, pass: false }],
  ];
  for (const [name, settings, banText, want] of states) {
    it(`answers the check under ${name}`, async () => {
      const { title } = srv.app.state;
      title.set({ maintenance: false, minimum_application_version: '1.01', ...settings });
      if (banText) title.ban(takeru.user_master_id, banText);
      try {
        const r = (await check(takeru)).json;
        assert.equal(r.maintenance_and_version_info.app_maintenance_check, want.m);
        assert.equal(r.maintenance_and_version_info.app_version_check, want.v);
        assert.equal(r.ban_check, want.ban);
        assert.equal(r.check_flg, want.pass);
        assert.equal(r.ban_text, banText ?? '');
        assert.equal(r.maintenance_and_version_info.app_status_detail, want.m ? 'ただいまメンテナンス中です。¥n終了までしばらくお待ちください。' : '');
      } finally {
        title.set({ maintenance: false, minimum_application_version: '1.01' });
        title.unban(takeru.user_master_id);
      }
    });
  }

  it('switches the debug log on only for the listed users', async () => {
    srv.app.state.title.set({ admin_debug_user_master_ids: [sakura.user_master_id] });
    try {
      assert.equal((await check(sakura)).json.admin_debug_flg, true);
      assert.equal((await check(takeru)).json.admin_debug_flg, false);
    } finally {
      srv.app.state.title.set({ admin_debug_user_master_ids: [] });
    }
  });

  it('refuses a wrong password or a missing version in the check family form', async () => {
    const wrong = (await check(sakura, { password: 'wrongwrong1' })).json;
    assert.equal(wrong.check_flg, false);
    assert.ok(wrong.check_error_message.length > 0);
    const r = await request(`${srv.base}user/user_check.php?resource_version=`, {
      body: `user_master_id=${sakura.user_master_id}&password=${sakura.password}`,
      authorization: basic(sakura.user_master_id, sakura.password),
    });
    assert.equal(r.json.maintenance_and_version_info.app_version_check, true);
    assert.equal(r.json.check_flg, false);
  });

  it('gives the start data of the acting user', async () => {
    const r = (await starting(sakura)).json;
    assert.deepEqual(r, {
      user_data_list: { 0: { user_name: 'さくら', comment: 'よろしくお願いします！' } },
      avatar_delete_time_in_seconds: 604800,
      ng_word_list: { 0: { text: 'ばか' }, 1: { text: 'あほ' } },
    });
  });

  it('refuses settings of the wrong type or name', () => {
    srv.app.state.title.ban(takeru.user_master_id, 'x');
    try {
      assert.equal(srv.app.state.title.banText(takeru.user_master_id), 'x');
      assert.throws(() => srv.app.state.title.set({ maintenance: 'yes' }), /must be a boolean/);
      assert.throws(() => srv.app.state.title.set({ nothing: 1 }), /unknown setting/);
    } finally {
      srv.app.state.title.unban(takeru.user_master_id);
    }
  });
});
