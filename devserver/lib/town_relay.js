'use strict';
// The town relay: the server's side of the town commands ("town_command" {"command": TEXT}
// on the area socket). Every area socket is bound to its authenticated player and to the
// town and channel of its namespace ("/area/<town>/<channel>"); the relay keeps who is
// present in each channel and at which point, and passes the commands on:
//
//   enter:U,T,C,S   U, T and C must be the socket's player, town and channel. The first
//                   time, U is marked present at S (or where U last stood) and "enter:U,T,P"
//                   goes to every socket of the channel, the sender included; the sender is
//                   also told "enter:V,T,Pv" for every other player present. A repeat (the
//                   client repeats enter until its avatar exists) is echoed to the sender only.
//   avatar_data:V,P answered to the asker only, from the server's own record of V:
//                   "avatar_data:" + {user_master_id, user_name, sex, avatar_no_*, start_index:
//                   V's point (else P) as text}. A client's avatar_data text is never relayed.
//   move, motion,   relayed verbatim to the channel (sender included) only when args[0] is the
//   avatar, leave   socket's own player, and (but for leave) one who entered the channel;
//                   "move" needs a point of the town and stores it; "leave" marks the
//                   player absent.
//   live:           refreshes the player; from a player not marked present the socket alone
//                   gets "leave:U,T", so that the client drops its avatar and enters again.
//
// A player goes absent, with "leave:U,T" to the channel, on "close_socket", on a disconnect
// of the socket it entered with, and after `silenceMs` (30 s) without any command. Anything
// else (other names, missing or non-numeric arguments, points outside the town) is dropped
// with one log line. A channel holds at most the town's players per channel: an enter
// beyond is dropped until there is room. The relay also keeps, per player and town, the
// head-counts of the player's channel, for the meeting events (peakSince).

const DECIMAL = /^(0|[1-9][0-9]{0,9})$/;
const MAX_COMMAND = 512;
const HEADCOUNTS_KEPT = 200;
const LOOK_KEYS = ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body'];

function parseCommand(text) {
  const colon = text.indexOf(':');
  const name = colon < 0 ? text : text.slice(0, colon);
  const rest = colon < 0 ? '' : text.slice(colon + 1);
  const piece = rest.split(':')[0];
  return { name, args: piece === '' ? [] : piece.split(',') };
}

const toInt = (text) => (typeof text === 'string' && DECIMAL.test(text) && Number(text) <= 2147483647 ? Number(text) : null);

// A user's look as the town shows it: the stored look, part 1 where none is stored.
function lookOf(user) {
  const look = user.look ?? {};
  const part = (key) => {
    const v = look[key] ?? user[`avatar_no_${key}`];
    const n = typeof v === 'string' ? Number(v) : v;
    return Number.isSafeInteger(n) && n > 0 ? n : 1;
  };
  const sex = Number(user.sex);
  return { sex: sex === 1 || sex === 2 ? sex : 1, parts: Object.fromEntries(LOOK_KEYS.map((k) => [`avatar_no_${k}`, part(k)])) };
}

class TownRelay {
  constructor(app, { silenceMs = 30000, sweepMs = 1000, now = () => Date.now() } = {}) {
    this.app = app;
    this.silenceMs = silenceMs;
    this.now = now;
    // "town/channel" → Map userId → {point, lastSeen, session}
    this.channels = new Map();
    // "town/user" → the point where the user last stood in that town
    this.lastPoints = new Map();
    // "town/user" → [{at, count}]: the head-count of the user's channel each time it changed
    // while the user was in it (the newest HEADCOUNTS_KEPT), for the meeting events.
    this.headcounts = new Map();
    this.timer = setInterval(() => this.sweep(), sweepMs);
    this.timer.unref();
  }

  stop() {
    clearInterval(this.timer);
  }

  // Sweeps with a new interval (tests).
  setSweepInterval(ms) {
    clearInterval(this.timer);
    this.timer = setInterval(() => this.sweep(), ms);
    this.timer.unref();
  }

