'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, seedUsers, until } = require('./support/harness');
const { SioClient, ConnectError } = require('./support/sio-client');
const { BadPayload } = require('../lib/sockets');

const users = seedUsers();
const [alice, bob] = users;
const authOf = (u) => ({ user_master_id: String(u.user_master_id), password: u.password });

describe('room and area sockets', () => {
  let srv;
  const closed = [];
  const clients = [];
  before(async () => {
    srv = await startServer({
      // The suite keeps its clients open to the end, many of one player.
      limits: { socketsPerUser: 1000 },
      setup(app) {
        // Events of the test's own: "echo" answers its payload, the others fail on purpose.
        for (const kind of ['room', 'area']) {
          app.socketEvent(kind, 'echo', (session, payload) =>
            session.socket.emit('echo', { payload, kind: session.kind, town: session.townId ?? null, channel: session.channelNo ?? null }),
          );
        }
        app.socketEvent('room', 'needs_text', (session, payload) => {
          if (typeof payload.text !== 'string') throw new BadPayload('text must be a string');
          session.socket.emit('needs_text', payload);
        });
        app.socketEvent('room', 'explodes', () => {
          throw new Error('handler bug');
        });
        app.socketClosedHooks.push((session, _app, reason) => closed.push({ userId: session.userId, kind: session.kind, reason }));
      },
    });
  });
  after(async () => {
    for (const c of clients) c.close();
    await srv.close();
  });

  async function connect(path, auth) {
    const c = await SioClient.connect(srv.base.replace(/\/$/, '') + path, auth);
    clients.push(c);
    return c;
  }
  // Connects, checks "connection_ok", sends user_auth and checks "user_auth_ok".
  async function authenticated(path, user = alice) {
    const c = await connect(path, authOf(user));
    assert.deepEqual(await c.next(), { event: 'connection_ok', payload: {}, args: [{}] });
    c.emit('user_auth', [user.user_master_id]);
    assert.equal((await c.next()).event, 'user_auth_ok');
    return c;
  }

  describe('connect', () => {
    for (const path of ['/room', '/area/1/1', '/area/2/3']) {
      it(`accepts a good credential on ${path} and emits connection_ok first`, async () => {
        const c = await connect(path, authOf(alice));
        const first = await c.next();
        assert.equal(first.event, 'connection_ok');
        assert.deepEqual(first.payload, {});
      });
    }

    it('accepts the id as a JSON number too', async () => {
      const c = await connect('/room', { user_master_id: alice.user_master_id, password: alice.password });
      assert.equal((await c.next()).event, 'connection_ok');
    });

    const refused = [
      ['no auth object', '/room', undefined],
      ['an empty auth object', '/room', {}],
      ['a wrong password', '/room', { ...authOf(alice), password: bob.password }],
      ['no password', '/area/1/1', { user_master_id: String(alice.user_master_id) }],
      ['an unknown user', '/room', { user_master_id: '999999', password: alice.password }],
      ['a non-numeric id', '/room', { user_master_id: 'alice', password: alice.password }],
      ['the main namespace', '/', authOf(alice)],
      ['an unknown namespace', '/lobby', authOf(alice)],
      ['an area namespace without a channel', '/area/1', authOf(alice)],
      ['an area namespace of town 0', '/area/0/1', authOf(alice)],
      ['an area namespace of channel 0', '/area/1/0', authOf(alice)],
      ['an area namespace with a leading zero', '/area/1/01', authOf(alice)],
    ];
    for (const [name, path, auth] of refused) {
      it(`refuses ${name} with a connect error`, async () => {
        await assert.rejects(connect(path, auth), ConnectError);
      });
    }

    it('binds an area socket to the town and channel of its namespace', async () => {
      const c = await authenticated('/area/2/3');
      c.emit('echo', { a: 1 });
      assert.deepEqual((await c.next()).payload, { payload: { a: 1 }, kind: 'area', town: 2, channel: 3 });
    });
  });

  describe('user_auth', () => {
    const accepted = [
      ['the id as a number', (u) => [u.user_master_id]],
      ['the id as decimal text', (u) => [String(u.user_master_id)]],
      ['the id with the right password', (u) => [u.user_master_id, u.password]],
    ];
    for (const [name, payload] of accepted) {
      it(`answers ${name} with user_auth_ok, after which events are handled`, async () => {
        const c = await connect('/room', authOf(bob));
        assert.equal((await c.next()).event, 'connection_ok');
        c.emit('echo', { early: true }); // dropped: not authenticated yet
        c.emit('user_auth', payload(bob));
        assert.deepEqual(await c.next(), { event: 'user_auth_ok', payload: {}, args: [{}] });
        c.emit('echo', { late: true });
        assert.deepEqual((await c.next()).payload.payload, { late: true });
      });
    }

    const wrong = [
      ['another user\'s id', () => [bob.user_master_id]],
      ['another user\'s id as text', () => [String(bob.user_master_id)]],
      ['the right id with a wrong password', () => [alice.user_master_id, bob.password]],
    ];
    for (const [name, payload] of wrong) {
      it(`sends no user_auth_ok for ${name} and ignores the socket from then on`, async () => {
        const c = await connect('/room', authOf(alice));
        assert.equal((await c.next()).event, 'connection_ok');
        const mark = srv.logs.length;
        c.emit('user_auth', payload());
        c.emit('user_auth', [alice.user_master_id]); // too late: the socket is refused
        c.emit('echo', {});
        await srv.waitForLog(/user_auth refused/);
        await srv.waitForLog(/"echo" ignored: refused socket/);
        await assert.rejects(c.next({ timeoutMs: 200 }), /no event in time/);
        assert.ok(srv.logs.slice(mark).some((l) => /bad "user_auth" payload ignored \(socket already refused\)/.test(l)));
      });
    }

    it('stops handling an authenticated socket that names another user', async () => {
      const c = await authenticated('/room');
      c.emit('user_auth', [bob.user_master_id]);
      c.emit('echo', { after: 'refusal' });
      c.emit('user_auth', [alice.user_master_id]);
      await srv.waitForLog(/"echo" ignored: refused socket/);
      await assert.rejects(c.next({ timeoutMs: 200 }), /no event in time/);
      assert.ok(!srv.app.sessions.authenticated('room', alice.user_master_id).some((s) => s.socket.id === c.sid));
    });

    it('makes the newest authenticated socket of a kind the one pushes go to', async () => {
      const newestRoom = () => srv.app.sessions.newest(bob.user_master_id, 'room');
      const first = await authenticated('/room', bob);
      const second = await authenticated('/room', bob);
      const area = await authenticated('/area/1/1', bob);
      assert.equal(newestRoom().socket.id, second.sid);
      assert.equal(srv.app.sessions.newest(bob.user_master_id, 'area').socket.id, area.sid);
      // A socket that is connected but not authenticated never receives pushes.
      const pending = await connect('/room', authOf(bob));
      assert.equal((await pending.next()).event, 'connection_ok');
      assert.equal(newestRoom().socket.id, second.sid);
      second.emit('close_socket', []);
      await second.whenDisconnected();
      await until(() => newestRoom().socket.id === first.sid, 'the first socket newest again');
      first.emit('close_socket', []);
      await first.whenDisconnected();
      await until(() => newestRoom() === null || newestRoom().socket.id !== first.sid, 'the first socket no longer newest');
      assert.equal(srv.app.sessions.newest(bob.user_master_id, 'area').socket.id, area.sid);
    });
  });

  describe('close_socket', () => {
    for (const path of ['/room', '/area/2/1']) {
      it(`ends the session on ${path} and tells the families`, async () => {
        const c = await authenticated(path);
        const before = srv.app.sessions.all.size;
        c.emit('close_socket', []);
        await c.whenDisconnected();
        await srv.waitForLog(new RegExp(`${path}.*disconnected \\(close_socket\\)`));
        assert.equal(srv.app.sessions.all.size, before - 1);
        assert.equal(closed.at(-1).userId, alice.user_master_id);
        assert.equal(closed.at(-1).kind, path === '/room' ? 'room' : 'area');
        // Nothing else rides on that connection, so the transport is closed as well.
        await until(() => c.closed, 'the transport closed');
      });
    }

    it('tells the families when a client just goes away', async () => {
      const c = await authenticated('/area/1/2', bob);
      const count = closed.length;
      c.close();
      await until(() => closed.length === count + 1, 'the families told');
      assert.deepEqual(closed.at(-1), { userId: bob.user_master_id, kind: 'area', reason: 'transport close' });
    });

    it('ignores a close_socket whose payload is not []', async () => {
      const c = await authenticated('/room');
      c.emit('close_socket', {});
      c.emit('close_socket', ['x']);
      c.emit('echo', 'still here');
      // "echo" with a string is itself a bad payload; the object below is the one answered.
      c.emit('echo', { still: 'here' });
      assert.deepEqual((await c.next()).payload.payload, { still: 'here' });
      assert.ok(!c.disconnected && !c.closed);
    });
  });

  describe('bad payloads are ignored and logged', () => {
    const badAuth = [
      ['a bare number', 1],
      ['a text', '1'],
      ['an object', { user_master_id: 1 }],
      ['an empty array', []],
      ['null in the array', [null]],
      ['a fraction', [1.5]],
      ['a leading zero', ['01']],
      ['a non-text password', [1, 2]],
      ['three elements', [1, 'a', 'b']],
    ];
    for (const [name, payload] of badAuth) {
      it(`user_auth with ${name}`, async () => {
        const c = await connect('/room', authOf(alice));
        assert.equal((await c.next()).event, 'connection_ok');
        c.emit('user_auth', payload);
        c.emit('user_auth', [alice.user_master_id]);
        assert.equal((await c.next()).event, 'user_auth_ok');
        await srv.waitForLog(/bad "user_auth" payload ignored/);
      });
    }

    const badEvents = [
      ['no argument', (c) => c.emit('echo'), /bad "echo" payload ignored/],
      ['two arguments', (c) => c.emit('echo', {}, {}), /bad "echo" payload ignored/],
      ['null', (c) => c.emit('echo', null), /bad "echo" payload ignored/],
      ['a number', (c) => c.emit('echo', 5), /bad "echo" payload ignored/],
      ['a field of the wrong type', (c) => c.emit('needs_text', { text: 5 }), /bad "needs_text" payload ignored \(text must be a string\)/],
      ['an unknown event', (c) => c.emit('no_such_event', {}), /"no_such_event" ignored: no such event/],
      ['a handler that fails', (c) => c.emit('explodes', {}), /"explodes" failed: Error: handler bug/],
    ];
    for (const [name, send, logged] of badEvents) {
      it(`an event with ${name}`, async () => {
        const c = await authenticated('/room');
        send(c);
        c.emit('needs_text', { text: 'after' });
        assert.deepEqual(await c.next(), { event: 'needs_text', payload: { text: 'after' }, args: [{ text: 'after' }] });
        await srv.waitForLog(logged);
      });
    }

    it('never writes a password into the log', () => {
      const all = srv.logs.join('\n');
      for (const u of users) assert.ok(!all.includes(u.password), `password of user ${u.user_master_id} logged`);
    });
  });
});
