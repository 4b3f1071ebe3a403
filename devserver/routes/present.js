'use strict';
// "present/" endpoints: the player's present box, a page at a time, and receiving one
// present or every present of a page. The presents come from data/presents.json (optional;
// without it every box is empty) and live in the store; a received present leaves the box
// and adds its coins to the player. Both receives are granting requests: a repeated request
// token gets the first reply (lib/request-tokens.js), and receiving a present that is
// already received answers its first "receive_message" without granting it again.
//
//   presents.json  {"page_size": n (presents per page, default 10),
//                   "presents": [{"user_master_id": id, "item_image_path", "name_and_count",
//                                 "message", "coins": n (default 0)}]}
//
// Presents are listed oldest first; a page past the last answers the last.

const { readOptionalJson } = require('../lib/state');
const { requestTokens } = require('../lib/request-tokens');

const TEXT = {
  notYours: 'このプレゼントは受け取れません。',
  nothing: '受け取れるプレゼントがありません。',
  received: (name) => `${name}を受け取りました。`,
  receivedAll: (n) => `${n}件のプレゼントを受け取りました。`,
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS presents (
  id INTEGER PRIMARY KEY,
  user_master_id INTEGER NOT NULL,
  item_image_path TEXT NOT NULL,
  name_and_count TEXT NOT NULL,
  message TEXT NOT NULL,
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  receive_message TEXT
);
CREATE INDEX IF NOT EXISTS presents_by_user ON presents (user_master_id, receive_message, id);`;

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const { isId } = require('../lib/ids');
const isCount = (v) => Number.isSafeInteger(v) && v >= 0;
const isText = (v) => typeof v === 'string';
const digits = (v, fallback) => (/^[0-9]{1,9}$/.test(v ?? '') ? Number(v) : fallback);

function fail(message) {
  throw new Error(`presents.json: ${message}`);
}

function checkSeed(seed) {
  const pageSize = seed.page_size ?? 10;
  if (!isId(pageSize)) fail('page_size must be at least one');
  (seed.presents ?? []).forEach((p, i) => {
    const where = `present ${i}`;
    if (!p || !isId(p.user_master_id)) fail(`${where}: user_master_id must be an id`);
    for (const key of ['item_image_path', 'name_and_count', 'message']) if (!isText(p[key])) fail(`${where}: ${key} must be text`);
    if (!isCount(p.coins ?? 0)) fail(`${where}: coins must be a count`);
  });
  return pageSize;
}

function init(app) {
  const seed = readOptionalJson(app.state.dataDir, 'presents.json', {});
  const pageSize = checkSeed(seed);
  const { store, users } = app.state;
  const db = store.family('presents', {
    schema: SCHEMA,
    seed(handle) {
      const insert = handle.prepare(
        'INSERT INTO presents (user_master_id, item_image_path, name_and_count, message, coins) VALUES (?, ?, ?, ?, ?)',
      );
      for (const p of seed.presents ?? []) insert.run(p.user_master_id, p.item_image_path, p.name_and_count, p.message, p.coins ?? 0);
    },
  });
  const tokens = requestTokens(store);
  const q = {
    pending: db.prepare('SELECT COUNT(*) AS n FROM presents WHERE user_master_id = ? AND receive_message IS NULL'),
    page: db.prepare(
      `SELECT id, item_image_path, name_and_count, message, coins FROM presents
       WHERE user_master_id = ? AND receive_message IS NULL ORDER BY id LIMIT ? OFFSET ?`,
    ),
    one: db.prepare('SELECT id, name_and_count, coins, receive_message FROM presents WHERE id = ? AND user_master_id = ?'),
    receive: db.prepare('UPDATE presents SET receive_message = ? WHERE id = ? AND receive_message IS NULL'),
  };

  // The page to show: the asked page within 1..last (an empty box has the one empty page).
  function pageOf(uid, asked) {
    const last = Math.max(1, Math.ceil(q.pending.get(uid).n / pageSize));
    const current = Math.min(Math.max(asked, 1), last);
    return { current, last, items: q.page.all(uid, pageSize, (current - 1) * pageSize) };
  }

  function grant(uid, present, message) {
    q.receive.run(message, present.id);
    if (present.coins > 0) users.update(uid, { coins: users.get(uid).coins + present.coins });
  }

  function receiveOne(uid, id) {
    const present = id > 0 ? q.one.get(id, uid) : undefined;
    if (!present) return { error_message: TEXT.notYours };
    if (present.receive_message !== null) return { error_message: '', receive_message: present.receive_message };
    const message = TEXT.received(present.name_and_count);
    grant(uid, present, message);
    return { error_message: '', receive_message: message };
  }

  function receivePage(uid, asked) {
    const { items } = pageOf(uid, asked);
    if (items.length === 0) return { error_message: TEXT.nothing };
    for (const present of items) grant(uid, present, TEXT.received(present.name_and_count));
    return { error_message: '', receive_message: TEXT.receivedAll(items.length) };
  }

  const routes = [
    {
      // Body "&user_master_id=<id>&request_page=<n>": one page of the box.
      path: 'present/get_present_list.php',
      handler(ctx) {
        const { current, last, items } = pageOf(ctx.user.user_master_id, digits(ctx.params.request_page, 1));
        return {
          error_message: '',
          current_view_page: current,
          last_page: last,
          has_next_page: current < last,
          has_prev_page: current > 1,
          present_item_list: numbered(
            items.map((p) => ({
              item_image_path: p.item_image_path,
              name_and_count: p.name_and_count,
              message: p.message,
              navi_present_log_id: String(p.id),
            })),
          ),
        };
      },
    },
    {
      // Body "&user_master_id=<id>&navi_present_log_id=<id>": one of the player's own presents.
      path: 'present/receive_specific_one_present.php',
      handler: (ctx) =>
        tokens.once(ctx, () => receiveOne(ctx.user.user_master_id, digits(ctx.params.navi_present_log_id, 0))),
    },
    {
      // Body "&user_master_id=<id>&page=<n>": every present of that page as it is now.
      path: 'present/receive_all_present_in_one_page.php',
      handler: (ctx) => tokens.once(ctx, () => receivePage(ctx.user.user_master_id, digits(ctx.params.page, 1))),
    },
  ];
  for (const def of routes) app.route(def);
}

module.exports = { init, TEXT };
