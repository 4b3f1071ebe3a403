'use strict';
// The room socket and the area sockets over socket.io. The URL's path names the namespace:
// "/room" for the room socket, "/area/<town_id>/<channel_no>" for the area socket of one town
// channel. The connect packet's auth object {"user_master_id", "password"} must name a known
// user; the socket is then bound to that user, sent "connection_ok", and authenticated by a
// "user_auth" naming the same user. Families add their events through the tables in sockets/.
// Every event first passes its socket's token bucket (lib/fair_use.js); one player holds at
// most the set number of sockets, and an area socket opens only for a channel of a town.

const { Server } = require('socket.io');
const { parseUserId, checkPassword, authenticate } = require('./credential');
const { describe, HIDDEN } = require('./log');
const { SocketBuckets, TEXT: FAIR_USE_TEXT } = require('./fair_use');

const ROOM_NAMESPACE = '/room';
const AREA_NAMESPACE = /^\/area\/([1-9][0-9]{0,8})\/([1-9][0-9]{0,8})$/;

// Thrown by an event handler whose payload does not have the shape the event needs: the
// event is ignored and logged, the socket stays.
class BadPayload extends Error {}

// A user_auth payload may hold the password after the id: only the id is ever shown.
function describeAuthPayload(payload) {
  if (Array.isArray(payload)) return describe(payload.map((v, i) => (i === 0 ? v : HIDDEN)));
  return describe(payload);
}

// The live sockets, each bound to (user, kind). Pushes go to the newest authenticated
// socket of a kind, because a user may briefly hold two (a channel change, a reconnect).
class Sessions {
  constructor() {
    this.all = new Set();
    this.seq = 0;
  }

  add(session) {
    this.all.add(session);
  }

  remove(session) {
    this.all.delete(session);
  }

  // Authenticated sessions, optionally of one kind and one user.
  authenticated(kind, userId) {
    return [...this.all].filter(
      (s) => s.authenticated && (!kind || s.kind === kind) && (userId === undefined || s.userId === userId),
    );
  }

  newest(userId, kind) {
    let best = null;
    for (const s of this.authenticated(kind, userId)) if (!best || s.authSeq > best.authSeq) best = s;
    return best;
  }
}

function onUserAuth(app, session, payload) {
  const ok =
    Array.isArray(payload) &&
    (payload.length === 1 || (payload.length === 2 && typeof payload[1] === 'string')) &&
    parseUserId(payload[0]) !== null;
  if (!ok) throw new BadPayload('expected [id] or [id, password]');
  if (session.refused) throw new BadPayload('socket already refused');
  const id = parseUserId(payload[0]);
  const passwordOk = payload.length === 1 || checkPassword(payload[1], session.user.password_hash);
  if (id !== session.userId || !passwordOk) {
    // Answer nothing and ignore the socket from now on: a disconnect would only make the
    // client reconnect and try again in a loop.
    session.refused = true;
    session.authenticated = false;
    app.log.warn(`${session.label}: user_auth refused (${id !== session.userId ? `id ${id}` : 'wrong password'})`);
    return;
  }
  if (!session.authenticated) {
    session.authenticated = true;
    session.authSeq = ++app.sessions.seq;
  }
  session.socket.emit('user_auth_ok', {});
}

function onCloseSocket(app, session, payload) {
  if (!Array.isArray(payload) || payload.length !== 0) throw new BadPayload('expected []');
  session.closing = true;
  // Close the transport too unless the client carries other namespaces over it.
  session.socket.disconnect(session.socket.client.sockets.size <= 1);
}

