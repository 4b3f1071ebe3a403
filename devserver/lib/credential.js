'use strict';
// The player's credential: user id and server-issued password. HTTP requests carry it as
// "Authorization: Basic base64(<id>:<pw>)", sockets in the auth object of the connect
// packet. Passwords are compared in constant time and never logged.

const crypto = require('crypto');

// A user id as the game writes it: a JSON integer or its decimal text. Returns the number,
// or null for anything else (signs, leading zeros, fractions, huge values).
function parseUserId(value) {
  if (typeof value === 'number') return Number.isSafeInteger(value) && value > 0 ? value : null;
  if (typeof value !== 'string' || !/^[1-9][0-9]{0,14}$/.test(value)) return null;
  return Number(value);
}

// {id, password} from an Authorization header value, or null when it is missing or not a
// well-formed Basic credential.
function parseBasicAuth(header) {
  if (typeof header !== 'string') return null;
  const m = /^Basic +([A-Za-z0-9+/]+={0,2}) *$/i.exec(header);
  if (!m) return null;
  const text = Buffer.from(m[1], 'base64').toString('utf8');
  const colon = text.indexOf(':');
  if (colon < 0) return null;
  const id = parseUserId(text.slice(0, colon));
  if (id === null) return null;
  return { id, password: text.slice(colon + 1) };
}

function samePassword(a, b) {
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  const ha = crypto.createHash('sha256').update(a).digest();
  const hb = crypto.createHash('sha256').update(b).digest();
  return crypto.timingSafeEqual(ha, hb);
}

// The seeded or registered user whose id and password these are, or null.
function authenticate(users, id, password) {
  const user = id === null ? undefined : users.get(id);
  if (!user) {
    samePassword(String(password), 'x'); // same work whether or not the id exists
    return null;
  }
  return samePassword(password, user.password) ? user : null;
}

module.exports = { parseUserId, parseBasicAuth, samePassword, authenticate };