  // Notes the channel's head-count for everyone in it (after a player came or went).
  noteHeadcount(townId, channelNo) {
    const present = this.present(townId, channelNo);
    const at = this.now();
    for (const userId of present.keys()) {
      const key = `${townId}/${userId}`;
      const seen = this.headcounts.get(key) ?? [];
      seen.push({ at, count: present.size });
      if (seen.length > HEADCOUNTS_KEPT) seen.shift();
      this.headcounts.set(key, seen);
    }
  }

  // The most players seen together in the user's channel of the town since `sinceMs`
  // (this relay's clock), the user included: what a meeting in the town can have had.
  peakSince(townId, userId, sinceMs) {
    let best = 0;
    for (const [key, present] of this.channels) {
      if (key.startsWith(`${townId}/`) && present.has(userId)) best = Math.max(best, present.size);
    }
    for (const { at, count } of this.headcounts.get(`${townId}/${userId}`) ?? []) if (at >= sinceMs) best = Math.max(best, count);
    return best;
  }

  channel(townId, channelNo) {
    const key = `${townId}/${channelNo}`;
    let c = this.channels.get(key);
    if (!c) {
      c = new Map();
      this.channels.set(key, c);
    }
    return c;
  }

  // How many players are present in a channel, not counting `exceptUser`.
  presentCount(townId, channelNo, exceptUser) {
    const c = this.channels.get(`${townId}/${channelNo}`);
    if (!c) return 0;
    return [...c.keys()].filter((u) => u !== exceptUser).length;
  }

  present(townId, channelNo) {
    return this.channels.get(`${townId}/${channelNo}`) ?? new Map();
  }

  // Every authenticated area socket of the channel.
  sockets(townId, channelNo) {
    return this.app.sessions.authenticated('area').filter((s) => s.townId === townId && s.channelNo === channelNo);
  }

  toChannel(townId, channelNo, text) {
    for (const s of this.sockets(townId, channelNo)) s.socket.emit('town_command', { command: text });
  }

  drop(session, text, why) {
    this.app.log.warn(`${session.label}: town command dropped (${why}): ${JSON.stringify(text).slice(0, 200)}`);
  }

  onCommand(session, payload) {
    const text = payload && payload.command;
    if (typeof text !== 'string' || text.length > MAX_COMMAND) return this.drop(session, String(text), 'not a command text');
    const town = this.app.state.towns?.get(session.townId);
    if (!town) return this.drop(session, text, `town ${session.townId} does not exist`);
    const { name, args } = parseCommand(text);
    const entry = this.present(session.townId, session.channelNo).get(session.userId);
    if (entry && entry.session === session) entry.lastSeen = this.now();
    const own = toInt(args[0]) === session.userId;
    // Only a player who entered this channel moves, plays motions or changes look in it.
    const entered = entry !== undefined;
    switch (name) {
      case 'enter':
        return this.enter(session, town, text, args);
      case 'avatar_data':
        return this.avatarData(session, town, text, args);
      case 'live':
        return this.live(session, town);
      case 'move': {
        if (!own) return this.drop(session, text, 'not the socket\'s own player');
        if (!entered) return this.drop(session, text, 'the player has not entered');
        const point = toInt(args[2]);
        if (point === null || point >= town.points.length) return this.drop(session, text, 'not a point of the town');
        if (entry) entry.point = point;
        this.lastPoints.set(`${session.townId}/${session.userId}`, point);
        return this.toChannel(session.townId, session.channelNo, text);
      }
      case 'motion':
      case 'avatar':
        if (!own) return this.drop(session, text, 'not the socket\'s own player');
        if (!entered) return this.drop(session, text, 'the player has not entered');
        if (name === 'motion' && args.length < 3) return this.drop(session, text, 'missing arguments');
        return this.toChannel(session.townId, session.channelNo, text);
      case 'leave':
        if (!own) return this.drop(session, text, 'not the socket\'s own player');
        this.present(session.townId, session.channelNo).delete(session.userId);
        this.noteHeadcount(session.townId, session.channelNo);
        return this.toChannel(session.townId, session.channelNo, text);
      default:
        return this.drop(session, text, 'not a town command');
    }
  }

