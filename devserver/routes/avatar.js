'use strict';
// "user/" endpoints of the wardrobe: the dress-up list with its confirm and change, the
// owned items with their end dates, an item's badge and the coin balance. The looks, the
// owned parts and the owned items live in the store; the catalogue (hair types and their
// colours, the items) and the seed of the first start come from data/avatar.json:
//   {"face_change_coins": n, "change_ticket_item_id": id,
//    "hair_types": {"man"|"woman": [[hair number of colour 1, of colour 2, ...], ...]},
//    "items": [{"item_id", "name", "image_path", "badge_path"}],
//    "users": [{"user_master_id", "look": {"hair", "eye", "mouth", "head", "upper_body",
//               "lower_body", "set_body_flg"?}, "parts": {"hair": [one number of each
//               owned type], "eye": [...], ..., "set_body": [...]}, "counts"?: {"<parts>:<no>": n},
//               "items": [{"item_id", "count", "end_date_text"?}]}]}
//
// The server decides what a change costs: a change of the face (hair, eye or mouth) uses
// one change ticket when the player holds one (a ticket with an end date before one
// without), else face_change_coins coins; clothes cost nothing. Every number must be the player's own
// part (a set is upper = lower = an owned set number, and the set flag follows from it);
// 0 in a clothes slot means nothing worn there. The change is a spending request: with
// its request token a repeat is answered with the first reply and spends nothing.
//
// For the other families: state.looks.get(id) gives a player's look (the town's
// "avatar_data"): {sex, hair, eye, mouth, head, upper_body, lower_body, set_body_flg};
// state.looks.save(id, look) stores one (the sign-up), state.looks.grant(id, parts, no,
// count?) gives a player a part (the gacha), a hair type by any one of its numbers;
// state.items.grant(id, item_id, count) gives a player items without an end date (the
// login bonus) and state.items.known(item_id) says whether the catalogue has the item.

const { readOptionalJson } = require('../lib/state');
const { requestTokens } = require('../lib/request-tokens');
const { LOOK_SCHEMA, lookStatements } = require('../lib/looks');

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const CATEGORIES = ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body', 'set_body'];
const SLOTS = ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body'];
const FACE = ['hair', 'eye', 'mouth'];

const TEXT = {
  badLook: '選択できないパーツが含まれています。',
  coinsShort: 'コインが足りません。',
  noItem: 'アイテムが見つかりません。',
  confirmFree: '着替えますか？',
  confirmTicket: (name) => `${name}を1枚使って着替えますか？`,
  confirmCoins: (n) => `${n}コインを使って着替えますか？`,
  done: '着替えました。',
};

const SCHEMA = `${LOOK_SCHEMA}
CREATE TABLE IF NOT EXISTS user_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_master_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  count INTEGER NOT NULL CHECK (count > 0),
  end_date_text TEXT
);`;

function fail(message) {
  throw new Error(`avatar.json: ${message}`);
}
const { isId } = require('../lib/ids');
const isPart = (v) => Number.isSafeInteger(v) && v >= 0;
const isPath = (v) => typeof v === 'string' && /^download\/[A-Za-z0-9_./-]+$/.test(v) && !v.split('/').includes('..');

function loadCatalogue(seed) {
  const faceChangeCoins = seed.face_change_coins ?? 100;
  if (!Number.isSafeInteger(faceChangeCoins) || faceChangeCoins < 0) fail('face_change_coins must be 0 or more');
  const ticket = seed.change_ticket_item_id ?? 1;
  if (!isId(ticket)) fail('change_ticket_item_id must be an item id');
  const hairTypes = {};
  for (const sex of ['man', 'woman']) {
    const types = seed.hair_types?.[sex] ?? [];
    if (!Array.isArray(types) || !types.every((t) => Array.isArray(t) && t.length > 0 && t.every(isId))) {
      fail(`hair_types.${sex} must be lists of hair numbers`);
    }
    hairTypes[sex] = types;
  }
  const items = new Map();
  for (const [i, item] of (seed.items ?? []).entries()) {
    if (!item || !isId(item.item_id) || items.has(item.item_id)) fail(`item ${i}: item_id must be a new id`);
    if (typeof item.name !== 'string' || !isPath(item.image_path) || !isPath(item.badge_path)) {
      fail(`item ${i}: name, image_path and badge_path (under download/) are needed`);
    }
    items.set(item.item_id, item);
  }
  return { faceChangeCoins, ticket, hairTypes, items };
}

