'use strict';
// The area chat and the chat's stamps, on the area socket.
//
// "get_area_chat" {"channel_no", "last_id": 0 | "<area_talk_id>", "town_id"}: the newest 20
// messages of the socket's town channel, or the 20 before last_id, oldest first, to the
// asker. "area_chat" {"channel_no", "comment", "town_id", "talk_type"?}: stores the message
// and pushes it as "get_area_chat" [A] to every area socket of that channel, the sender's
// included; "comment_map" (the balloon over the sender) is the text of a text message in
// that push and "" everywhere else. A payload that names another town or channel than the
// socket's is dropped. A text must have 1 to 60 letters; a picture or movie must be one of
// the sender's uploads; a stamp must come from a package the sender owns and is stored as
// its picture path, never the client's text. A refused message is answered with
// "area_chat_penalty" {"value"}.
//
// "get_possession_stamp" []: the sender's packages [P], the catalogue's first package
// (free for everyone) among them. A stamp's "stamp_list_id" is its package id x 1000 + its
// number in the package; its picture is "download/stamp/<package id>/<number>.png".
// app.stamps.ownedImagePath(user, stamp id) is what "talk" and "area_chat" use to take a stamp.
//
// The media viewer's list type "area_talk" lists the pictures and movies of the channel of
// the tapped area message.

const { BadPayload } = require('../lib/sockets');
const { detectLinks, dateText } = require('../lib/rooms');
const { isId } = require('../lib/ids');

