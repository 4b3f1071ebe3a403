'use strict';
// The follow edges between players: one row per directed edge (from follows to). Two players
// are friends when both edges are there. Seeded from data/follows.json the first time the
// store meets the family:
//   {"follows": [[from, to], ...]}   both user ids of seeded users
// Every value travels as a bound parameter.

const SCHEMA = `
CREATE TABLE IF NOT EXISTS follows (
  from_user_master_id INTEGER NOT NULL,
  to_user_master_id INTEGER NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  PRIMARY KEY (from_user_master_id, to_user_master_id),
  CHECK (from_user_master_id <> to_user_master_id)
);
CREATE INDEX IF NOT EXISTS follows_to ON follows (to_user_master_id);`;

const { isId } = require('./ids');

function seedFollows(db, dataDir, users) {
  // Required here: lib/state.js makes this table while it loads.
  const { readOptionalJson } = require('./state');
  const seed = readOptionalJson(dataDir, 'follows.json', {});
  const edges = seed.follows ?? [];
  if (!Array.isArray(edges)) throw new Error('follows.json: follows must be a list');
  const insert = db.prepare('INSERT OR IGNORE INTO follows (from_user_master_id, to_user_master_id) VALUES (?, ?)');
  insertSeededPairs(edges, users, insert, (i) => `follows.json: edge ${i} must be [from, to], two different seeded users`);
}

// Runs insert(a, b) for each [a, b] of a seed's list, every pair two different seeded
// users; the first pair that is not throws Error(message(index)).
function insertSeededPairs(pairs, users, insert, message) {
  pairs.forEach((pair, i) => {
    const ok = Array.isArray(pair) && pair.length === 2 && pair.every((id) => isId(id) && users.has(id)) && pair[0] !== pair[1];
    if (!ok) throw new Error(message(i));
    insert.run(pair[0], pair[1]);
  });
}

// follows.add(from, to) → true when the edge is new; remove(from, to) → true when it was
// there; has(from, to); following(id) / followers(id) → user ids in ascending order;
// isFriend(a, b) → both edges; relation(viewer, other) → "friend" | "follow" | "follower" | "".
function followsTable(store, users) {
  const db = store.family('follows', { schema: SCHEMA, seed: (d) => seedFollows(d, store.dataDir, users) });
  const insert = db.prepare('INSERT OR IGNORE INTO follows (from_user_master_id, to_user_master_id) VALUES (?, ?)');
  const remove = db.prepare('DELETE FROM follows WHERE from_user_master_id = ? AND to_user_master_id = ?');
  const has = db.prepare('SELECT 1 FROM follows WHERE from_user_master_id = ? AND to_user_master_id = ?');
  const following = db.prepare('SELECT to_user_master_id AS id FROM follows WHERE from_user_master_id = ? ORDER BY to_user_master_id');
  const followers = db.prepare('SELECT from_user_master_id AS id FROM follows WHERE to_user_master_id = ? ORDER BY from_user_master_id');
  const table = {
    add(from, to) {
      if (!isId(from) || !isId(to) || from === to) return false;
      return insert.run(from, to).changes === 1;
    },
    remove(from, to) {
      if (!isId(from) || !isId(to)) return false;
      return remove.run(from, to).changes === 1;
    },
    has(from, to) {
      return isId(from) && isId(to) && has.get(from, to) !== undefined;
    },
    following(id) {
      return isId(id) ? following.all(id).map((r) => r.id) : [];
    },
    followers(id) {
      return isId(id) ? followers.all(id).map((r) => r.id) : [];
    },
    isFriend(a, b) {
      return table.has(a, b) && table.has(b, a);
    },
    relation(viewer, other) {
      const out = table.has(viewer, other);
      const back = table.has(other, viewer);
      if (out && back) return 'friend';
      if (out) return 'follow';
      return back ? 'follower' : '';
    },
  };
  return table;
}

module.exports = { followsTable, insertSeededPairs };
