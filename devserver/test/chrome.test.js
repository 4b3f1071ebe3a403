'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, seededUser: byId, SUF, serverForTheSuite } = require('./support/harness');

const users = seedUsers();
const auth = (u) => basic(u.user_master_id, u.password);
const now = () => Math.floor(Date.now() / 1000);

// The three endpoints exactly as the footer and the menu send them.
const ENDPOINTS = {
  footer: { url: 'user/get_footer_data.php?', body: (id) => `&user_master_id=${id}${SUF}` },
  check: { url: 'user/check_new_notification.php?&time=', body: (id) => `&user_master_id=${id}${SUF}` },
  profile: { url: 'user/get_profile_simple.php?a=a', body: (id) => `user_master_id=${id}${SUF}` },
};

describe('footer and menu endpoints', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const call = (name, u, { url = ENDPOINTS[name].url, body = ENDPOINTS[name].body(u.user_master_id), authorization = auth(u) } = {}) =>
    request(srv.base + url, { body, authorization });

  describe('user/get_footer_data.php?', () => {
    const expected = [
      [
        1,
        {
          gacha: { 0: { no: '1' }, 1: { no: '2' } },
          info_list: { 0: { info_id: '1' }, 1: { info_id: '2' }, 2: { info_id: '3' } },
          notification: { 0: { notification_list_id: '1' }, 1: { notification_list_id: '2' } },
        },
      ],
      [
        3,
        {
          gacha: { 0: { no: '1' }, 1: { no: '2' } },
          info_list: { 0: { info_id: '1' }, 1: { info_id: '2' } },
          notification: { 0: { notification_list_id: '3' } },
        },
      ],
      [
        4,
        {
          gacha: { 0: { no: '1' }, 1: { no: '2' } },
          info_list: { 0: { info_id: '1' }, 1: { info_id: '2' } },
          notification: {},
        },
      ],
    ];
    for (const [id, reply] of expected) {
      it(`answers user ${id} with the gacha lines, the news meant for them and their notices, as numbered lists`, async () => {
        const res = await call('footer', byId(id));
        assert.equal(res.status, 200);
        assert.deepEqual(res.json, reply);
      });
    }
  });

  describe('user/check_new_notification.php?', () => {
    // Seeded notices: user 1 got two (2 days and 1 hour before the start), user 3 one (5
    // minutes before), user 4 none.
    const cases = [
      [1, () => '', true, 'no time yet: any notice counts'],
      [1, () => String(now()), false, 'opened just now'],
      [1, () => String(now() + 3600), false, 'a time after every notice'],
      [1, () => String(now() - 2 * 3600), true, 'opened before the newest notice'],
      [1, () => String(now() - 3 * 86400), true, 'opened before both'],
      [3, () => String(now() - 600), true, "opened before the user's one notice"],
      [3, () => String(now() - 60), false, "opened after the user's one notice"],
      [4, () => '', false, 'a user without notices'],
      [4, () => '0', false, 'a user without notices, time 0'],
      [1, () => 'yesterday', true, 'a time that is not a number reads as none'],
    ];
    for (const [id, time, flag, name] of cases) {
      it(`new_flg is ${flag} for user ${id}: ${name}`, async () => {
        const res = await call('check', byId(id), { url: `user/check_new_notification.php?&time=${time()}` });
        assert.equal(res.status, 200);
        assert.deepEqual(res.json, { new_flg: flag });
      });
    }

    it('takes the time from the query even with no "&time=" at all', async () => {
      const res = await call('check', byId(1), { url: 'user/check_new_notification.php?' });
      assert.deepEqual(res.json, { new_flg: true });
    });

    it('sees a notice that arrives while the server runs', async () => {
      // User 5 has no notices and is in no other case here.
      const since = now() - 1;
      assert.deepEqual((await call('check', byId(5), { url: `user/check_new_notification.php?&time=${since}` })).json, { new_flg: false });
      srv.app.state.notices.add({ to_user_master_id: 5, from_user_master_id: 1, type: 'thread_like', created: now() });
      assert.deepEqual((await call('check', byId(5), { url: `user/check_new_notification.php?&time=${since}` })).json, { new_flg: true });
    });
  });

  describe('user/get_profile_simple.php?a=a', () => {
    const expected = [
      [1, { user_name: 'さくら', coin: '1200' }],
      [2, { user_name: 'たける', coin: '50' }],
      [3, { user_name: 'みずき', coin: '0' }],
      [4, { user_name: 'はると', coin: '300' }],
    ];
    for (const [id, reply] of expected) {
      it(`answers user ${id} with the name and the coins as text`, async () => {
        assert.deepEqual((await call('profile', byId(id))).json, reply);
      });
    }

    it('shows the coins the user holds now', async () => {
      srv.app.state.users.update(2, { coins: 75 });
      try {
        assert.deepEqual((await call('profile', byId(2))).json, { user_name: 'たける', coin: '75' });
      } finally {
        srv.app.state.users.update(2, { coins: 50 });
      }
    });
  });

  // Every endpoint refuses a request whose credential does not name the body's user, and
  // answers a malformed one with an error (never a crash, always HTTP 200 and JSON).
  for (const name of Object.keys(ENDPOINTS)) {
    const refusals = [
      ['no credential', { authorization: null }],
      ['a wrong password', { authorization: basic(1, 'notthepassword') }],
      ["another user's credential for the body's id", { authorization: auth(byId(2)) }],
      ['an unknown user', { authorization: basic(99, 'abcdefgh1234') }],
    ];
    for (const [why, opts] of refusals) {
      it(`${ENDPOINTS[name].url} refuses ${why}`, async () => {
        const res = await call(name, byId(1), opts);
        assert.equal(res.status, 200);
        assert.equal(typeof res.json.error_message, 'string');
        assert.notEqual(res.json.error_message, '');
        for (const key of ['gacha', 'info_list', 'notification', 'new_flg', 'user_name', 'coin']) assert.ok(!(key in res.json), key);
      });
    }
    const malformed = [
      ['a bad escape', '&user_master_id=1&x=%zz'],
      ['bytes that are not UTF-8', '&user_master_id=1&x=%C3%28'],
      ['an empty key', '&=x&user_master_id=1'],
      ['binary garbage', Buffer.from([0x00, 0xff, 0x25, 0x3d, 0x26, 0x80])],
      ['an oversized body', `&user_master_id=1&x=${'b'.repeat(300 * 1024)}`],
      ['a body id that is not a number', '&user_master_id=1x'],
    ];
    for (const [why, body] of malformed) {
      it(`${ENDPOINTS[name].url} answers ${why} with an error_message and keeps serving`, async () => {
        const res = await call(name, byId(1), { body });
        assert.equal(res.status, 200);
        assert.notEqual(res.json.error_message, '');
        assert.equal((await call(name, byId(1))).json.error_message, undefined);
      });
    }
  }
});

