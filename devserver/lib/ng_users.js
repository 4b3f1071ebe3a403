'use strict';
// The block lists: one row per (blocker, blocked) pair with the time of the block as
// "YYYY-MM-DD hh:mm:ss" (server local time). Read by every family that hides blocked players
// (the town data, the recommendations, the boards) and written by the room socket's
// "register_ng" and "unregister_ng", listed and unblocked by the block list screen
// ("ng_user/"). Seeded from data/blocks.json the first time the store meets the family:
//   {"blocks": [{"user_master_id", "to_user_master_id", "last_update_date"}, ...]}
// Every value travels as a bound parameter; a name search is a plain substring (instr),
// never a LIKE pattern.

const { dateText } = require('./rooms');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS ng_users (
  user_master_id INTEGER NOT NULL,
  ng_user_id INTEGER NOT NULL,
  last_update_date TEXT NOT NULL,
  PRIMARY KEY (user_master_id, ng_user_id),
  CHECK (user_master_id <> ng_user_id)
);`;

const { isId } = require('./ids');
const DATE = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;

function seedBlocks(db, dataDir, users) {
  // Required here: lib/state.js makes this table while it loads.
  const { readOptionalJson } = require('./state');
  const seed = readOptionalJson(dataDir, 'blocks.json', {});
  const rows = seed.blocks ?? [];
  if (!Array.isArray(rows)) throw new Error('blocks.json: blocks must be a list');
  const insert = db.prepare('INSERT INTO ng_users (user_master_id, ng_user_id, last_update_date) VALUES (?, ?, ?)');
  rows.forEach((b, i) => {
    const ok = b && isId(b.user_master_id) && isId(b.to_user_master_id) && users.has(b.user_master_id) &&
      users.has(b.to_user_master_id) && b.user_master_id !== b.to_user_master_id &&
      typeof b.last_update_date === 'string' && DATE.test(b.last_update_date);
    if (!ok) throw new Error(`blocks.json: block ${i} needs two different seeded users and a "YYYY-MM-DD hh:mm:ss" date`);
    insert.run(b.user_master_id, b.to_user_master_id, b.last_update_date);
  });
}

// ngUsers.get(id) → the ids id has blocked, ascending; entries(id) → [{ng_user_id,
// last_update_date}] newest first; has(blocker, blocked); add(blocker, blocked) → true when
// new (a repeat keeps the first date); remove(blocker, blocked) → true when it was there;
// list(id, word) → the block list screen's entries [{ng_user_id (the entry's row id),
// to_user_master_id, ng_user_name, last_update_date}, all texts] of the blocked players whose
// name contains word ("" lists all), in the order they were made.
function ngUsersTable(store, users) {
  const db = store.family('ng_users', { schema: SCHEMA, seed: (d) => users && seedBlocks(d, store.dataDir, users) });
  const q = {
    ids: db.prepare('SELECT ng_user_id AS id FROM ng_users WHERE user_master_id = ? ORDER BY ng_user_id'),
    entries: db.prepare(
      'SELECT ng_user_id, last_update_date FROM ng_users WHERE user_master_id = ? ORDER BY last_update_date DESC, ng_user_id DESC',
    ),
    has: db.prepare('SELECT 1 FROM ng_users WHERE user_master_id = ? AND ng_user_id = ?'),
    add: db.prepare('INSERT OR IGNORE INTO ng_users (user_master_id, ng_user_id, last_update_date) VALUES (?, ?, ?)'),
    remove: db.prepare('DELETE FROM ng_users WHERE user_master_id = ? AND ng_user_id = ?'),
    list: db.prepare(`SELECT n.rowid AS entry_id, n.ng_user_id, n.last_update_date, COALESCE(u.user_name, '') AS user_name
      FROM ng_users n LEFT JOIN users u ON u.user_master_id = n.ng_user_id
      WHERE n.user_master_id = ? AND (? = '' OR instr(COALESCE(u.user_name, ''), ?) > 0) ORDER BY n.rowid`),
  };
  return {
    get(id) {
      return isId(id) ? q.ids.all(id).map((r) => r.id) : [];
    },
    entries(id) {
      return isId(id) ? q.entries.all(id) : [];
    },
    has(blocker, blocked) {
      return isId(blocker) && isId(blocked) && q.has.get(blocker, blocked) !== undefined;
    },
    add(blocker, blocked) {
      if (!isId(blocker) || !isId(blocked) || blocker === blocked) return false;
      return q.add.run(blocker, blocked, dateText()).changes === 1;
    },
    remove(blocker, blocked) {
      if (!isId(blocker) || !isId(blocked)) return false;
      return q.remove.run(blocker, blocked).changes === 1;
    },
    list(id, word) {
      if (!isId(id)) return [];
      const w = String(word ?? '');
      return q.list.all(id, w, w).map((r) => ({
        ng_user_id: String(r.entry_id),
        to_user_master_id: String(r.ng_user_id),
        ng_user_name: r.user_name,
        last_update_date: r.last_update_date,
      }));
    },
  };
}

module.exports = { ngUsersTable };
