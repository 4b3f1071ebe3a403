'use strict';
// The bulletin boards' posts in the store: posts per board category, their attachments,
// replies and likes, seeded from data/threads.json for every board of the towns (see that
// file's comment) on the first start. Links in a comment are found by the server
// (detectLinks of lib/rooms.js, as in the rooms) when a post is stored. Values only ever
// travel as bound parameters.
//
// A post as the client reads it (the board's post record): every id a string but the
// author's, "like_sended" for the asking player, "reply_user_master_ids" a numbered object
// ("0", "1", ...) of the authors of the replies in reply order; removed posts and replies
// are left out.

const { readOptionalJson } = require('./state');
const { detectLinks, dateText } = require('./rooms');

const PAGE = 20;
const FILE = 'threads.json';

// A post and a reply are kept alike: the text with the links found in it, and the
// attachments in their order.
const writingTable = (table, id, parent) => `
CREATE TABLE IF NOT EXISTS ${table} (
  ${id} INTEGER PRIMARY KEY,
  ${parent},
  user_master_id INTEGER NOT NULL,
  comment TEXT NOT NULL,
  insert_date TEXT NOT NULL,
  url_list TEXT NOT NULL DEFAULT '',
  url_index_list TEXT NOT NULL DEFAULT '',
  removed INTEGER NOT NULL DEFAULT 0
);`;
const attachmentTable = (table, id, owner, ownerTable) => `
CREATE TABLE IF NOT EXISTS ${table} (
  ${id} INTEGER PRIMARY KEY,
  ${owner} INTEGER NOT NULL REFERENCES ${ownerTable} (${owner}),
  upload_image_reference_id INTEGER NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('picture', 'movie')),
  position INTEGER NOT NULL
);`;

const SCHEMA = `${writingTable('thread_posts', 'write_thread_id', 'category_sub_id INTEGER NOT NULL')}
CREATE INDEX IF NOT EXISTS thread_posts_by_board ON thread_posts (category_sub_id, write_thread_id);${attachmentTable('thread_post_images', 'write_thread_image_id', 'write_thread_id', 'thread_posts')}${writingTable('thread_replies', 'write_reply_id', 'write_thread_id INTEGER NOT NULL REFERENCES thread_posts (write_thread_id)')}
CREATE INDEX IF NOT EXISTS thread_replies_by_post ON thread_replies (write_thread_id, write_reply_id);${attachmentTable('thread_reply_images', 'write_reply_image_id', 'write_reply_id', 'thread_replies')}
CREATE TABLE IF NOT EXISTS thread_likes (
  write_thread_id INTEGER NOT NULL REFERENCES thread_posts (write_thread_id),
  user_master_id INTEGER NOT NULL,
  PRIMARY KEY (write_thread_id, user_master_id)
);`;

function fail(message) {
  throw new Error(`${FILE}: ${message}`);
}

const DATE = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/;
const pad = (n) => String(n).padStart(2, '0');

// "YYYY-MM-DD hh:mm:ss", `hours` after date (read and written as UTC, so no zone moves it).
function addHours(date, hours) {
  const m = DATE.exec(date);
  const t = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]) + hours * 3600 * 1000);
  return `${t.getUTCFullYear()}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())} ${pad(t.getUTCHours())}:${pad(t.getUTCMinutes())}:${pad(t.getUTCSeconds())}`;
}

function checkSeed(seed, users) {
  const count = seed.posts_per_board ?? 0;
  if (!Number.isInteger(count) || count < 0 || count > 1000) fail('posts_per_board must be 0..1000');
  if (typeof seed.start_date !== 'string' || !DATE.test(seed.start_date)) fail('start_date must be "YYYY-MM-DD hh:mm:ss"');
  const authors = seed.authors ?? [];
  if (!Array.isArray(authors) || authors.length === 0 || !authors.every((a) => users.has(a))) {
    fail('authors must list seeded users');
  }
  const comments = seed.comments ?? [];
  if (!Array.isArray(comments) || comments.length === 0 || !comments.every((c) => typeof c === 'string' && c)) {
    fail('comments must be a list of texts');
  }
  const place = (p) => Number.isInteger(p) && p >= 0 && p < count;
  for (const kind of ['featured', 'replies', 'likes']) {
    const rows = seed[kind] ?? [];
    if (!Array.isArray(rows)) fail(`${kind} must be a list`);
    rows.forEach((r, i) => {
      if (!r || !place(r.place) || !users.has(r.user_master_id)) fail(`${kind} ${i} needs a place and a seeded user`);
      if (kind !== 'likes' && (typeof r.comment !== 'string' || !r.comment)) fail(`${kind} ${i} needs a comment`);
    });
  }
  return { count, start_date: seed.start_date, authors, comments, featured: seed.featured ?? [], replies: seed.replies ?? [], likes: seed.likes ?? [] };
}