describe('menu web pages', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));
  const get = (rel) => request(srv.base + rel, { method: 'GET' });
  const hrefs = (text) => [...text.matchAll(/href="([^"]*)"/g)].map((m) => m[1].replace(/&amp;/g, '&'));
  const titleOf = (text) => /<title>([^<]*)<\/title>/.exec(text)[1];

  // The four addresses the main menu builds, exactly.
  const MENU = [
    ['user/index.php?p=page__help&user_master_id=1', 'ヘルプ'],
    ['user/index.php?p=page__info&user_master_id=1', 'お知らせ'],
    ['user/index.php?&p=page__agreement&user_master_id=1', '利用規約'],
    ['user/index.php?&p=page__inquiry&user_id=1', 'お問い合わせ'],
  ];
  const COMMANDS = ['ccjs://openUrl:', 'ccjs://friendDemand:', 'ccjs://goBack', 'ccjs://goForward', 'ccjs://reload'];

  for (const [rel, title] of MENU) {
    it(`${rel} closes, goes forward and reloads through ccjs, and uses no other ccjs address`, async () => {
      const res = await get(rel);
      assert.equal(res.status, 200);
      assert.equal(titleOf(res.text), title);
      const links = hrefs(res.text);
      for (const cmd of ['ccjs://goBack', 'ccjs://goForward', 'ccjs://reload']) assert.ok(links.includes(cmd), cmd);
      for (const href of links.filter((h) => h.startsWith('ccjs:'))) assert.ok(COMMANDS.some((c) => href.startsWith(c)), href);
    });
  }

  // What the app does with "ccjs://openUrl:<rest>": opens "http://" + the text after 15 characters.
  const opened = (href) => `http://${href.slice(15)}`;

  it('the news page lists the news meant for the user, its links opening outside on this server', async () => {
    const res = await get('user/index.php?p=page__info&user_master_id=1');
    const titles = [...res.text.matchAll(/<h2>([^<]*)<\/h2>/g)].map((m) => m[1]);
    assert.deepEqual(titles, ['サービス開始のお知らせ', '春のシーズンガチャ開催中', '新しい仲間を紹介します']);
    const links = hrefs(res.text);
    assert.ok(links.includes('ccjs://friendDemand:3'));
    const outside = links.filter((h) => h.startsWith('ccjs://openUrl:'));
    assert.equal(outside.length, 1);
    assert.equal(opened(outside[0]), `${srv.base}web/list.php?id=1`);
    const page = await request(opened(outside[0]), { method: 'GET' });
    assert.equal(page.status, 200);
    assert.equal(titleOf(page.text), '掲示板');
  });

  for (const rel of ['user/index.php?p=page__info&user_master_id=4', 'user/index.php?p=page__info', 'user/index.php?p=page__info&user_master_id=x']) {
    it(`${rel} leaves out the news aimed at other users`, async () => {
      const res = await get(rel);
      assert.ok(res.text.includes('サービス開始のお知らせ'));
      assert.ok(!res.text.includes('新しい仲間を紹介します'));
      assert.ok(!res.text.includes('friendDemand'));
    });
  }

  it("the help page's links lead to pages of this server", async () => {
    const rel = MENU[0][0];
    const links = hrefs((await get(rel)).text).filter((h) => !h.startsWith('ccjs://') || h.startsWith('ccjs://openUrl:'));
    assert.ok(links.length >= 3);
    for (const href of links) {
      const target = href.startsWith('ccjs://') ? opened(href) : new URL(href, srv.base + rel).href;
      assert.ok(target.startsWith(srv.base), target);
      const page = await request(target, { method: 'GET' });
      assert.equal(page.status, 200);
      assert.notEqual(titleOf(page.text), 'ページが見つかりません', target);
    }
  });

  it('the terms page opens itself outside the app, without the user id', async () => {
    const links = hrefs((await get(MENU[2][0])).text).filter((h) => h.startsWith('ccjs://openUrl:'));
    assert.deepEqual(links.map(opened), [`${srv.base}user/index.php?&p=page__agreement`]);
  });

  const inquiry = [
    ['user/index.php?&p=page__inquiry&user_id=1', 'ユーザーID: 1'],
    ['user/index.php?&p=page__inquiry&user_master_id=1', null],
    ['user/index.php?&p=page__inquiry&user_id=%3Cscript%3E', null],
    ['user/index.php?&p=page__inquiry&user_id=007', null],
  ];
  for (const [rel, shown] of inquiry) {
    it(`${rel} ${shown ? `shows "${shown}"` : 'shows no user id'}`, async () => {
      const res = await get(rel);
      assert.equal(res.status, 200);
      if (shown) assert.ok(res.text.includes(shown));
      else assert.ok(!res.text.includes('ユーザーID'));
      assert.ok(!res.text.includes('<script>'));
    });
  }
});