function seedTables(db, seed, catalogue) {
  const look = db.prepare(
    'INSERT INTO avatar_looks VALUES (@user, @hair, @eye, @mouth, @head, @upper_body, @lower_body, @set_body_flg)',
  );
  const part = db.prepare('INSERT INTO avatar_owned_parts (user_master_id, parts, no, count) VALUES (?, ?, ?, ?)');
  const item = db.prepare('INSERT INTO user_items (user_master_id, item_id, count, end_date_text) VALUES (?, ?, ?, ?)');
  const seen = new Set();
  for (const [i, u] of (seed.users ?? []).entries()) {
    const where = `user ${i}`;
    if (!u || !isId(u.user_master_id) || seen.has(u.user_master_id)) fail(`${where}: user_master_id must be a new id`);
    seen.add(u.user_master_id);
    const l = u.look ?? {};
    if (!SLOTS.every((s) => isPart(l[s]))) fail(`${where}: look needs the six part numbers`);
    look.run({ user: u.user_master_id, ...l, set_body_flg: l.set_body_flg ? 1 : 0 });
    for (const category of CATEGORIES) {
      const numbers = u.parts?.[category] ?? [];
      if (!Array.isArray(numbers) || !numbers.every(isId)) fail(`${where}: parts.${category} must be part numbers`);
      for (const no of numbers) {
        const count = u.counts?.[`${category}:${no}`] ?? 1;
        if (!isId(count)) fail(`${where}: counts must be 1 or more`);
        part.run(u.user_master_id, category, no, count);
      }
    }
    for (const [j, it] of (u.items ?? []).entries()) {
      if (!it || !catalogue.items.has(it.item_id) || !isId(it.count)) fail(`${where} item ${j}: a known item_id and a count`);
      if (it.end_date_text !== undefined && typeof it.end_date_text !== 'string') fail(`${where} item ${j}: end_date_text`);
      item.run(u.user_master_id, it.item_id, it.count, it.end_date_text ?? null);
    }
  }
}

