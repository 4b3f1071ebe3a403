'use strict';
// The player's credential: user id and server-issued password. HTTP requests carry it as
// "Authorization: Basic base64(<id>:<pw>)", sockets in the auth object of the connect
// packet. The store keeps only a salted scrypt hash of each password; passwords are
// compared in constant time and never logged.

const crypto = require('crypto');

// The cost of a stored hash. Every hash records its own parameters, so raising these later
// leaves the hashes already stored readable.
const SCRYPT = { N: 16384, r: 8, p: 1, keyLength: 32, saltLength: 16 };
// "scrypt$<N>$<r>$<p>$<salt, base64>$<key, base64>"
const HASH = /^scrypt\$([1-9][0-9]{0,7})\$([1-9][0-9]{0,2})\$([1-9][0-9]{0,2})\$([A-Za-z0-9+/]+=*)\$([A-Za-z0-9+/]+=*)$/;

const PASSWORD_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
// 22 characters of 62 carry 130 bits.
const PASSWORD_LENGTH = 22;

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

// Two clear passwords the request itself carries (never one from the store).
function samePassword(a, b) {
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  const ha = crypto.createHash('sha256').update(a).digest();
  const hb = crypto.createHash('sha256').update(b).digest();
  return crypto.timingSafeEqual(ha, hb);
}

// A random password of [A-Za-z0-9] (uniform per character).
function newPassword() {
  let out = '';
  for (let i = 0; i < PASSWORD_LENGTH; i++) out += PASSWORD_ALPHABET[crypto.randomInt(PASSWORD_ALPHABET.length)];
  return out;
}

// A password of the same form as newPassword, but derived from `key` and `info`: the same
// pair always gives the same password, and without the key it is as unguessable as a
// random one. Bytes of 248 and above are skipped so every character stays uniform.
function derivedPassword(key, info) {
  let out = '';
  for (let block = 0; out.length < PASSWORD_LENGTH; block++) {
    const bytes = crypto.createHmac('sha256', key).update(`${block}\0${info}`).digest();
    for (const b of bytes) {
      if (b < 248 && out.length < PASSWORD_LENGTH) out += PASSWORD_ALPHABET[b % PASSWORD_ALPHABET.length];
    }
  }
  return out;
}

function scrypt(password, salt, { N, r, p, keyLength }) {
  return crypto.scryptSync(password, salt, keyLength, { N, r, p, maxmem: 256 * N * r + 1024 * 1024 });
}

// The stored form of a password: a fresh salt and its scrypt key.
function hashPassword(password) {
  if (typeof password !== 'string') throw new Error('hashPassword: a password is a string');
  const salt = crypto.randomBytes(SCRYPT.saltLength);
  const key = scrypt(password, salt, SCRYPT);
  return `scrypt$${SCRYPT.N}$${SCRYPT.r}$${SCRYPT.p}$${salt.toString('base64')}$${key.toString('base64')}`;
}

function parseHash(text) {
  const m = typeof text === 'string' ? HASH.exec(text) : null;
  if (!m) return null;
  const [N, r, p] = [Number(m[1]), Number(m[2]), Number(m[3])];
  // N must be a power of two; a key shorter than 16 bytes is no hash of ours.
  if (N < 2 || (N & (N - 1)) !== 0) return null;
  const salt = Buffer.from(m[4], 'base64');
  const key = Buffer.from(m[5], 'base64');
  if (salt.length < 8 || key.length < 16 || key.length > 64) return null;
  return { N, r, p, salt, key };
}

function isPasswordHash(text) {
  return parseHash(text) !== null;
}

// Stands in for the stored hash of a user that does not exist, so a wrong id costs the
// same scrypt work as a wrong password.
let absentHash = null;
function absentUserHash() {
  absentHash ??= parseHash(hashPassword(crypto.randomBytes(16).toString('hex')));
  return absentHash;
}

// Every request carries the credential, and a full scrypt on each would block the server
// for tens of milliseconds a time. After one full check passes, an HMAC of the password
// under a key that lives only in this process is kept beside the stored hash it matched;
// a later request with the same password and the same stored hash is then settled by that
// HMAC. A wrong password always costs the full scrypt, so a refusal takes the same time
// whether or not the id exists. A changed password has a new stored hash, so its old
// entry never matches again.
const VERIFIED_LIMIT = 10000;
const verifiedKey = crypto.randomBytes(32);
const verified = new Map();

// scrypt keys its hash with the password as an HMAC key, and HMAC pads a short key with
// zero bytes, so "pw" and "pw\0\0" hash alike. Every password the server issues or takes
// is of this form, which has no such twins; any other text is wrong whatever it hashes to.
const PASSWORD_FORM = /^[A-Za-z0-9]{8,64}$/;

function checkPassword(password, stored) {
  const wellFormed = typeof password === 'string' && PASSWORD_FORM.test(password);
  const text = typeof password === 'string' ? password : '';
  const tag = crypto.createHmac('sha256', verifiedKey).update(text).digest();
  const known = typeof stored === 'string' ? verified.get(stored) : undefined;
  if (known && crypto.timingSafeEqual(known, tag) && wellFormed) return true;
  const parsed = parseHash(stored);
  const hash = parsed ?? absentUserHash();
  const key = scrypt(text, hash.salt, { ...hash, keyLength: hash.key.length });
  const ok = crypto.timingSafeEqual(key, hash.key) && parsed !== null && wellFormed;
  if (ok) {
    if (verified.size >= VERIFIED_LIMIT) verified.delete(verified.keys().next().value);
    verified.set(stored, tag);
  }
  return ok;
}

// The seeded or registered user whose id and password these are, or null.
function authenticate(users, id, password) {
  const user = id === null ? undefined : users.get(id);
  // A missing user is checked against a stand-in hash: same work whether or not the id exists.
  const ok = checkPassword(password, user ? user.password_hash : undefined);
  return ok && user ? user : null;
}

module.exports = { PASSWORD_FORM, parseUserId, parseBasicAuth, samePassword, newPassword, derivedPassword, hashPassword, isPasswordHash, checkPassword, authenticate, SCRYPT };
