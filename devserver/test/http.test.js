'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const net = require('net');
const { startServer, request, basic, seedUsers, SUF } = require('./support/harness');

const users = seedUsers();
const [alice, bob] = users;
const newcomer = users.find((u) => u.registered === false);
const AUTH = basic(alice.user_master_id, alice.password);

describe('HTTP frame', () => {
  let srv;
  const seen = [];
  before(async () => {
    srv = await startServer({
      setup(app) {
        // Routes of the test's own, beside the families'.
        app.route({
          path: 'test/echo.php',
          handler(ctx) {
            seen.push(ctx.user.user_master_id);
            return { error_message: '', user: ctx.user.user_master_id, params: { ...ctx.params }, version: ctx.version };
          },
        });
        app.route({ path: 'test/public.txt.php', auth: 'public', kind: 'text', handler: () => require('../lib/reply').text('a,b@c') });
        app.route({
          path: 'test/upload.php',
          formBody: false,
          handler: (ctx) => ({ error_message: '', params: { ...ctx.params }, size: ctx.body.length }),
        });
        app.route({ path: 'test/public.json.php', auth: 'public', handler: (ctx) => ({ got: ctx.params.x ?? null }) });
        app.route({
          path: 'test/check.php',
          refusal: 'check',
          handler: () => ({ check_flg: true, check_error_message: '' }),
        });
        app.route({
          path: 'test/throws.php',
          handler() {
            throw new Error('boom');
          },
        });
        app.route({ path: 'test/throws.bin.php', auth: 'public', kind: 'bytes', handler: async () => Promise.reject(new Error('x')) });
      },
    });
  });
  after(() => srv.close());
  const url = (p) => srv.base + p;

  describe('routing and body parsing', () => {
    it('routes on the path before "?" and reads query and body as one map', async () => {
      const res = await request(url('test/echo.php?a=a&resource_version=3'), { body: `&id=7${SUF}`, authorization: AUTH });
      assert.equal(res.status, 200);
      assert.match(res.headers['content-type'], /^application\/json/);
      assert.deepEqual(res.json.params, { a: 'a', resource_version: '3', id: '7', application_version: '1.01', os: 'android' });
      assert.deepEqual(res.json.version, { application_version: '1.01', os: 'android' });
    });

    it('takes the first of a repeated key and a bare trailing "?"', async () => {
      const body = `user_master_id=${alice.user_master_id}&password=${alice.password}&application_version=1.01&os=android${SUF}`;
      const res = await request(url('test/echo.php?'), { body, authorization: AUTH });
      assert.equal(res.json.error_message, '');
      assert.deepEqual(res.json.version, { application_version: '1.01', os: 'android' });
      assert.equal(res.json.params.user_master_id, String(alice.user_master_id));
    });

    it('answers a GET whose suffix is in the URL', async () => {
      const res = await request(url(`test/echo.php?a=a&resource_version=&application_version=1.01&os=android`), {
        method: 'GET',
        authorization: AUTH,
      });
      assert.deepEqual(res.json.params, { a: 'a', resource_version: '', application_version: '1.01', os: 'android' });
    });

    it('leaves the body of an upload route unparsed', async () => {
      const body = Buffer.from('--b\r\nContent-Disposition: form-data; name="file"\r\n\r\n%zz\xff\r\n--b--\r\n', 'latin1');
      const res = await request(url(`test/upload.php?user_master_id=${alice.user_master_id}`), { body, authorization: AUTH });
      assert.deepEqual(res.json, { error_message: '', params: { user_master_id: String(alice.user_master_id) }, size: body.length });
    });

    it('answers an unknown endpoint with error_message and an unknown path with 404', async () => {
      const res = await request(url('user/no_such_thing.php?a=a'), { body: SUF, authorization: AUTH });
      assert.equal(res.status, 200);
      assert.ok(res.json.error_message.length > 0);
      assert.equal((await request(url('nothing/here'), { method: 'GET' })).status, 404);
    });
  });

  describe('credential check', () => {
    const id = alice.user_master_id;
    const refused = [
      ['no Authorization header', undefined, ''],
      ['a wrong password', basic(id, `${alice.password}x`), ''],
      ['another user\'s password', basic(id, bob.password), ''],
      ['an unknown user', basic(999999, alice.password), ''],
      ['an id with a leading zero', basic(`0${id}`, alice.password), ''],
      ['no colon', `Basic ${Buffer.from(String(id)).toString('base64')}`, ''],
      ['another scheme', `Bearer ${Buffer.from(`${id}:${alice.password}`).toString('base64')}`, ''],
      ['broken base64', 'Basic !!!!', ''],
      ['a body naming another user', AUTH, `&user_master_id=${bob.user_master_id}`],
      ['a body with a non-numeric user id', AUTH, '&user_master_id=abc'],
      ['a body password that differs', AUTH, `&user_master_id=${id}&password=${bob.password}`],
    ];
    for (const [name, authorization, body] of refused) {
      it(`refuses ${name} with error_message, before the handler runs`, async () => {
        const before = seen.length;
        const res = await request(url('test/echo.php?a=a'), { body: body + SUF, authorization });
        assert.equal(res.status, 200);
        assert.deepEqual(Object.keys(res.json), ['error_message']);
        assert.ok(res.json.error_message.length > 0);
        assert.equal(seen.length, before);
      });
    }

    it('accepts the right credential, with or without the id and password in the body', async () => {
      for (const body of ['', `&user_master_id=${id}`, `user_master_id=${id}&password=${alice.password}`]) {
        const res = await request(url('test/echo.php'), { body: body + SUF, authorization: AUTH });
        assert.equal(res.json.error_message, '');
        assert.equal(res.json.user, id);
      }
    });

    it('refuses in the family form a route gives', async () => {
      const res = await request(url('test/check.php'), { body: SUF, authorization: basic(id, 'wrongwrong') });
      assert.equal(res.json.check_flg, false);
      assert.ok(res.json.check_error_message.length > 0);
      assert.equal(res.json.error_message, undefined);
    });

    it('finishes a registration only for the right credential', async () => {
      const path = url('user/finish_registration_data.php');
      const body = `user_master_id=${newcomer.user_master_id}&password=${newcomer.password}${SUF}`;
      const wrong = await request(path, { body, authorization: basic(newcomer.user_master_id, alice.password) });
      assert.ok(wrong.json.error_message.length > 0);
      assert.equal(srv.app.state.users.get(newcomer.user_master_id).registered, false);
      const right = await request(path, { body, authorization: basic(newcomer.user_master_id, newcomer.password) });
      assert.deepEqual(right.json, { error_message: '' });
      assert.equal(srv.app.state.users.get(newcomer.user_master_id).registered, true);
    });

    it('does not check the public reads, whatever credential they carry', async () => {
      for (const authorization of [undefined, basic(id, 'wrongwrong'), 'Basic !!!!']) {
        const text = await request(url('test/public.txt.php?user_master_id=2'), { body: SUF, authorization });
        assert.equal(text.status, 200);
        assert.equal(text.text, 'a,b@c');
        const json = await request(url('test/public.json.php?x=1'), { body: `&password=nothing${SUF}`, authorization });
        assert.deepEqual(json.json, { got: '1' });
        const page = await request(url('user/index.php?p=page__help'), { method: 'GET', authorization });
        assert.equal(page.status, 200);
        assert.match(page.headers['content-type'], /^text\/html/);
      }
    });

    it('never writes a password into the log', () => {
      const all = srv.logs.join('\n');
      for (const u of users) assert.ok(!all.includes(u.password), `password of user ${u.user_master_id} logged`);
    });
  });

  describe('bad requests', () => {
    const bodies = [
      ['a bad percent escape', 'a=%zz'],
      ['an escape that is not UTF-8', 'comment=%FF%FE'],
      ['raw bytes that are not UTF-8', Buffer.from([0x63, 0x3d, 0xc3, 0x28])],
      ['an empty key', '=1'],
      ['binary noise', Buffer.from([0, 1, 2, 0x25, 0xff, 0x26, 0x3d, 0x3d])],
      ['a body over the size limit', 'a='.padEnd(300 * 1024, 'x')],
    ];
    for (const [name, body] of bodies) {
      it(`answers ${name} with error_message and keeps serving`, async () => {
        const before = seen.length;
        const res = await request(url('test/echo.php'), { body, authorization: AUTH });
        assert.equal(res.status, 200);
        assert.ok(res.json.error_message.length > 0);
        assert.equal(seen.length, before);
        const next = await request(url('test/echo.php'), { body: SUF, authorization: AUTH });
        assert.equal(next.json.error_message, '');
      });
    }

    it('answers a malformed query too', async () => {
      const res = await request(url('test/echo.php?x=%E3'), { body: SUF, authorization: AUTH });
      assert.ok(res.json.error_message.length > 0);
    });

    it('gives a non-JSON public read a failed status instead of error_message', async () => {
      const res = await request(url('test/public.txt.php?url=%zz'), { body: SUF });
      assert.equal(res.status, 400);
      assert.equal(res.json, undefined);
    });

    it('answers a failing handler with error_message, or a failed status for bytes', async () => {
      const res = await request(url('test/throws.php'), { body: SUF, authorization: AUTH });
      assert.equal(res.status, 200);
      assert.ok(res.json.error_message.length > 0);
      assert.equal((await request(url('test/throws.bin.php'), { body: SUF })).status, 500);
      assert.ok(srv.logs.some((l) => l.includes('handler failed')));
    });

    it('survives a client that hangs up mid-body and raw garbage', async () => {
      await new Promise((resolve) => {
        const s = net.connect(srv.port, '127.0.0.1', () => {
          s.write('POST /test/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nuser_master_id=1');
          setTimeout(() => {
            s.destroy();
            resolve();
          }, 50);
        });
      });
      await new Promise((resolve) => {
        const s = net.connect(srv.port, '127.0.0.1', () => s.end('\x00\x01 NOT HTTP\r\n\r\n'));
        s.on('data', () => {});
        s.on('close', resolve);
        s.on('error', resolve);
      });
      const res = await request(url('test/echo.php'), { body: SUF, authorization: AUTH });
      assert.equal(res.json.error_message, '');
    });
  });
});