function init(app) {
  const seed = readOptionalJson(app.state.dataDir, 'avatar.json', {});
  const catalogue = loadCatalogue(seed);
  const { store } = app.state;
  const db = store.family('avatar', { schema: SCHEMA, seed: (handle) => seedTables(handle, seed, catalogue) });

  const q = {
    ...lookStatements(db),
    parts: db.prepare('SELECT parts, no, count FROM avatar_owned_parts WHERE user_master_id = ? ORDER BY rowid'),
    grant: db.prepare(
      `INSERT INTO avatar_owned_parts (user_master_id, parts, no, count) VALUES (?, ?, ?, ?)
       ON CONFLICT (user_master_id, parts, no) DO UPDATE SET count = count + excluded.count`,
    ),
    items: db.prepare(
      'SELECT item_id, SUM(count) AS count, COUNT(end_date_text) AS limited FROM user_items WHERE user_master_id = ? GROUP BY item_id ORDER BY item_id',
    ),
    itemRows: db.prepare(
      'SELECT id, count, end_date_text FROM user_items WHERE user_master_id = ? AND item_id = ? ORDER BY end_date_text IS NULL, id',
    ),
    useOne: db.prepare('UPDATE user_items SET count = count - 1 WHERE id = ? AND count > 1'),
    dropLast: db.prepare('DELETE FROM user_items WHERE id = ? AND count = 1'),
  };

  const sexWord = (user) => (user.sex === 2 ? 'woman' : 'man');
  const hairTypeOf = (user, no) => catalogue.hairTypes[sexWord(user)].find((t) => t.includes(no));
  const itemCount = (userId, itemId) => q.itemRows.all(userId, itemId).reduce((n, r) => n + r.count, 0);

  function lookOf(user) {
    const row = q.look.get(user.user_master_id);
    const look = row ?? { hair: 1, eye: 1, mouth: 1, head: 36, upper_body: 36, lower_body: 36, set_body_flg: 0 };
    const { user_master_id: _, ...rest } = look;
    return { sex: user.sex === 2 ? 2 : 1, ...rest, set_body_flg: look.set_body_flg === 1 };
  }

  // The numbers of a look the player may wear, and what the change costs, or a refusal.
  function check(user, params) {
    const wanted = {};
    for (const slot of SLOTS) {
      const text = params[`avatar_no_${slot}`];
      if (typeof text !== 'string' || !/^[0-9]{1,9}$/.test(text)) return { error: TEXT.badLook };
      wanted[slot] = Number(text);
    }
    const owned = new Set(q.parts.all(user.user_master_id).map((p) => `${p.parts}:${p.no}`));
    const ownedHairType = (no) => {
      const type = hairTypeOf(user, no);
      return type !== undefined && type.some((n) => owned.has(`hair:${n}`));
    };
    const setBody = wanted.upper_body !== 0 && wanted.upper_body === wanted.lower_body && owned.has(`set_body:${wanted.upper_body}`);
    const ok =
      ownedHairType(wanted.hair) &&
      owned.has(`eye:${wanted.eye}`) &&
      owned.has(`mouth:${wanted.mouth}`) &&
      (wanted.head === 0 || owned.has(`head:${wanted.head}`)) &&
      (setBody ||
        ((wanted.upper_body === 0 || owned.has(`upper_body:${wanted.upper_body}`)) &&
          (wanted.lower_body === 0 || owned.has(`lower_body:${wanted.lower_body}`))));
    if (!ok) return { error: TEXT.badLook };

    const current = lookOf(user);
    const faceChanged = FACE.some((slot) => wanted[slot] !== current[slot]);
    let cost = { kind: 'free' };
    if (faceChanged) {
      const ticket = catalogue.items.get(catalogue.ticket);
      if (ticket && itemCount(user.user_master_id, catalogue.ticket) > 0) cost = { kind: 'ticket', name: ticket.name };
      else if (catalogue.faceChangeCoins > 0) cost = { kind: 'coins', coins: catalogue.faceChangeCoins };
    }
    if (cost.kind === 'coins' && (user.coins ?? 0) < cost.coins) return { error: TEXT.coinsShort };
    return { look: { ...wanted, set_body_flg: setBody }, cost };
  }

  const tokens = requestTokens(store);

  app.state.looks = {
    get(id) {
      const user = app.state.users.get(id);
      return user ? lookOf(user) : undefined;
    },
    // For the sign-up and the gacha: a look written as it is, and parts given to a player.
    save(id, look) {
      q.saveLook.run({ user: id, ...look, set_body_flg: look.set_body_flg ? 1 : 0 });
    },
    grant(id, parts, no, count = 1) {
      if (!CATEGORIES.includes(parts) || !isId(no) || !isId(count)) throw new Error(`looks.grant: bad part ${parts} ${no}`);
      q.grant.run(id, parts, no, count);
    },
  };

  // For the login bonus: items given to a player, without an end date.
  const giveItem = db.prepare('INSERT INTO user_items (user_master_id, item_id, count, end_date_text) VALUES (?, ?, ?, NULL)');
  app.state.items = {
    known: (itemId) => catalogue.items.has(itemId),
    grant(id, itemId, count) {
      if (!catalogue.items.has(itemId) || !isId(count)) throw new Error(`items.grant: bad item ${itemId} x ${count}`);
      giveItem.run(id, itemId, count);
    },
  };

  return { q, catalogue, lookOf, check, tokens, sexWord, hairTypeOf };
}

