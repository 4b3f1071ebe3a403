'use strict';
// The server's state: the store in the data folder (lib/store.js) with the users' table,
// seeded from users.json the first time the folder is used; the families add their own
// tables and keep what never changes (menus, page texts) beside it in `state`.
//
// The users' table keeps a salted hash of each password (lib/credential.js), never the
// password: users.json holds clear passwords for the tests to log in with, and they are
// hashed as they are seeded. A folder made before the table held hashes is brought over
// on start. `state.serverKey` is a random key made once per data folder ("server.key")
// for the values the server must derive again later without storing them.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { PASSWORD_FORM: PASSWORD, parseUserId, hashPassword, isPasswordHash } = require('./credential');
const { openStore } = require('./store');
const { followsTable } = require('./follows');
const { roomsTable } = require('./rooms');
const { ngUsersTable } = require('./ng_users');


function readJson(dataDir, name) {
  const file = path.join(dataDir, name);
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    throw new Error(`cannot read ${file}: ${e.message}`);
  }
}

// Like readJson, but a file that is not there gives `fallback` (the seed files of the
// families are optional; a broken one still stops the start).
function readOptionalJson(dataDir, name, fallback) {
  if (!fs.existsSync(path.join(dataDir, name))) return fallback;
  const value = readJson(dataDir, name);
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error(`${name}: expected a JSON object`);
  return value;
}

// Checks one seeded user and gives the record the server keeps for it.
function userFromSeed(row, index) {
  const where = `users.json entry ${index}`;
  const id = parseUserId(row && row.user_master_id);
  if (id === null || typeof row.user_master_id !== 'number') throw new Error(`${where}: user_master_id must be a positive integer`);
  if (typeof row.password !== 'string' || !PASSWORD.test(row.password)) {
    throw new Error(`${where}: password must be 8 to 64 characters of [A-Za-z0-9]`);
  }
  if (typeof row.user_name !== 'string') throw new Error(`${where}: user_name must be a string`);
  const coins = row.coins ?? 0;
  if (!Number.isSafeInteger(coins) || coins < 0) throw new Error(`${where}: coins must be a whole number of 0 or more`);
  const sex = row.sex ?? 0;
  if (![0, 1, 2].includes(sex)) throw new Error(`${where}: sex must be 1 or 2`);
  if (typeof (row.comment ?? '') !== 'string') throw new Error(`${where}: comment must be a string`);
  return { user_master_id: id, password: row.password, user_name: row.user_name, comment: row.comment ?? '', coins, sex, registered: row.registered !== false };
}

// The hash of a seeded password. The tests start a fresh server on a fresh copy of the same
// seed again and again in one process, so each seeded user's hash is made once per process
// and reused (same salt) for every copy: a seeded password is no secret of any one store,
// and a full scrypt per user and start would slow every such start down.
const seedHashes = new Map();
function seedHash(id, password) {
  const key = `${id}\0${password}`;
  if (!seedHashes.has(key)) seedHashes.set(key, hashPassword(password));
  return seedHashes.get(key);
}

const USERS_SCHEMA = `
CREATE TABLE IF NOT EXISTS users (
  user_master_id INTEGER PRIMARY KEY,
  password_hash TEXT NOT NULL,
  user_name TEXT NOT NULL DEFAULT '',
  comment TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  sex INTEGER NOT NULL DEFAULT 0,
  registered INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);`;

// The columns a request may change; everything else about a user is fixed at creation.
// "password" takes the new clear password and stores its hash.
const USER_FIELDS = ['password', 'user_name', 'comment', 'coins', 'sex', 'registered'];
const COLUMN = { password: 'password_hash' };

function toRecord(row) {
  if (!row) return undefined;
  const { created_at: _, ...user } = row;
  return { ...user, registered: user.registered === 1 };
}

function toColumn(field, value) {
  if (field === 'password') {
    if (typeof value !== 'string' || !PASSWORD.test(value)) throw new Error('users: a password is 8 to 64 characters of [A-Za-z0-9]');
    return hashPassword(value);
  }
  return field === 'registered' ? (value ? 1 : 0) : value;
}

// A table written before passwords were hashed has a "password" column of clear text:
// rename it and hash every value that is not a hash yet, in one transaction, so a folder
// is never left half brought over.
function migrateClearPasswords(store) {
  store.transaction(() => {
    const columns = store.db.prepare("SELECT name FROM pragma_table_info('users')").all().map((c) => c.name);
    if (columns.includes('password') && !columns.includes('password_hash')) {
      store.db.exec('ALTER TABLE users RENAME COLUMN password TO password_hash');
    }
    const rows = store.db.prepare('SELECT user_master_id, password_hash FROM users').all();
    const put = store.db.prepare('UPDATE users SET password_hash = ? WHERE user_master_id = ?');
    for (const row of rows) {
      if (!isPasswordHash(row.password_hash)) put.run(hashPassword(String(row.password_hash)), row.user_master_id);
    }
  });
}

