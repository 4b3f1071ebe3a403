'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { startServer, request, serverForTheSuite } = require('./support/harness');

const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0xff, 0x00]);

describe('resource files', () => {
  let srv;
  before(async () => {
    srv = await startServer({
      files: { 'download/Town/back/back2_0.png': PNG, 'other.zip': Buffer.alloc(3000, 7), 'a b.txt': 'spaced' },
    });
    fs.symlinkSync(path.join(srv.dataDir, 'users.json'), path.join(srv.dataDir, 'files', 'link.json'));
  });
  after(() => srv.close());

  it('serves exactly the bytes of a file, with its length', async () => {
    for (const [rel, bytes] of [['download/Town/back/back2_0.png', PNG], ['other.zip', Buffer.alloc(3000, 7)]]) {
      const res = await request(`${srv.base}files/${rel}`, { method: 'GET' });
      assert.equal(res.status, 200);
      assert.equal(Number(res.headers['content-length']), bytes.length);
      assert.deepEqual(res.raw, bytes);
    }
    const png = await request(`${srv.base}files/download/Town/back/back2_0.png`, { method: 'GET' });
    assert.equal(png.headers['content-type'], 'image/png');
    assert.equal((await request(`${srv.base}files/a%20b.txt`, { method: 'GET' })).text, 'spaced');
  });

  it('answers HEAD with the length and no body', async () => {
    const res = await request(`${srv.base}files/other.zip`, { method: 'HEAD' });
    assert.equal(res.status, 200);
    assert.equal(Number(res.headers['content-length']), 3000);
    assert.equal(res.raw.length, 0);
  });

  const missing = [
    ['a missing file', 'files/none.png'],
    ['a folder', 'files/download/Town'],
    ['the folder itself', 'files/'],
    ['a ".." segment', 'files/download/../../users.json'],
    ['an encoded ".." segment', 'files/%2e%2e/users.json'],
    ['an encoded slash', 'files/..%2Fusers.json'],
    ['a double slash', 'files//etc/passwd'],
    ['a symlink out of the folder', 'files/link.json'],
    ['a bad escape', 'files/%zz'],
  ];
  for (const [name, rel] of missing) {
    it(`answers 404 for ${name}`, async () => {
      const res = await request(srv.base + rel, { method: 'GET' });
      assert.equal(res.status, 404);
      assert.ok(!res.text.includes('password'));
    });
  }
});

describe('web pages', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const titleOf = (text) => /<title>([^<]*)<\/title>/.exec(text)[1];
  const pages = [
    ['user/index.php?p=page__help&user_master_id=1', 'ヘルプ'],
    ['user/index.php?p=page__info&user_master_id=1', 'お知らせ'],
    ['user/index.php?&p=page__agreement&user_master_id=1', '利用規約'],
    ['user/index.php?&p=page__agreement', '利用規約'],
    ['user/index.php?&p=page__inquiry&user_id=1', 'お問い合わせ'],
    ['user/index.php?&p=page__gacha_clothes_list&user_master_id=1', '出現衣装一覧'],
    ['user/index.php?&p=page__help_stage&user_master_id=1', 'ヘルプ'],
    ['user/index.php?&p=page__nothing', 'ページが見つかりません'],
    ['user/index.php?p=constructor', 'ページが見つかりません'],
  ];
  for (const [rel, title] of pages) {
    it(`serves ${rel} as "${title}" with a way back to the game`, async () => {
      const res = await request(srv.base + rel, { method: 'GET' });
      assert.equal(res.status, 200);
      assert.match(res.headers['content-type'], /^text\/html; charset=utf-8/);
      assert.equal(titleOf(res.text), title);
      assert.ok(res.text.includes('href="ccjs://goBack"'));
    });
  }

  it('serves the share page of a post with its id escaped, for an outside browser', async () => {
    const res = await request(`${srv.base}web/list.php?id=%3Cscript%3E12`, { method: 'GET' });
    assert.equal(res.status, 200);
    assert.ok(res.text.includes('&lt;script&gt;12'));
    assert.ok(!res.text.includes('<script>'));
    assert.ok(!res.text.includes('ccjs://'));
  });
});