module.exports = {
  init(app) {
    app.state.avatarFamily = init(app);
  },
  routes: [
    {
      // "?a=a", body "&resource_version=<rv>&user_master_id=<id>": the saved look and the
      // owned parts, hair types with every number and colour of the type.
      path: 'user/get_user_avatar_list.php',
      handler(ctx) {
        const { q, catalogue, lookOf, hairTypeOf } = ctx.app.state.avatarFamily;
        const user = ctx.user;
        const look = lookOf(user);
        const list = [];
        for (const p of q.parts.all(user.user_master_id)) {
          const entry = { parts: p.parts, no: String(p.no), count: String(p.count) };
          if (p.parts === 'hair') {
            const type = hairTypeOf(user, p.no) ?? [p.no];
            entry.same_hair_type_no_list = numbered(type);
            entry.no_by_hair_color_no_list = Object.fromEntries(type.map((n, i) => [String(i + 1), n]));
          }
          list.push(entry);
        }
        return {
          user_master: {
            sex: String(look.sex),
            avatar_no_hair: String(look.hair),
            avatar_no_eye: String(look.eye),
            avatar_no_mouth: String(look.mouth),
            avatar_no_head: String(look.head),
            avatar_no_upper_body: String(look.upper_body),
            avatar_no_lower_body: String(look.lower_body),
          },
          set_body_flg: look.set_body_flg,
          consume_coin_change_face: catalogue.faceChangeCoins,
          avatar_item_list: numbered(list),
          item_id_avatar_change_ticket: catalogue.ticket,
        };
      },
    },
    {
      // The six numbers with the credentials: what the change would cost, nothing changed.
      path: 'user/confirm_change_avatar_data.php',
      handler(ctx) {
        const result = ctx.app.state.avatarFamily.check(ctx.user, ctx.params);
        if (result.error) return { error_message: result.error, message: '' };
        const { cost } = result;
        const message =
          cost.kind === 'ticket' ? TEXT.confirmTicket(cost.name) : cost.kind === 'coins' ? TEXT.confirmCoins(cost.coins) : TEXT.confirmFree;
        return { error_message: '', message };
      },
    },
    {
      // The same body: saves the look and spends what it costs, once per request token.
      path: 'user/change_avatar_data.php',
      handler(ctx) {
        const { q, check, tokens, catalogue } = ctx.app.state.avatarFamily;
        const { users } = ctx.app.state;
        const id = ctx.user.user_master_id;
        return tokens.once(ctx, () => {
          // Read again inside the transaction: the balance may have changed since the credential check.
          const user = users.get(id);
          const result = check(user, ctx.params);
          if (result.error) return { error_message: result.error, message: '', user_name: user.user_name };
          const { look, cost } = result;
          if (cost.kind === 'ticket') {
            const row = q.itemRows.all(id, catalogue.ticket).find((r) => r.count > 0);
            if (row.count > 1) q.useOne.run(row.id);
            else q.dropLast.run(row.id);
          } else if (cost.kind === 'coins') {
            users.update(id, { coins: user.coins - cost.coins });
          }
          q.saveLook.run({ user: id, ...look, set_body_flg: look.set_body_flg ? 1 : 0 });
          return { error_message: '', message: TEXT.done, user_name: user.user_name };
        });
      },
    },
    {
      // "?a=a", body "&user_master_id=<id>": the owned items, one row per item.
      path: 'user/get_user_item_list.php',
      handler(ctx) {
        const { q, catalogue } = ctx.app.state.avatarFamily;
        const rows = q.items
          .all(ctx.user.user_master_id)
          .filter((r) => catalogue.items.has(r.item_id))
          .map((r) => {
            const item = catalogue.items.get(r.item_id);
            return {
              item_id: String(r.item_id),
              item_image_path: item.image_path,
              name_and_count: `${item.name} ×${r.count}`,
              limited_item_flg: r.limited > 0 ? 'Y' : 'N',
            };
          });
        return { error_message: '', user_item_list: numbered(rows) };
      },
    },
    {
      // "?a=a", body "&user_master_id=<id>&item_id=<n>": the end dates of one owned item.
      path: 'user/get_user_item_end_date_list.php',
      handler(ctx) {
        const { q, catalogue } = ctx.app.state.avatarFamily;
        const text = ctx.params.item_id ?? '';
        const itemId = /^[1-9][0-9]{0,8}$/.test(text) ? Number(text) : null;
        const item = itemId === null ? undefined : catalogue.items.get(itemId);
        const rows = item ? q.itemRows.all(ctx.user.user_master_id, itemId).filter((r) => r.end_date_text !== null) : [];
        if (rows.length === 0) return { error_message: TEXT.noItem, user_item_list: {} };
        return {
          error_message: '',
          user_item_list: numbered(
            rows.map((r) => ({ item_image_path: item.image_path, end_date_text: r.end_date_text, name_and_count: `${item.name} ×${r.count}` })),
          ),
        };
      },
    },
    {
      // "?", body "&user_master_id=<id>&item_id=<n>": one item's badge picture and count.
      path: 'user/get_item_data.php',
      refusal: 'flag',
      handler(ctx) {
        const { q, catalogue } = ctx.app.state.avatarFamily;
        const text = ctx.params.item_id ?? '';
        const itemId = /^[1-9][0-9]{0,8}$/.test(text) ? Number(text) : null;
        const item = itemId === null ? undefined : catalogue.items.get(itemId);
        if (!item) return { error: true };
        const count = q.itemRows.all(ctx.user.user_master_id, itemId).reduce((n, r) => n + r.count, 0);
        return { error: false, back_file_path: item.badge_path, count_item: `×${count}` };
      },
    },
    {
      // "?", body "&user_master_id=<id>": the coin balance, as text.
      path: 'user/get_coin_data.php',
      refusal: 'flag',
      handler(ctx) {
        return { error: false, coin: String(ctx.user.coins ?? 0) };
      },
    },
  ],
};