// The users: get(id) → a copy of the record (or undefined; it holds `password_hash`, never
// the password); create(fields) → the new record with the next free id (`fields.password`
// is the clear password, stored hashed); update(id, fields) writes the named fields; all() lists them.
function usersTable(store) {
  const db = store.family('users', {
    schema: USERS_SCHEMA,
    seed(handle) {
      const seed = readJson(store.dataDir, 'users.json');
      if (!seed || !Array.isArray(seed.users)) throw new Error('users.json: expected {"users": [...]}');
      const insert = handle.prepare(
        'INSERT INTO users (user_master_id, password_hash, user_name, comment, coins, sex, registered) VALUES (@user_master_id, @password_hash, @user_name, @comment, @coins, @sex, @registered)',
      );
      const seen = new Set();
      seed.users.forEach((row, i) => {
        const user = userFromSeed(row, i);
        if (seen.has(user.user_master_id)) throw new Error(`users.json: user ${user.user_master_id} is listed twice`);
        seen.add(user.user_master_id);
        const { password, ...rest } = user;
        insert.run({ ...rest, password_hash: seedHash(user.user_master_id, password), registered: user.registered ? 1 : 0 });
      });
    },
  });
  migrateClearPasswords(store);
  const byId = db.prepare('SELECT * FROM users WHERE user_master_id = ?');
  const everyone = db.prepare('SELECT * FROM users ORDER BY user_master_id');
  const insert = db.prepare(
    'INSERT INTO users (password_hash, user_name, comment, coins, sex, registered) VALUES (@password_hash, @user_name, @comment, @coins, @sex, @registered)',
  );
  const updates = new Map(USER_FIELDS.map((f) => [f, db.prepare(`UPDATE users SET ${COLUMN[f] ?? f} = ? WHERE user_master_id = ?`)]));

  return {
    get(id) {
      return Number.isSafeInteger(id) ? toRecord(byId.get(id)) : undefined;
    },
    has(id) {
      return this.get(id) !== undefined;
    },
    all() {
      return everyone.all().map(toRecord);
    },
    create(fields) {
      if (typeof fields.password !== 'string' || !PASSWORD.test(fields.password)) throw new Error('users: a new user needs a password of [A-Za-z0-9]');
      const { password, ...row } = { user_name: '', comment: '', coins: 0, sex: 0, registered: false, ...fields };
      const { lastInsertRowid } = insert.run({ ...row, password_hash: hashPassword(password), registered: row.registered ? 1 : 0 });
      return this.get(Number(lastInsertRowid));
    },
    update(id, fields) {
      store.transaction(() => {
        for (const [field, value] of Object.entries(fields)) {
          const statement = updates.get(field);
          if (!statement) throw new Error(`users: ${field} cannot be changed`);
          statement.run(toColumn(field, value), id);
        }
      });
      return this.get(id);
    },
  };
}

const SERVER_KEY_FILE = 'server.key';

// The data folder's server key (32 random bytes, hex), made on the first start and only
// readable by the server's own account.
function serverKey(dataDir) {
  const file = path.join(dataDir, SERVER_KEY_FILE);
  if (!fs.existsSync(file)) {
    try {
      fs.writeFileSync(file, `${crypto.randomBytes(32).toString('hex')}\n`, { flag: 'wx', mode: 0o600 });
    } catch (e) {
      if (e.code !== 'EEXIST') throw new Error(`cannot write ${file}: ${e.message}`);
    }
  }
  const text = fs.readFileSync(file, 'utf8').trim();
  if (!/^[0-9a-f]{64}$/.test(text)) throw new Error(`${file}: expected 64 hex digits`);
  return Buffer.from(text, 'hex');
}

// `fresh`: begin a new world even where the folder holds one (lib/store.js).
function loadState(dataDir, { fresh = false } = {}) {
  if (!fs.existsSync(dataDir)) throw new Error(`no data folder ${dataDir} (it needs at least users.json)`);
  const store = openStore(dataDir, { existing: fs.existsSync(path.join(dataDir, SERVER_KEY_FILE)), fresh });
  try {
    const users = usersTable(store);
    // The follow edges, the rooms and the block lists are read by several families (friends,
    // talk, threads, the town).
    return {
      dataDir,
      store,
      db: store.db,
      users,
      follows: followsTable(store, users),
      // Before the rooms: a room's history leaves out the senders its reader blocked.
      ngUsers: ngUsersTable(store, users),
      rooms: roomsTable(store, users),
      serverKey: serverKey(dataDir),
    };
  } catch (e) {
    store.close();
    throw e;
  }
}

module.exports = { loadState, readJson, readOptionalJson, SERVER_KEY_FILE };