describe('menu banners', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  for (const rel of ['download/Profile/Banner/stamp_banner.png', 'download/Profile/Banner/gacha_banner.png']) {
    it(`${rel} is listed and served as a PNG of the listed size`, async () => {
      const list = (await request(`${srv.base}download/dl_list.php?zip_mode=0${SUF}`, { method: 'GET' })).text;
      const cut = rel.lastIndexOf('/') + 1;
      const row = list.split('@@')[0].split('@').find((r) => r.startsWith(`${rel.slice(cut)},${rel.slice(0, cut)},`));
      assert.ok(row, rel);
      const res = await request(`${srv.base}files/${rel}`, { method: 'GET' });
      assert.equal(res.status, 200);
      assert.equal(res.headers['content-type'], 'image/png');
      assert.equal(res.raw.length, Number(row.split(',')[2]));
    });
  }
});

describe('seed checks of the footer, menu and analytics data', () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const { createApp } = require('../lib/app');
  const { createLog } = require('../lib/log');
  const { SEED, seedFile } = require('./support/harness');

  const start = (file, content) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-seed-'));
    try {
      fs.cpSync(SEED, dir, { recursive: true, filter: seedFile });
      fs.writeFileSync(path.join(dir, file), typeof content === 'string' ? content : JSON.stringify(content));
      const app = createApp({ dataDir: dir, log: createLog(() => {}) });
      app.io.close();
      app.state.store.close();
      return app;
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  };
  const news = (item) => ({ news: [{ info_id: '1', date: '', title: '', body: '', ...item }] });
  const notice = (item) => ({
    notices: [{ notification_list_id: '1', to_user_master_id: 1, from_user_master_id: 2, type: 'thread_like', comment: '', date_text: '', ...item }],
  });

  const bad = [
    ['menu.json', 'not JSON', '{', /cannot read/],
    ['menu.json', 'a list at the top', '[]', /expected a JSON object/],
    ['menu.json', 'news that is not a list', { news: {} }, /must be lists/],
    ['menu.json', 'a gacha line without no', { gacha_lines: [{ name: 'x' }] }, /no must be/],
    ['menu.json', 'an info_id twice', { news: [...news({}).news, ...news({}).news] }, /info_id/],
    ['menu.json', 'a numeric info_id', news({ info_id: 1 }), /info_id/],
    ['menu.json', 'a link with ".."', news({ link: 'web/../../etc' }), /link/],
    ['menu.json', 'a link to another host', news({ link: 'http://example.invalid/' }), /link/],
    ['menu.json', 'a link with a space', news({ link: 'web/a b' }), /link/],
    ['menu.json', 'a text friend id', news({ friend_user_master_id: '3' }), /friend_user_master_id/],
    ['menu.json', 'a text in user_master_ids', news({ user_master_ids: ['1'] }), /user_master_ids/],
    ['notices.json', 'a text user id', notice({ to_user_master_id: '1' }), /user ids/],
    ['notices.json', 'a negative age', notice({ age_seconds: -5 }), /age_seconds/],
    ['notices.json', 'a text id1', notice({ id1: '1' }), /id1/],
    ['notices.json', 'a notice id that is not decimal', notice({ notification_list_id: 'a1' }), /notification_list_id/],
    ['notices.json', 'a notice id twice', { notices: [...notice({}).notices, ...notice({}).notices] }, /notification_list_id/],
    ['sankey_diagram.json', 'a stopped id that is text', { stopped_user_master_ids: ['4'] }, /positive integer/],
    ['sankey_diagram.json', 'a node limit of 0', { max_nodes_per_flow: 0 }, /max_nodes_per_flow/],
  ];
  for (const [file, name, content, re] of bad) {
    it(`does not start with a ${file} with ${name}`, () => assert.throws(() => start(file, content), re));
  }

  it('starts with every optional seed file missing, with no news, lines or notices', () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-seed-'));
    try {
      fs.copyFileSync(path.join(SEED, 'users.json'), path.join(dir, 'users.json'));
      const app = createApp({ dataDir: dir, log: createLog(() => {}) });
      app.io.close();
      assert.deepEqual(app.state.menu, { gachaLines: [], news: [] });
      assert.deepEqual(app.state.notices.all(), []);
      assert.deepEqual(app.resources.current().loose, []);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