const PAGE = 20;
const MAX_COMMENT = 60;
const STAMP_BASE = 1000;
const DECIMAL = /^[1-9][0-9]{0,14}$/;
const TEXT = {
  empty: 'メッセージを入力してください。',
  tooLong: `メッセージは${MAX_COMMENT}文字以内で入力してください。`,
  refused: 'メッセージを送信できませんでした。',
  noMedia: 'メディアが見つかりませんでした。',
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS area_chats (
  area_talk_id INTEGER PRIMARY KEY AUTOINCREMENT,
  town_id INTEGER NOT NULL,
  channel_no INTEGER NOT NULL,
  user_master_id INTEGER NOT NULL,
  talk_type TEXT NOT NULL,
  comment TEXT NOT NULL,
  insert_date TEXT NOT NULL,
  url_list TEXT NOT NULL,
  url_index_list TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS area_chats_channel ON area_chats (town_id, channel_no, area_talk_id);`;

const stampImagePath = (packageId, n) => `download/stamp/${packageId}/${n}.png`;

function stampsOf(app) {
  const catalogue = () => app.state.stamps?.catalogue?.() ?? [];
  // The packages a player may use: the free one and the bought ones, in id order.
  function packagesOf(userId) {
    const all = catalogue();
    const free = all.length ? all[0] : null;
    const owned = new Set((app.state.stamps?.owned(userId) ?? []).map((p) => p.id));
    if (free) owned.add(free.id);
    return all.filter((p) => owned.has(p.id));
  }
  return {
    packagesOf,
    ownedImagePath(userId, stampId) {
      if (!Number.isSafeInteger(stampId) || stampId <= 0) return null;
      const packageId = Math.floor(stampId / STAMP_BASE);
      const n = stampId % STAMP_BASE;
      const p = packagesOf(userId).find((q) => q.id === packageId);
      if (!p || n < 1 || n > p.stamps) return null;
      return stampImagePath(p.id, n);
    },
    // The picker's list [P].
    possession(userId) {
      return packagesOf(userId).map((p) => ({
        stamp_package_list_id: p.id,
        name: p.name,
        image_path_thumbnail: `download/stamp/${p.id}/thumbnail.png`,
        image_path_thumbnail_gray: `download/stamp/${p.id}/thumbnail_gray.png`,
        stamp_list: Array.from({ length: p.stamps }, (_, i) => ({
          stamp_list_id: p.id * STAMP_BASE + i + 1,
          image_path: stampImagePath(p.id, i + 1),
        })),
      }));
    },
  };
}

// The town and channel a payload names, when they are the socket's own; else null.
function sameChannel(session, payload) {
  if (Array.isArray(payload)) return false;
  return payload.town_id === session.townId && payload.channel_no === session.channelNo;
}

// An id sent as a number or decimal text.
function stampIdOf(v) {
  if (isId(v)) return v;
  if (typeof v === 'string' && DECIMAL.test(v)) return Number(v);
  return null;
}

module.exports = {
  init(app) {
    const db = app.state.store.family('area_chats', { schema: SCHEMA });
    const q = {
      insert: db.prepare(
        `INSERT INTO area_chats (town_id, channel_no, user_master_id, talk_type, comment, insert_date, url_list, url_index_list)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      ),
      newest: db.prepare(
        'SELECT * FROM area_chats WHERE town_id = ? AND channel_no = ? ORDER BY area_talk_id DESC LIMIT ?',
      ),
      older: db.prepare(
        'SELECT * FROM area_chats WHERE town_id = ? AND channel_no = ? AND area_talk_id < ? ORDER BY area_talk_id DESC LIMIT ?',
      ),
      byId: db.prepare('SELECT * FROM area_chats WHERE area_talk_id = ?'),
      media: db.prepare(
        `SELECT area_talk_id, talk_type, comment FROM area_chats
         WHERE town_id = ? AND channel_no = ? AND talk_type IN ('picture', 'movie') ORDER BY area_talk_id`,
      ),
    };
    const record = (row, commentMap = '') => ({
      area_talk_id: String(row.area_talk_id),
      user_master_id: row.user_master_id,
      user_name: app.state.users.get(row.user_master_id)?.user_name ?? '',
      talk_type: row.talk_type,
      comment: row.comment,
      insert_date: row.insert_date,
      url_list: row.url_list,
      url_index_list: row.url_index_list,
      comment_map: commentMap,
    });
    app.areaChat = {
      page(townId, channelNo, lastId) {
        const rows = lastId === null ? q.newest.all(townId, channelNo, PAGE) : q.older.all(townId, channelNo, lastId, PAGE);
        return rows.reverse().map((r) => record(r));
      },
      add(townId, channelNo, userId, type, comment) {
        const links = type === 'text' ? detectLinks(comment) : { url_list: '', url_index_list: '' };
        const id = q.insert.run(townId, channelNo, userId, type, comment, dateText(), links.url_list, links.url_index_list).lastInsertRowid;
        return record(q.byId.get(Number(id)), type === 'text' ? comment : '');
      },
    };
    app.stamps = stampsOf(app);
    // The media viewer around an area message: the pictures and movies of its channel, which
    // is public to every player.
    (app.mediaLists ??= new Map()).set('area_talk', (areaTalkId) => {
      const row = q.byId.get(areaTalkId);
      if (!row || !['picture', 'movie'].includes(row.talk_type)) return { error: TEXT.noMedia };
      return {
        media: q.media.all(row.town_id, row.channel_no).map((m) => ({ key: m.area_talk_id, id: m.comment, type: m.talk_type })),
      };
    });
  },

  area: {
    get_area_chat(session, payload, app) {
      if (Array.isArray(payload)) throw new BadPayload('expected {"channel_no", "last_id", "town_id"}');
      if (!sameChannel(session, payload)) {
        app.log.warn(`${session.label}: "get_area_chat" for another channel dropped`);
        return;
      }
      let lastId = null;
      if (payload.last_id !== 0) {
        if (typeof payload.last_id !== 'string' || !DECIMAL.test(payload.last_id)) {
          throw new BadPayload('last_id must be 0 or an area_talk_id');
        }
        lastId = Number(payload.last_id);
      }
      session.socket.emit('get_area_chat', app.areaChat.page(session.townId, session.channelNo, lastId));
    },

    area_chat(session, payload, app) {
      if (Array.isArray(payload)) throw new BadPayload('expected {"channel_no", "comment", "town_id"}');
      if (!sameChannel(session, payload)) {
        app.log.warn(`${session.label}: "area_chat" for another channel dropped`);
        return;
      }
      const refuse = (value, why) => {
        app.log.info(`${session.label}: "area_chat" refused: ${why}`);
        session.socket.emit('area_chat_penalty', { value });
      };
      const comment = payload.comment;
      if (typeof comment !== 'string') throw new BadPayload('comment must be text');
      const type = payload.talk_type ?? 'text';
      let stored;
      if (type === 'text') {
        const length = Array.from(comment).length;
        if (length === 0 || comment.trim() === '') return refuse(TEXT.empty, 'empty text');
        if (length > MAX_COMMENT) return refuse(TEXT.tooLong, `${length} letters`);
        stored = comment;
      } else if (type === 'picture' || type === 'movie') {
        const upload = app.uploads?.get(comment);
        if (!upload || upload.type !== type || upload.owner !== session.userId) return refuse(TEXT.refused, `no such ${type} of the sender`);
        stored = String(upload.id);
      } else if (type === 'stamp') {
        stored = app.stamps.ownedImagePath(session.userId, stampIdOf(comment));
        if (!stored) return refuse(TEXT.refused, 'a stamp the sender does not own');
      } else {
        return refuse(TEXT.refused, `unknown talk_type ${JSON.stringify(type)}`);
      }
      const message = app.areaChat.add(session.townId, session.channelNo, session.userId, type, stored);
      for (const s of app.sessions.authenticated('area')) {
        if (s.townId === session.townId && s.channelNo === session.channelNo) s.socket.emit('get_area_chat', [message]);
      }
    },

    get_possession_stamp(session, payload, app) {
      if (!Array.isArray(payload) || payload.length !== 0) throw new BadPayload('expected []');
      session.socket.emit('get_possession_stamp', app.stamps.possession(session.userId));
    },
  },
};