async function dispatch(app, session, event, args) {
  const payload = args[0];
  // Over its rate, an event is dropped before anything else is done with it.
  const rate = session.buckets.take(event);
  if (!rate.ok) {
    if (rate.tell) {
      app.log.warn(`${session.label}: "${event}" dropped: over the ${rate.kind} rate (${rate.dropped} dropped since the last note)`);
      if (rate.penalty && session.authenticated) session.socket.emit(rate.penalty, { value: FAIR_USE_TEXT.tooFast });
    }
    return undefined;
  }
  const shown = event === 'user_auth' ? describeAuthPayload(payload) : describe(payload);
  try {
    if (args.length !== 1 || payload === null || typeof payload !== 'object') {
      throw new BadPayload('an event carries one JSON object or array');
    }
    if (event === 'user_auth') return onUserAuth(app, session, payload);
    if (event === 'close_socket') return onCloseSocket(app, session, payload);
    if (!session.authenticated) {
      app.log.warn(`${session.label}: "${event}" ignored: ${session.refused ? 'refused socket' : 'not authenticated yet'}`);
      return undefined;
    }
    const handler = app.socketEvents[session.kind].get(event);
    if (!handler) {
      app.log.warn(`${session.label}: "${event}" ignored: no such event on the ${session.kind} socket`);
      return undefined;
    }
    return await handler(session, payload, app);
  } catch (e) {
    if (e instanceof BadPayload) app.log.warn(`${session.label}: bad "${event}" payload ignored (${e.message}): ${shown}`);
    else app.log.error(`${session.label}: "${event}" failed: ${e && e.stack ? e.stack : e}`);
    return undefined;
  }
}

function onConnection(app, kind, socket) {
  const user = socket.data.user;
  const session = {
    socket,
    kind,
    user,
    userId: user.user_master_id,
    authenticated: false,
    refused: false,
    closing: false,
    authSeq: 0,
    buckets: new SocketBuckets(app.limits, app.now),
    label: `${kind} socket ${socket.nsp.name} user=${user.user_master_id}`,
  };
  if (kind === 'area') {
    const m = AREA_NAMESPACE.exec(socket.nsp.name);
    session.townId = Number(m[1]);
    session.channelNo = Number(m[2]);
  }
  socket.data.session = session;
  app.sessions.add(session);
  app.log.info(`${session.label}: connected`);
  socket.onAny((event, ...args) => dispatch(app, session, event, args));
  socket.on('disconnect', (reason) => {
    app.sessions.remove(session);
    app.log.info(`${session.label}: disconnected (${session.closing ? 'close_socket' : reason})`);
    for (const hook of app.socketClosedHooks) {
      try {
        hook(session, app, reason);
      } catch (e) {
        app.log.error(`${session.label}: close hook failed: ${e && e.stack ? e.stack : e}`);
      }
    }
  });
  // The client ignores the protocol-level connect and waits for this event.
  socket.emit('connection_ok', {});
}

function checkConnectAuth(app, socket, next) {
  const auth = socket.handshake.auth || {};
  const id = parseUserId(auth.user_master_id);
  const user = authenticate(app.state.users, id, auth.password);
  if (!user) {
    app.log.warn(`${socket.nsp.name}: connect refused (${id === null ? 'no valid user_master_id' : `wrong credential for user ${id}`})`);
    return next(new Error('unauthorized'));
  }
  const held = [...app.sessions.all].filter((s) => s.userId === user.user_master_id).length;
  if (held >= app.limits.socketsPerUser) {
    app.log.warn(`${socket.nsp.name}: connect refused (user ${user.user_master_id} already holds ${held} sockets)`);
    return next(new Error('too many sockets'));
  }
  // The area socket of a town or channel that does not exist serves nothing.
  if (socket.nsp.name !== ROOM_NAMESPACE) {
    const m = AREA_NAMESPACE.exec(socket.nsp.name);
    const town = app.state.towns?.get(Number(m[1]));
    if (!town || Number(m[2]) > town.channels) {
      app.log.warn(`${socket.nsp.name}: connect refused (no such town channel)`);
      return next(new Error('unknown channel'));
    }
  }
  socket.data.user = user;
  return next();
}

function attachSockets(app, httpServer) {
  // A client has a minute, not socket.io's 20 s, to answer a ping: a development machine
  // that stalls (a build beside the server taking all its memory) would otherwise drop every
  // socket at once, since after a stall the timers run before the pongs are read.
  const io = new Server(httpServer, { serveClient: false, cleanupEmptyChildNamespaces: true, maxHttpBufferSize: 1e6, pingTimeout: 60000 });
  // Nothing is served on the main namespace.
  io.use((socket, next) => next(new Error('unknown namespace')));
  for (const [kind, nsp] of [['room', io.of(ROOM_NAMESPACE)], ['area', io.of(AREA_NAMESPACE)]]) {
    nsp.use((socket, next) => checkConnectAuth(app, socket, next));
    nsp.on('connection', (socket) => onConnection(app, kind, socket));
  }
  return io;
}

module.exports = { attachSockets, Sessions, BadPayload, ROOM_NAMESPACE, AREA_NAMESPACE };