function seedThreads(db, dataDir, towns, users) {
  const seed = checkSeed(readOptionalJson(dataDir, FILE, { posts_per_board: 0, start_date: '2026-12-01 09:00:00', authors: [1], comments: ['-'] }), users);
  const insertPost = db.prepare(
    'INSERT INTO thread_posts (category_sub_id, user_master_id, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const insertReply = db.prepare(
    'INSERT INTO thread_replies (write_thread_id, user_master_id, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const insertLike = db.prepare('INSERT OR IGNORE INTO thread_likes (write_thread_id, user_master_id) VALUES (?, ?)');
  const boards = [...towns.values()].flatMap((t) => t.boards.map((b) => b.category_sub_id)).sort((a, b) => a - b);
  let hour = 0;
  for (const board of new Set(boards)) {
    const ids = [];
    for (let place = 0; place < seed.count; place += 1) {
      const featured = seed.featured.find((f) => f.place === place);
      const user = featured ? featured.user_master_id : seed.authors[place % seed.authors.length];
      const comment = featured ? featured.comment : seed.comments[(place + board) % seed.comments.length];
      const links = detectLinks(comment);
      const date = addHours(seed.start_date, hour);
      hour += 1;
      ids.push(Number(insertPost.run(board, user, comment, date, links.url_list, links.url_index_list).lastInsertRowid));
    }
    seed.replies.forEach((r, i) => {
      const links = detectLinks(r.comment);
      insertReply.run(ids[r.place], r.user_master_id, r.comment, addHours(seed.start_date, hour + i), links.url_list, links.url_index_list);
    });
    for (const l of seed.likes) insertLike.run(ids[l.place], l.user_master_id);
  }
}

// The threads of the store: list(...) answers "get_write_thread", detail(...) "get_thread_reply".
function threadsTable(store, dataDir, towns, users) {
  const db = store.family('threads', { schema: SCHEMA, seed: (handle) => seedThreads(handle, dataDir, towns, users) });
  // instr(comment, '') is 1: an empty search matches every post.
  const newest = db.prepare(
    `SELECT * FROM thread_posts WHERE category_sub_id = ? AND removed = 0 AND instr(comment, ?) > 0
     ORDER BY write_thread_id DESC LIMIT ${PAGE}`,
  );
  const older = db.prepare(
    `SELECT * FROM thread_posts WHERE category_sub_id = ? AND removed = 0 AND instr(comment, ?) > 0 AND write_thread_id < ?
     ORDER BY write_thread_id DESC LIMIT ${PAGE}`,
  );
  const images = db.prepare('SELECT * FROM thread_post_images WHERE write_thread_id = ? ORDER BY position, write_thread_image_id');
  const replyAuthors = db.prepare('SELECT user_master_id FROM thread_replies WHERE write_thread_id = ? AND removed = 0 ORDER BY write_reply_id');
  const likeCount = db.prepare('SELECT COUNT(*) AS n FROM thread_likes WHERE write_thread_id = ?');
  const liked = db.prepare('SELECT 1 FROM thread_likes WHERE write_thread_id = ? AND user_master_id = ?');

  function record(row, viewer) {
    const authors = replyAuthors.all(row.write_thread_id).map((r) => r.user_master_id);
    return {
      write_thread_id: String(row.write_thread_id),
      user_name: users.get(row.user_master_id)?.user_name ?? '',
      comment: row.comment,
      write_thread_images: images.all(row.write_thread_id).map((i) => ({
        type: i.type,
        upload_image_reference_id: String(i.upload_image_reference_id),
        write_thread_image_id: String(i.write_thread_image_id),
      })),
      reply_count: authors.length,
      like_count: likeCount.get(row.write_thread_id).n,
      user_master_id: row.user_master_id,
      insert_date: row.insert_date,
      like_sended: liked.get(row.write_thread_id, viewer) !== undefined,
      reply_user_master_ids: Object.fromEntries(authors.map((id, i) => [String(i), id])),
      url_list: row.url_list,
      url_index_list: row.url_index_list,
    };
  }

  const postById = db.prepare('SELECT * FROM thread_posts WHERE write_thread_id = ? AND removed = 0');
  const repliesOfPost = db.prepare('SELECT * FROM thread_replies WHERE write_thread_id = ? AND removed = 0 ORDER BY write_reply_id');
  // A reply counts as gone with its post: it can be neither edited nor fetched for editing.
  const replyById = db.prepare(
    `SELECT r.* FROM thread_replies r JOIN thread_posts p ON p.write_thread_id = r.write_thread_id
     WHERE r.write_reply_id = ? AND r.removed = 0 AND p.removed = 0`,
  );
  const replyImages = db.prepare('SELECT * FROM thread_reply_images WHERE write_reply_id = ? ORDER BY position, write_reply_image_id');
  const postOfImage = db.prepare('SELECT write_thread_id FROM thread_post_images WHERE write_thread_image_id = ?');
  const replyOfImage = db.prepare(
    `SELECT r.write_thread_id FROM thread_reply_images i JOIN thread_replies r ON r.write_reply_id = i.write_reply_id
     WHERE i.write_reply_image_id = ? AND r.removed = 0`,
  );
  const insertPost = db.prepare(
    'INSERT INTO thread_posts (category_sub_id, user_master_id, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const insertReply = db.prepare(
    'INSERT INTO thread_replies (write_thread_id, user_master_id, comment, insert_date, url_list, url_index_list) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const insertPostImage = db.prepare(
    'INSERT INTO thread_post_images (write_thread_id, upload_image_reference_id, type, position) VALUES (?, ?, ?, ?)',
  );
  const insertReplyImage = db.prepare(
    'INSERT INTO thread_reply_images (write_reply_id, upload_image_reference_id, type, position) VALUES (?, ?, ?, ?)',
  );
  const updatePost = db.prepare('UPDATE thread_posts SET comment = ?, url_list = ?, url_index_list = ? WHERE write_thread_id = ?');
  const updateReply = db.prepare('UPDATE thread_replies SET comment = ?, url_list = ?, url_index_list = ? WHERE write_reply_id = ?');
  const clearPostImages = db.prepare('DELETE FROM thread_post_images WHERE write_thread_id = ?');
  const clearReplyImages = db.prepare('DELETE FROM thread_reply_images WHERE write_reply_id = ?');
  const removePost = db.prepare('UPDATE thread_posts SET removed = 1 WHERE write_thread_id = ?');
  const removeReply = db.prepare('UPDATE thread_replies SET removed = 1 WHERE write_reply_id = ?');
  const addLike = db.prepare('INSERT OR IGNORE INTO thread_likes (write_thread_id, user_master_id) VALUES (?, ?)');
  const dropLike = db.prepare('DELETE FROM thread_likes WHERE write_thread_id = ? AND user_master_id = ?');

  // The text, its links and its attachments ([{id, type}] in order) of a post or a reply.
  const storeMedia = (insert, ownerId, media) => media.forEach((m, i) => insert.run(ownerId, m.id, m.type, i));
  const mediaOf = (rows) => rows.map((i) => ({ type: i.type, upload_image_reference_id: String(i.upload_image_reference_id) }));

  const boards = new Set([...towns.values()].flatMap((t) => t.boards.map((b) => b.category_sub_id)));

  return {
    PAGE,
    db,
    hasBoard: (categorySubId) => boards.has(categorySubId),
    // The live post or reply with this numeric id, or undefined.
    post: (id) => postById.get(id),
    reply: (id) => replyById.get(id),
    postMedia: (id) => mediaOf(images.all(id)),
    replyMedia: (id) => mediaOf(replyImages.all(id)),
    // A new post by userId; its id.
    addPost: db.transaction((categorySubId, userId, comment, media) => {
      const links = detectLinks(comment);
      const id = Number(insertPost.run(categorySubId, userId, comment, dateText(), links.url_list, links.url_index_list).lastInsertRowid);
      storeMedia(insertPostImage, id, media);
      return id;
    }),
    // A new reply by userId to the live post postId; its id.
    addReply: db.transaction((postId, userId, comment, media) => {
      const links = detectLinks(comment);
      const id = Number(insertReply.run(postId, userId, comment, dateText(), links.url_list, links.url_index_list).lastInsertRowid);
      storeMedia(insertReplyImage, id, media);
      return id;
    }),
    // New text and attachments for a post or a reply (the caller checked the author).
    editPost: db.transaction((id, comment, media) => {
      const links = detectLinks(comment);
      updatePost.run(comment, links.url_list, links.url_index_list, id);
      clearPostImages.run(id);
      storeMedia(insertPostImage, id, media);
    }),
    editReply: db.transaction((id, comment, media) => {
      const links = detectLinks(comment);
      updateReply.run(comment, links.url_list, links.url_index_list, id);
      clearReplyImages.run(id);
      storeMedia(insertReplyImage, id, media);
    }),
    removePost: (id) => removePost.run(id),
    removeReply: (id) => removeReply.run(id),
    // Likes stand once per player: adding twice or removing a like that is not there changes nothing.
    like: (postId, userId) => addLike.run(postId, userId),
    unlike: (postId, userId) => dropLike.run(postId, userId),
    likeCount: (postId) => likeCount.get(postId).n,
    // The media of the live post that holds attachment imageId, keyed by attachment id.
    mediaAroundImage(imageId) {
      const row = postOfImage.get(imageId);
      if (!row || !postById.get(row.write_thread_id)) return null;
      return images.all(row.write_thread_id).map((i) => ({ key: i.write_thread_image_id, id: i.upload_image_reference_id, type: i.type }));
    },
    // The live post postId as viewer reads it with every live reply, oldest first; null
    // for a post that is unknown or removed.
    detail(postId, viewer) {
      const row = postById.get(postId);
      if (!row) return null;
      const all = repliesOfPost.all(postId).map((r) => ({
        write_reply_id: String(r.write_reply_id),
        user_name: users.get(r.user_master_id)?.user_name ?? '',
        write_reply_images: replyImages.all(r.write_reply_id).map((i) => ({
          type: i.type,
          upload_image_reference_id: String(i.upload_image_reference_id),
          write_reply_image_id: String(i.write_reply_image_id),
        })),
        comment: r.comment,
        user_master_id: r.user_master_id,
        insert_date: r.insert_date,
        url_list: r.url_list,
        url_index_list: r.url_index_list,
      }));
      return { write_thread: record(row, viewer), all_reply: all };
    },
    // The media of the live post that holds attachment imageId (a post's attachment when
    // byReply is false, a reply's when true) and of its live replies, in order: the post's
    // first, then each reply's. Only the attachments of the kind asked about carry their
    // id as key, so the tapped one is found among them alone; null for none.
    threadMediaAround(imageId, byReply) {
      const postId = byReply ? replyOfImage.get(imageId)?.write_thread_id : postOfImage.get(imageId)?.write_thread_id;
      if (postId === undefined || !postById.get(postId)) return null;
      const media = images.all(postId).map((i) => ({ key: byReply ? null : i.write_thread_image_id, id: i.upload_image_reference_id, type: i.type }));
      for (const r of repliesOfPost.all(postId)) {
        for (const i of replyImages.all(r.write_reply_id)) {
          media.push({ key: byReply ? i.write_reply_image_id : null, id: i.upload_image_reference_id, type: i.type });
        }
      }
      return media;
    },
    // The page of a board for viewer, newest first: the newest when belowId is null, else
    // the posts with a smaller id; only posts whose comment holds search.
    list({ categorySubId, belowId = null, search = '', viewer }) {
      const rows = belowId === null ? newest.all(categorySubId, search) : older.all(categorySubId, search, belowId);
      return rows.map((row) => record(row, viewer));
    },
  };
}

module.exports = { threadsTable, addHours, PAGE };
