'use strict';
// The block lists: one row per (blocker, blocked) pair with the time of the block as
// "YYYY-MM-DD hh:mm:ss" (server local time). Read by every family that hides blocked players
// (the town data, the recommendations, the boards) and written by the room socket's
// "register_ng" and "unregister_ng". Every value travels as a bound parameter.

const { dateText } = require('./rooms');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS ng_users (
  user_master_id INTEGER NOT NULL,
  ng_user_id INTEGER NOT NULL,
  last_update_date TEXT NOT NULL,
  PRIMARY KEY (user_master_id, ng_user_id),
  CHECK (user_master_id <> ng_user_id)
);`;

const isId = (v) => Number.isSafeInteger(v) && v > 0;

// ngUsers.get(id) → the ids id has blocked, ascending; entries(id) → [{ng_user_id,
// last_update_date}] newest first; has(blocker, blocked); add(blocker, blocked) → true when
// new (a repeat keeps the first date); remove(blocker, blocked) → true when it was there.
function ngUsersTable(store) {
  const db = store.family('ng_users', { schema: SCHEMA });
  const q = {
    ids: db.prepare('SELECT ng_user_id AS id FROM ng_users WHERE user_master_id = ? ORDER BY ng_user_id'),
    entries: db.prepare(
      'SELECT ng_user_id, last_update_date FROM ng_users WHERE user_master_id = ? ORDER BY last_update_date DESC, ng_user_id DESC',
    ),
    has: db.prepare('SELECT 1 FROM ng_users WHERE user_master_id = ? AND ng_user_id = ?'),
    add: db.prepare('INSERT OR IGNORE INTO ng_users (user_master_id, ng_user_id, last_update_date) VALUES (?, ?, ?)'),
    remove: db.prepare('DELETE FROM ng_users WHERE user_master_id = ? AND ng_user_id = ?'),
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
  };
}

module.exports = { ngUsersTable };
