'use strict';
// The talk rooms: rooms with their members and messages. A message's talk_id is global and
// increasing (sent as decimal text), its talk_no the room's own sequence from 1. A one-to-one
// room ("is_pair" "Y") keeps its two members as pair_low/pair_high, so that it is found again.
// Seeded from data/rooms.json the first time the store meets the family:
//   {"rooms": [{"talk_group_id": n, "name": text, "is_pair": true|false, "leader": user id,
//               "members": [user ids], "messages": [{"user": id, "comment": text,
//               "talk_type"?: text, "insert_date": "YYYY-MM-DD hh:mm:ss"}]}]}
// Seeded messages get their talk_ids in file order. Every value is a bound parameter.

const DATE = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;
// The letters a link may hold: ASCII URL characters without "," (the link list's separator).
const LINK = /https?:\/\/[A-Za-z0-9\-._~:/?#[\]@!$&'()*+;=%]+/g;

const SCHEMA = `
CREATE TABLE IF NOT EXISTS talk_groups (
  talk_group_id INTEGER PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  is_pair INTEGER NOT NULL DEFAULT 0,
  pair_low INTEGER,
  pair_high INTEGER,
  leader_user_master_id INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS talk_groups_pair ON talk_groups (pair_low, pair_high) WHERE is_pair = 1;
CREATE TABLE IF NOT EXISTS talk_members (
  talk_group_id INTEGER NOT NULL REFERENCES talk_groups (talk_group_id),
  user_master_id INTEGER NOT NULL,
  joined_seq INTEGER NOT NULL,
  PRIMARY KEY (talk_group_id, user_master_id)
);
CREATE INDEX IF NOT EXISTS talk_members_user ON talk_members (user_master_id);
CREATE TABLE IF NOT EXISTS talk_messages (
  talk_id INTEGER PRIMARY KEY AUTOINCREMENT,
  talk_group_id INTEGER NOT NULL REFERENCES talk_groups (talk_group_id),
  talk_no INTEGER NOT NULL,
  user_master_id INTEGER NOT NULL,
  talk_type TEXT NOT NULL,
  comment TEXT NOT NULL,
  insert_date TEXT NOT NULL,
  url_list TEXT NOT NULL DEFAULT '',
  url_index_list TEXT NOT NULL DEFAULT '',
  UNIQUE (talk_group_id, talk_no)
);`;

const pad = (n, w = 2) => String(n).padStart(w, '0');

// "YYYY-MM-DD hh:mm:ss" of the server's local time.
function dateText(d = new Date()) {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

// The http(s) links of a comment: url_list joins them with ","; url_index_list gives each
// one's first-last letter range (code points, 0-based, inclusive).
function detectLinks(comment) {
  const urls = [];
  const ranges = [];
  for (const m of comment.matchAll(LINK)) {
    const first = Array.from(comment.slice(0, m.index)).length;
    urls.push(m[0]);
    ranges.push(`${first}-${first + m[0].length - 1}`);
  }
  return { url_list: urls.join(','), url_index_list: ranges.join(',') };
}

const { isId } = require('./ids');
// A message whose sender the reader (the statement's next parameter) has not blocked
// (lib/ng_users.js), so a page stays full however many messages it leaves out.
const UNBLOCKED = 'user_master_id NOT IN (SELECT ng_user_id FROM ng_users WHERE user_master_id = ?)';

function seedRooms(db, dataDir, users) {
  const { readOptionalJson } = require('./state');
  const seed = readOptionalJson(dataDir, 'rooms.json', {});
  const rooms = seed.rooms ?? [];
  if (!Array.isArray(rooms)) throw new Error('rooms.json: rooms must be a list');
  const fail = (where, message) => {
    throw new Error(`rooms.json: ${where}: ${message}`);
  };
  const insertRoom = db.prepare(
    'INSERT INTO talk_groups (talk_group_id, name, is_pair, pair_low, pair_high, leader_user_master_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
  );
  const insertMember = db.prepare('INSERT INTO talk_members (talk_group_id, user_master_id, joined_seq) VALUES (?, ?, ?)');
  const insertMessage = db.prepare(
    'INSERT INTO talk_messages (talk_group_id, talk_no, user_master_id, talk_type, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
  );
  let seq = 0;
  rooms.forEach((r, i) => {
    const where = `room ${i}`;
    if (!r || !isId(r.talk_group_id)) fail(where, 'talk_group_id must be a positive integer');
    const members = r.members;
    if (!Array.isArray(members) || members.length < 1 || !members.every((m) => isId(m) && users.has(m))) fail(where, 'members must be seeded users');
    if (new Set(members).size !== members.length) fail(where, 'a member is listed twice');
    const pair = r.is_pair === true;
    if (pair && members.length !== 2) fail(where, 'a pair room has two members');
    if (!members.includes(r.leader)) fail(where, 'the leader must be a member');
    if (typeof (r.name ?? '') !== 'string') fail(where, 'name must be text');
    const [low, high] = pair ? [...members].sort((a, b) => a - b) : [null, null];
    const messages = r.messages ?? [];
    if (!Array.isArray(messages)) fail(where, 'messages must be a list');
    const firstDate = messages[0]?.insert_date ?? dateText();
    insertRoom.run(r.talk_group_id, r.name ?? '', pair ? 1 : 0, low, high, r.leader, firstDate);
    for (const m of members) insertMember.run(r.talk_group_id, m, ++seq);
    messages.forEach((m, j) => {
      const at = `${where} message ${j}`;
      if (!m || !members.includes(m.user)) fail(at, 'user must be a member');
      if (typeof m.comment !== 'string' || m.comment === '') fail(at, 'comment must be text');
      if (typeof m.insert_date !== 'string' || !DATE.test(m.insert_date)) fail(at, 'insert_date must be "YYYY-MM-DD hh:mm:ss"');
      const type = m.talk_type ?? 'text';
      if (typeof type !== 'string') fail(at, 'talk_type must be text');
      const links = type === 'text' ? detectLinks(m.comment) : { url_list: '', url_index_list: '' };
      insertMessage.run(r.talk_group_id, j + 1, m.user, type, m.comment, m.insert_date, links.url_list, links.url_index_list);
    });
  });
}

// The rooms of the store. Ids are checked integers; a caller checks membership before it
// reads or writes a room for a player (isMember).
function roomsTable(store, users) {
  const db = store.family('rooms', { schema: SCHEMA, seed: (d) => seedRooms(d, store.dataDir, users) });
  const q = {
    room: db.prepare('SELECT * FROM talk_groups WHERE talk_group_id = ?'),
    isMember: db.prepare('SELECT 1 FROM talk_members WHERE talk_group_id = ? AND user_master_id = ?'),
    members: db.prepare('SELECT user_master_id AS id FROM talk_members WHERE talk_group_id = ? ORDER BY joined_seq'),
    roomsOf: db.prepare('SELECT talk_group_id AS id FROM talk_members WHERE user_master_id = ? ORDER BY talk_group_id'),
    newest: db.prepare('SELECT * FROM talk_messages WHERE talk_group_id = ? ORDER BY talk_id DESC LIMIT 1'),
    pageNewest: db.prepare(`SELECT * FROM talk_messages WHERE talk_group_id = ? AND ${UNBLOCKED} ORDER BY talk_id DESC LIMIT ?`),
    pageOlder: db.prepare(`SELECT * FROM talk_messages WHERE talk_group_id = ? AND talk_id < ? AND ${UNBLOCKED} ORDER BY talk_id DESC LIMIT ?`),
    message: db.prepare('SELECT * FROM talk_messages WHERE talk_id = ?'),
    media: db.prepare(
      "SELECT talk_id, talk_type, comment FROM talk_messages WHERE talk_group_id = ? AND talk_type IN ('picture', 'movie') ORDER BY talk_id",
    ),
    nextNo: db.prepare('SELECT COALESCE(MAX(talk_no), 0) + 1 AS no FROM talk_messages WHERE talk_group_id = ?'),
    insertMessage: db.prepare(
      'INSERT INTO talk_messages (talk_group_id, talk_no, user_master_id, talk_type, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
    ),
    pair: db.prepare('SELECT talk_group_id AS id FROM talk_groups WHERE is_pair = 1 AND pair_low = ? AND pair_high = ?'),
    insertRoom: db.prepare(
      'INSERT INTO talk_groups (name, is_pair, pair_low, pair_high, leader_user_master_id, created_at) VALUES (?, ?, ?, ?, ?, ?)',
    ),
    nextSeq: db.prepare('SELECT COALESCE(MAX(joined_seq), 0) + 1 AS seq FROM talk_members'),
    join: db.prepare('INSERT OR IGNORE INTO talk_members (talk_group_id, user_master_id, joined_seq) VALUES (?, ?, ?)'),
    leave: db.prepare('DELETE FROM talk_members WHERE talk_group_id = ? AND user_master_id = ?'),
    rename: db.prepare('UPDATE talk_groups SET name = ? WHERE talk_group_id = ? AND is_pair = 0'),
  };
  const nameOf = (id) => users.get(id)?.user_name ?? '';

  // M: one message as the sockets send it.
  function messageRecord(row) {
    return {
      talk_group_id: row.talk_group_id,
      talk_id: String(row.talk_id),
      talk_no: row.talk_no,
      user_master_id: row.user_master_id,
      user_name: nameOf(row.user_master_id),
      talk_type: row.talk_type,
      comment: row.comment,
      insert_date: row.insert_date,
      last_talk_date: row.insert_date,
      url_list: row.url_list,
      url_index_list: row.url_index_list,
    };
  }

  const table = {
    exists(groupId) {
      return isId(groupId) && q.room.get(groupId) !== undefined;
    },
    isMember(groupId, userId) {
      return isId(groupId) && isId(userId) && q.isMember.get(groupId, userId) !== undefined;
    },
    members(groupId) {
      return isId(groupId) ? q.members.all(groupId).map((r) => r.id) : [];
    },
    roomIdsOf(userId) {
      return isId(userId) ? q.roomsOf.all(userId).map((r) => r.id) : [];
    },

    // R: the room as `viewerId` sees it (a pair room is named after the other member).
    room(groupId, viewerId) {
      const row = q.room.get(groupId);
      if (!row) return undefined;
      const members = table.members(groupId);
      const newest = q.newest.get(groupId);
      const pair = row.is_pair === 1;
      const other = pair ? [row.pair_low, row.pair_high].find((id) => id !== viewerId) ?? viewerId : 0;
      const pairName = pair ? nameOf(other) : '';
      return {
        talk_group_id: row.talk_group_id,
        name: pair ? pairName : row.name,
        is_pair: pair ? 'Y' : 'N',
        number: members.length,
        talk_no: newest ? newest.talk_no : 0,
        talk_type: newest ? newest.talk_type : '',
        comment: newest ? newest.comment : '',
        last_talk_date: newest ? newest.insert_date : row.created_at,
        leader_user_master_id: row.leader_user_master_id,
        sub_user_master_id: other,
        pair_user_name: pairName,
      };
    },
    roomsOf(userId) {
      return table.roomIdsOf(userId).map((id) => table.room(id, userId));
    },

    // The newest `size` messages (lastId null), or the `size` ones older than talk_id lastId,
    // oldest first, without those of the players `readerId` blocked.
    page(groupId, lastId, size, readerId = 0) {
      const rows = lastId === null ? q.pageNewest.all(groupId, readerId, size) : q.pageOlder.all(groupId, lastId, readerId, size);
      return rows.reverse().map(messageRecord);
    },

    // The stored message talk_id (its row), or undefined.
    message(talkId) {
      return isId(talkId) ? q.message.get(talkId) : undefined;
    },
    // The picture and movie messages of a room, oldest first: {talk_id, talk_type, comment}
    // (the comment of a media message is its upload_image_reference_id).
    media(groupId) {
      return isId(groupId) ? q.media.all(groupId) : [];
    },

    // Stores a message of `userId` and gives its M. Text messages get their links detected.
    post(groupId, userId, talkType, comment, now = new Date()) {
      return store.transaction(() => {
        const links = talkType === 'text' ? detectLinks(comment) : { url_list: '', url_index_list: '' };
        const { no } = q.nextNo.get(groupId);
        const { lastInsertRowid } = q.insertMessage.run(groupId, no, userId, talkType, comment, dateText(now), links.url_list, links.url_index_list);
        return messageRecord(q.message.get(Number(lastInsertRowid)));
      });
    },

    // True when a and b have a one-to-one room and both are still in it.
    hasPairRoom(a, b) {
      if (!isId(a) || !isId(b)) return false;
      const id = q.pair.get(Math.min(a, b), Math.max(a, b))?.id;
      return id !== undefined && table.isMember(id, a) && table.isMember(id, b);
    },

    // The one-to-one room of a and b, made when there is none; both are members afterwards.
    pairRoom(a, b, now = new Date()) {
      return store.transaction(() => {
        const [low, high] = a < b ? [a, b] : [b, a];
        let id = q.pair.get(low, high)?.id;
        if (id === undefined) id = Number(q.insertRoom.run('', 1, low, high, a, dateText(now)).lastInsertRowid);
        for (const m of [a, b]) if (!table.isMember(id, m)) q.join.run(id, m, q.nextSeq.get().seq);
        return id;
      });
    },

    // True for a room of several members (not a one-to-one room).
    isGroup(groupId) {
      return isId(groupId) && q.room.get(groupId)?.is_pair === 0;
    },

    // A new group of `leaderId` and the other memberIds (existing users, in this order,
    // the leader first); gives its id.
    makeGroup(leaderId, memberIds, name, now = new Date()) {
      return store.transaction(() => {
        const id = Number(q.insertRoom.run(name, 0, null, null, leaderId, dateText(now)).lastInsertRowid);
        for (const m of [leaderId, ...memberIds.filter((m) => m !== leaderId)]) q.join.run(id, m, q.nextSeq.get().seq);
        return id;
      });
    },

    // Adds the users of userIds who are not members yet, in this order; gives those added.
    join(groupId, userIds) {
      return store.transaction(() => userIds.filter((m) => q.join.run(groupId, m, q.nextSeq.get().seq).changes === 1));
    },

    // Renames a group; false for a one-to-one room or no room.
    rename(groupId, name) {
      return isId(groupId) && q.rename.run(name, groupId).changes === 1;
    },

    // Removes userId from the room; gives the number of members left, or null when
    // userId was not a member.
    leave(groupId, userId) {
      return store.transaction(() => {
        if (q.leave.run(groupId, userId).changes !== 1) return null;
        return table.members(groupId).length;
      });
    },
  };
  return table;
}

module.exports = { roomsTable, detectLinks, dateText };