  enter(session, town, text, args) {
    const [user, townId, channelNo, start] = args.map(toInt);
    if (args.length < 4 || user !== session.userId || townId !== session.townId || channelNo !== session.channelNo) {
      return this.drop(session, text, 'not the socket\'s own player, town and channel');
    }
    const present = this.channel(session.townId, session.channelNo);
    const entry = present.get(user);
    const T = session.townId;
    if (entry && entry.session === session) {
      entry.lastSeen = this.now();
      session.socket.emit('town_command', { command: `enter:${user},${T},${entry.point}` });
      return undefined;
    }
    // A full channel takes nobody new; the client keeps asking, and gets in once there is room.
    if (!entry && present.size >= town.max_players_per_channel) return this.drop(session, text, 'the channel is full');
    const last = this.lastPoints.get(`${T}/${user}`);
    const point = entry ? entry.point : last ?? (start !== null && start < town.points.length ? start : town.start_index);
    present.set(user, { point, lastSeen: this.now(), session });
    if (!entry) this.noteHeadcount(T, session.channelNo);
    if (!entry) this.toChannel(T, session.channelNo, `enter:${user},${T},${point}`);
    else session.socket.emit('town_command', { command: `enter:${user},${T},${point}` });
    // The newcomer (or the same player on a new socket) learns who is already there.
    for (const [other, e] of present) {
      if (other !== user) session.socket.emit('town_command', { command: `enter:${other},${T},${e.point}` });
    }
    return undefined;
  }

  avatarData(session, town, text, args) {
    const target = toInt(args[0]);
    const asked = toInt(args[1]);
    const user = target === null ? undefined : this.app.state.users.get(target);
    if (!user) return this.drop(session, text, 'no such user');
    const entry = this.present(session.townId, session.channelNo).get(target);
    const point = entry ? entry.point : asked;
    if (point === null || point >= town.points.length) return this.drop(session, text, 'not a point of the town');
    // The wardrobe's record, once a family keeps one: the look as last saved.
    const saved = this.app.state.looks?.get(target);
    const { sex, parts } = lookOf(saved ? { ...user, sex: saved.sex, look: saved } : user);
    const look = { user_master_id: user.user_master_id, user_name: user.user_name, sex, ...parts, start_index: String(point) };
    session.socket.emit('town_command', { command: `avatar_data:${JSON.stringify(look)}` });
    return undefined;
  }

  live(session) {
    const entry = this.present(session.townId, session.channelNo).get(session.userId);
    if (entry && entry.session === session) return undefined;
    if (entry) {
      // Present through another socket: this one has not entered.
      entry.lastSeen = this.now();
      return undefined;
    }
    session.socket.emit('town_command', { command: `leave:${session.userId},${session.townId}` });
    return undefined;
  }

  // The player of this socket goes absent (close_socket, disconnect).
  onClosed(session) {
    if (session.kind !== 'area') return;
    const present = this.present(session.townId, session.channelNo);
    const entry = present.get(session.userId);
    if (!entry || entry.session !== session) return;
    this.goAbsent(session.townId, session.channelNo, session.userId, 'socket closed');
  }

  goAbsent(townId, channelNo, userId, why) {
    this.present(townId, channelNo).delete(userId);
    this.noteHeadcount(townId, channelNo);
    this.app.log.info(`town ${townId} channel ${channelNo}: user ${userId} left (${why})`);
    this.toChannel(townId, channelNo, `leave:${userId},${townId}`);
  }

  sweep() {
    const now = this.now();
    for (const [key, present] of this.channels) {
      const [townId, channelNo] = key.split('/').map(Number);
      for (const [userId, entry] of [...present]) {
        if (now - entry.lastSeen > this.silenceMs) this.goAbsent(townId, channelNo, userId, 'silent');
      }
    }
  }
}

module.exports = { TownRelay, parseCommand, lookOf };
