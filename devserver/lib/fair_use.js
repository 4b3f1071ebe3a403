'use strict';
// Fair use of the sockets. Every socket has a token bucket per kind of event: a bucket
// holds up to `burst` tokens, refills at `perSecond`, and each event takes one; an event
// that finds its bucket empty is dropped before its handler runs, so a flooding client
// costs the server (and the players it would reach) next to nothing. The sender hears of a
// drop through the event's penalty where the game has one, at most once a second, and the
// log says how many were dropped.
//
// The limits are settings: the defaults below, overridden by the data folder's optional
// limits.json ({"rates": {"<kind>": {"perSecond", "burst"}}, "socketsPerUser": n}) or by
// createApp's `limits`. They sit well above what the game sends: at most one town command
// per 0.1 s, messages and area chat as fast as a player types, a list poll every few
// seconds per screen.

const { readOptionalJson } = require('./state');

const DEFAULT_LIMITS = {
  rates: {
    message: { perSecond: 5, burst: 30 },
    area_chat: { perSecond: 5, burst: 30 },
    town: { perSecond: 20, burst: 40 },
    other: { perSecond: 20, burst: 60 },
  },
  // Sockets (of both kinds, authenticated or not) one player may hold at once: the game
  // holds two, and briefly four while a channel changes or a socket reconnects.
  socketsPerUser: 8,
};

// The kind of each event, and the penalty event its sender gets for a drop. Events not
// listed are "other", dropped without a penalty.
const KIND = {
  talk: ['message', 'talk_penalty'],
  area_chat: ['area_chat', 'area_chat_penalty'],
  town_command: ['town', null],
  write_thread: ['other', 'write_thread_penalty'],
  edit_write_thread: ['other', 'write_thread_penalty'],
  reply_thread: ['other', 'write_reply_penalty'],
  edit_write_reply: ['other', 'write_reply_penalty'],
};

const TEXT = { tooFast: '送信の間隔が短すぎます。しばらく待ってから送信してください。' };

function checkRate(kind, r) {
  const ok = r && Number.isFinite(r.perSecond) && r.perSecond > 0 && Number.isInteger(r.burst) && r.burst >= 1;
  if (!ok) throw new Error(`limits: rates.${kind} needs perSecond > 0 and a whole burst of 1 or more`);
  return { perSecond: r.perSecond, burst: r.burst };
}

// The limits in force: the defaults, then limits.json of the data folder, then `given`.
function loadLimits(dataDir, given = {}) {
  const file = readOptionalJson(dataDir, 'limits.json', {});
  const rates = { ...DEFAULT_LIMITS.rates };
  for (const source of [file.rates ?? {}, given.rates ?? {}]) {
    for (const [kind, r] of Object.entries(source)) {
      if (!(kind in rates)) throw new Error(`limits: unknown kind ${kind}`);
      rates[kind] = checkRate(kind, { ...rates[kind], ...r });
    }
  }
  const socketsPerUser = given.socketsPerUser ?? file.socketsPerUser ?? DEFAULT_LIMITS.socketsPerUser;
  if (!Number.isInteger(socketsPerUser) || socketsPerUser < 1) throw new Error('limits: socketsPerUser must be a whole number of 1 or more');
  return { rates, socketsPerUser };
}

// The buckets of one socket. take(event) → true when the event may run; a dropped event
// is logged and answered as said above.
class SocketBuckets {
  constructor(limits, now) {
    this.limits = limits;
    this.now = now;
    this.buckets = new Map();
  }

  bucket(kind) {
    let b = this.buckets.get(kind);
    if (!b) {
      b = { tokens: this.limits.rates[kind].burst, at: this.now(), dropped: 0, toldAt: -Infinity };
      this.buckets.set(kind, b);
    }
    return b;
  }

  // {ok: true} or {ok: false, kind, penalty (an event name or null), tell (true at most once
  // a second), dropped (the drops since the last telling)}.
  take(event) {
    const [kind, penalty] = KIND[event] ?? ['other', null];
    const { perSecond, burst } = this.limits.rates[kind];
    const b = this.bucket(kind);
    const now = this.now();
    b.tokens = Math.min(burst, b.tokens + ((now - b.at) / 1000) * perSecond);
    b.at = now;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return { ok: true };
    }
    b.dropped += 1;
    if (now - b.toldAt < 1000) return { ok: false, kind, penalty, tell: false };
    b.toldAt = now;
    const dropped = b.dropped;
    b.dropped = 0;
    return { ok: false, kind, penalty, tell: true, dropped };
  }
}

module.exports = { DEFAULT_LIMITS, KIND, TEXT, loadLimits, SocketBuckets };
