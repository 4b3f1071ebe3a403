'use strict';
// The notices the server keeps for each player about the bulletin boards, and the player's
// two switches for them, in the store. A notice goes to a post's author when another player
// replies to the post ("thread_comment") or likes it ("thread_like"), unless the author has
// switched that kind off; id1 is the post, id2 its board, text1 the board's name. They are
// listed oldest first. Seeded from data/notices.json on the first start:
//   {"notices": [{"notification_list_id": "<decimal id>", "to_user_master_id": id,
//    "from_user_master_id": id, "type", "comment", "date_text"?, "id1", "id2", "id3",
//    "text1", "text2", "text3", "age_seconds": how long before the start it came}]}
// A seeded notice keeps its "date_text"; the others are worded from their age when read.
// The switches are 0 (on) or 1 (off) per kind; a player without a row has both on.
// Values only ever travel as bound parameters.

const { readOptionalJson } = require('./state');

const FILE = 'notices.json';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS notices (
  notification_list_id INTEGER PRIMARY KEY,
  to_user_master_id INTEGER NOT NULL,
  from_user_master_id INTEGER NOT NULL,
  type TEXT NOT NULL,
  comment TEXT NOT NULL DEFAULT '',
  date_text TEXT,
  id1 INTEGER NOT NULL DEFAULT 0,
  id2 INTEGER NOT NULL DEFAULT 0,
  id3 INTEGER NOT NULL DEFAULT 0,
  text1 TEXT NOT NULL DEFAULT '',
  text2 TEXT NOT NULL DEFAULT '',
  text3 TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS notices_by_user ON notices (to_user_master_id, created, notification_list_id);
CREATE TABLE IF NOT EXISTS notification_flags (
  user_master_id INTEGER PRIMARY KEY,
  comment_flg INTEGER NOT NULL DEFAULT 0 CHECK (comment_flg IN (0, 1)),
  like_flg INTEGER NOT NULL DEFAULT 0 CHECK (like_flg IN (0, 1))
);`;

// The kinds a player can switch off, by notice type.
const KINDS = { thread_comment: 'comment', thread_like: 'like' };

const TEXT = {
  thread_comment: (name) => `${name}さんがあなたの投稿にコメントしました`,
  thread_like: (name) => `${name}さんがあなたの投稿にいいねしました`,
};

function fail(message) {
  throw new Error(`${FILE}: ${message}`);
}

const isText = (v) => typeof v === 'string';
const { isId } = require('./ids');
const DECIMAL = /^[1-9][0-9]{0,14}$/;

function seedRows(dataDir, now) {
  const seed = readOptionalJson(dataDir, FILE, {});
  const rows = seed.notices ?? [];
  if (!Array.isArray(rows)) fail('notices must be a list');
  const ids = new Set();
  return rows.map((n, i) => {
    const where = `notice ${i}`;
    if (!n || !isText(n.notification_list_id) || !DECIMAL.test(n.notification_list_id) || ids.has(n.notification_list_id)) {
      fail(`${where}: notification_list_id must be a string of a new decimal id`);
    }
    ids.add(n.notification_list_id);
    if (!isId(n.to_user_master_id) || !isId(n.from_user_master_id)) fail(`${where}: to/from_user_master_id must be user ids`);
    for (const key of ['type', 'comment', 'date_text', 'text1', 'text2', 'text3']) if (!isText(n[key] ?? '')) fail(`${where}: ${key} must be a string`);
    for (const key of ['id1', 'id2', 'id3']) if (!Number.isSafeInteger(n[key] ?? 0)) fail(`${where}: ${key} must be an integer`);
    const age = n.age_seconds ?? 0;
    if (!Number.isSafeInteger(age) || age < 0) fail(`${where}: age_seconds must be 0 or more`);
    return {
      notification_list_id: Number(n.notification_list_id),
      to_user_master_id: n.to_user_master_id,
      from_user_master_id: n.from_user_master_id,
      type: n.type ?? '',
      comment: n.comment ?? '',
      date_text: n.date_text ?? null,
      id1: n.id1 ?? 0,
      id2: n.id2 ?? 0,
      id3: n.id3 ?? 0,
      text1: n.text1 ?? '',
      text2: n.text2 ?? '',
      text3: n.text3 ?? '',
      created: now - age,
    };
  });
}

const nowSeconds = () => Math.floor(Date.now() / 1000);

// How long ago a notice came, as the list words it.
function ageText(seconds) {
  if (seconds < 60) return 'たった今';
  if (seconds < 3600) return `${Math.floor(seconds / 60)}分前`;
  if (seconds < 86400) return `${Math.floor(seconds / 3600)}時間前`;
  return `${Math.floor(seconds / 86400)}日前`;
}

const INSERT = `INSERT INTO notices (notification_list_id, to_user_master_id, from_user_master_id, type, comment, date_text,
  id1, id2, id3, text1, text2, text3, created)
  VALUES (@notification_list_id, @to_user_master_id, @from_user_master_id, @type, @comment, @date_text,
  @id1, @id2, @id3, @text1, @text2, @text3, @created)`;

// The notices and switches: forUser(id) → the notices of a player as the list sends them,
// oldest first; hasNewer(id, since) → a notice newer than since (epoch seconds; null = any);
// add(notice) → its id; flags(id) / setFlags(id, comment, like); postNotice(...) below.
function noticesTable(store, users, { now = nowSeconds } = {}) {
  const db = store.family('notices', {
    schema: SCHEMA,
    seed(handle) {
      const insert = handle.prepare(INSERT);
      for (const row of seedRows(store.dataDir, now())) insert.run(row);
    },
  });
  const insert = db.prepare(INSERT);
  const byUser = db.prepare('SELECT * FROM notices WHERE to_user_master_id = ? ORDER BY created, notification_list_id');
  const likedBefore = db.prepare("SELECT 1 FROM notices WHERE type = 'thread_like' AND from_user_master_id = ? AND id1 = ? LIMIT 1");
  const newer = db.prepare('SELECT 1 FROM notices WHERE to_user_master_id = ? AND created > ? LIMIT 1');
  const everything = db.prepare('SELECT * FROM notices ORDER BY created, notification_list_id');
  const flagsOf = db.prepare('SELECT comment_flg, like_flg FROM notification_flags WHERE user_master_id = ?');
  const putFlags = db.prepare(
    `INSERT INTO notification_flags (user_master_id, comment_flg, like_flg) VALUES (?, ?, ?)
     ON CONFLICT (user_master_id) DO UPDATE SET comment_flg = excluded.comment_flg, like_flg = excluded.like_flg`,
  );

  const table = {
    forUser(userId) {
      const at = now();
      return byUser.all(userId).map((n) => ({
        notification_list_id: String(n.notification_list_id),
        from_user_master_id: String(n.from_user_master_id),
        type: n.type,
        comment: n.comment,
        date_text: n.date_text ?? ageText(Math.max(0, at - n.created)),
        id1: n.id1,
        id2: n.id2,
        id3: n.id3,
        text1: n.text1,
        text2: n.text2,
        text3: n.text3,
      }));
    },
    hasNewer(userId, since) {
      return newer.get(userId, since === null ? Number.MIN_SAFE_INTEGER : since) !== undefined;
    },
    // Every stored notice, oldest first (for the tests).
    all: () => everything.all(),
    add(notice) {
      const row = {
        notification_list_id: null,
        comment: '',
        date_text: null,
        id1: 0,
        id2: 0,
        id3: 0,
        text1: '',
        text2: '',
        text3: '',
        created: now(),
        ...notice,
      };
      return Number(insert.run(row).lastInsertRowid);
    },
    // {comment, like}: 0 on, 1 off.
    flags(userId) {
      const row = flagsOf.get(userId);
      return { comment: row ? row.comment_flg : 0, like: row ? row.like_flg : 0 };
    },
    setFlags(userId, comment, like) {
      putFlags.run(userId, comment, like);
    },
    // The notice of kind ("thread_comment" | "thread_like") from player fromId about the
    // post (a thread_posts row) on the board named boardName, to the post's author: none for
    // the author's own act, a kind the author switched off, or a like of a post the same
    // player liked before (a like taken back and given again tells the author nothing new).
    // Its id, or null.
    postNotice(kind, post, fromId, boardName) {
      const to = post.user_master_id;
      if (!KINDS[kind] || to === fromId) return null;
      if (kind === 'thread_like' && likedBefore.get(fromId, post.write_thread_id)) return null;
      if (table.flags(to)[KINDS[kind]] === 1) return null;
      const name = users.get(fromId)?.user_name ?? '';
      return table.add({
        to_user_master_id: to,
        from_user_master_id: fromId,
        type: kind,
        comment: TEXT[kind](name),
        id1: post.write_thread_id,
        id2: post.category_sub_id,
        text1: boardName ?? '',
      });
    },
  };
  return table;
}

module.exports = { noticesTable, ageText };
