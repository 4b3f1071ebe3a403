'use strict';
// The players' blocks: one row per (player, blocked player) with the entry's own id and the
// date it was made or last changed, in the fixed form "YYYY-MM-DD HH:MM:SS". Seeded from
// data/blocks.json the first time the store meets the family:
//   {"blocks": [{"user_master_id", "to_user_master_id", "last_update_date"}, ...]}
// Every value travels as a bound parameter; a name search is a plain substring (instr),
// never a LIKE pattern.

const { readOptionalJson } = require('./state');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS ng_users (
  ng_user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_master_id INTEGER NOT NULL,
  to_user_master_id INTEGER NOT NULL,
  last_update_date TEXT NOT NULL,
  UNIQUE (user_master_id, to_user_master_id),
  CHECK (user_master_id <> to_user_master_id)
);`;

const DATE = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;
const isId = (v) => Number.isSafeInteger(v) && v > 0;

function nowText() {
  const d = new Date();
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

// blocks.get(user) → the blocked ids, oldest entry first (the town data's list);
// list(user, word) → [{ng_user_id, to_user_master_id, ng_user_name, last_update_date}] of the
// blocked players whose name contains word ("" lists all); add(user, to) → true when new;
// remove(user, to) → true when the block was there.
function blocksTable(store, users) {
  const db = store.family('ng_users', {
    schema: SCHEMA,
    seed(handle) {
      const seed = readOptionalJson(store.dataDir, 'blocks.json', {});
      const rows = seed.blocks ?? [];
      if (!Array.isArray(rows)) throw new Error('blocks.json: blocks must be a list');
      const insert = handle.prepare('INSERT INTO ng_users (user_master_id, to_user_master_id, last_update_date) VALUES (?, ?, ?)');
      rows.forEach((b, i) => {
        const ok = b && isId(b.user_master_id) && isId(b.to_user_master_id) && users.has(b.user_master_id) &&
          users.has(b.to_user_master_id) && b.user_master_id !== b.to_user_master_id &&
          typeof b.last_update_date === 'string' && DATE.test(b.last_update_date);
        if (!ok) throw new Error(`blocks.json: block ${i} needs two different seeded users and a "YYYY-MM-DD HH:MM:SS" date`);
        insert.run(b.user_master_id, b.to_user_master_id, b.last_update_date);
      });
    },
  });
  const ids = db.prepare('SELECT to_user_master_id AS id FROM ng_users WHERE user_master_id = ? ORDER BY ng_user_id');
  const list = db.prepare(`SELECT n.ng_user_id, n.to_user_master_id, n.last_update_date, COALESCE(u.user_name, '') AS user_name
    FROM ng_users n LEFT JOIN users u ON u.user_master_id = n.to_user_master_id
    WHERE n.user_master_id = ? AND (? = '' OR instr(COALESCE(u.user_name, ''), ?) > 0) ORDER BY n.ng_user_id`);
  const insert = db.prepare('INSERT OR IGNORE INTO ng_users (user_master_id, to_user_master_id, last_update_date) VALUES (?, ?, ?)');
  const remove = db.prepare('DELETE FROM ng_users WHERE user_master_id = ? AND to_user_master_id = ?');
  return {
    get(user) {
      return isId(user) ? ids.all(user).map((r) => r.id) : [];
    },
    list(user, word) {
      if (!isId(user)) return [];
      const w = String(word ?? '');
      return list.all(user, w, w).map((r) => ({
        ng_user_id: String(r.ng_user_id),
        to_user_master_id: String(r.to_user_master_id),
        ng_user_name: r.user_name,
        last_update_date: r.last_update_date,
      }));
    },
    add(user, to) {
      if (!isId(user) || !isId(to) || user === to) return false;
      return insert.run(user, to, nowText()).changes === 1;
    },
    remove(user, to) {
      if (!isId(user) || !isId(to)) return false;
      return remove.run(user, to).changes === 1;
    },
  };
}

module.exports = { blocksTable };
