'use strict';
// "stamp_shop/" endpoints: the packages on sale, one package with its stamps, and the two
// purchases (tickets or coins). The catalogue comes from data/stamp_shop.json (optional;
// without it nothing is on sale); the players' stamp tickets and owned packages live in the
// store. A purchase is spending: a repeated request token gets the first reply
// (lib/request-tokens.js), and the checks, the deduction and the new owned package are one
// transaction.
//
//   stamp_shop.json  {"packages": [{"id": n, "name", "comment", "price": tickets, "coin": n,
//                                   "stamps": n (pictures download/stamp/<id>/<1..n>.png,
//                                   the preview download/stamp/<id>/preview.png)}],
//                     "players": [{"user_master_id": id, "tickets": n, "owned": [package id]}]}
//
// Stamp picture paths carry the package id as their third "/"-separated field: the chat
// reads the package of a stamp message from it.

const { readOptionalJson } = require('../lib/state');
const { requestTokens } = require('../lib/request-tokens');

const TICKET_IMAGE = 'init/StampShop/icon_ticket.png';
const COIN_IMAGE = 'init/StampShop/icon_coin.png';
const TICKET_BUTTON = 'init/StampShop/bt_buy_ticket.png';
const COIN_BUTTON = 'init/StampShop/bt_buy_coin.png';
// An owned package shows these in place of its purchase buttons.
const TICKET_BUTTON_OWNED = 'init/StampShop/bt_buy_ticket_gray.png';
const COIN_BUTTON_OWNED = 'init/StampShop/bt_buy_coin_gray.png';

const TEXT = {
  unknown: 'このスタンプは販売していません。',
  owned: 'このスタンプはすでに購入済みです。',
  notEnoughTicket: 'チケットが足りません。',
  notEnoughCoin: 'コインが足りません。',
  bought: (name) => `${name}を購入しました。`,
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS stamp_tickets (
  user_master_id INTEGER PRIMARY KEY,
  count INTEGER NOT NULL CHECK (count >= 0)
);
CREATE TABLE IF NOT EXISTS stamp_owned_packages (
  user_master_id INTEGER NOT NULL,
  package_id INTEGER NOT NULL,
  PRIMARY KEY (user_master_id, package_id)
);`;

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const { isId } = require('../lib/ids');
const isCount = (v) => Number.isSafeInteger(v) && v >= 0;
const isText = (v) => typeof v === 'string';

function fail(message) {
  throw new Error(`stamp_shop.json: ${message}`);
}

function loadCatalogue(seed) {
  const packages = new Map();
  (seed.packages ?? []).forEach((p, i) => {
    const where = `package ${i}`;
    if (!p || !isId(p.id) || packages.has(p.id)) fail(`${where}: id must be a new id`);
    if (!isText(p.name) || !isText(p.comment)) fail(`${where}: name and comment must be text`);
    if (!isCount(p.price) || !isCount(p.coin)) fail(`${where}: price and coin must be counts`);
    if (!isId(p.stamps)) fail(`${where}: stamps must be at least one`);
    packages.set(p.id, p);
  });
  return packages;
}

function seedTables(db, seed, packages) {
  const ticket = db.prepare('INSERT INTO stamp_tickets (user_master_id, count) VALUES (?, ?)');
  const own = db.prepare('INSERT OR IGNORE INTO stamp_owned_packages (user_master_id, package_id) VALUES (?, ?)');
  const seen = new Set();
  (seed.players ?? []).forEach((p, i) => {
    if (!p || !isId(p.user_master_id) || seen.has(p.user_master_id)) fail(`player ${i}: user_master_id must be a new id`);
    seen.add(p.user_master_id);
    if (!isCount(p.tickets ?? 0)) fail(`player ${i}: tickets must be a count`);
    ticket.run(p.user_master_id, p.tickets ?? 0);
    for (const id of p.owned ?? []) {
      if (!packages.has(id)) fail(`player ${i}: owns unknown package ${id}`);
      own.run(p.user_master_id, id);
    }
  });
}

const stampPath = (packageId, n) => `download/stamp/${packageId}/${n}.png`;
const previewPath = (packageId) => `download/stamp/${packageId}/preview.png`;

function init(app) {
  const seed = readOptionalJson(app.state.dataDir, 'stamp_shop.json', {});
  const packages = loadCatalogue(seed);
  const { store, users } = app.state;
  const db = store.family('stamp_shop', { schema: SCHEMA, seed: (handle) => seedTables(handle, seed, packages) });
  const tokens = requestTokens(store);
  const q = {
    ticket: db.prepare('SELECT count FROM stamp_tickets WHERE user_master_id = ?'),
    setTicket: db.prepare(
      `INSERT INTO stamp_tickets (user_master_id, count) VALUES (?, ?)
       ON CONFLICT (user_master_id) DO UPDATE SET count = excluded.count`,
    ),
    owns: db.prepare('SELECT 1 FROM stamp_owned_packages WHERE user_master_id = ? AND package_id = ?'),
    own: db.prepare('INSERT INTO stamp_owned_packages (user_master_id, package_id) VALUES (?, ?)'),
    owned: db.prepare('SELECT package_id FROM stamp_owned_packages WHERE user_master_id = ? ORDER BY package_id'),
  };
  const ticketsOf = (id) => q.ticket.get(id)?.count ?? 0;
  const coinsOf = (id) => users.get(id)?.coins ?? 0;
  const owns = (id, packageId) => q.owns.get(id, packageId) !== undefined;

  // The owned packages with their stamps, for the chat's stamp list, and the whole catalogue
  // in id order (the chat gives its first package to everybody).
  app.state.stamps = {
    catalogue: () => [...packages.values()].sort((x, y) => x.id - y.id),
    owned: (id) =>
      q.owned
        .all(id)
        .map((r) => packages.get(r.package_id))
        .filter(Boolean)
        .map((p) => ({ id: p.id, stamps: Array.from({ length: p.stamps }, (_, i) => stampPath(p.id, i + 1)) })),
  };

  const packageId = (ctx) => (/^[0-9]{1,9}$/.test(ctx.params.id ?? '') ? Number(ctx.params.id) : 0);

  function purchase(user, id, by) {
    const uid = user.user_master_id;
    const p = packages.get(id);
    if (!p) return { error_message: TEXT.unknown };
    if (owns(uid, id)) return { error_message: TEXT.owned };
    if (by === 'coin') {
      const coins = coinsOf(uid);
      if (coins < p.coin) return { error_message: TEXT.notEnoughCoin };
      users.update(uid, { coins: coins - p.coin });
    } else {
      const held = ticketsOf(uid);
      if (held < p.price) return { error_message: TEXT.notEnoughTicket };
      q.setTicket.run(uid, held - p.price);
    }
    q.own.run(uid, id);
    return { error_message: '', message: TEXT.bought(p.name) };
  }

  const routes = [
    {
      // Body "user_master_id=<id>": the packages on sale.
      path: 'stamp_shop/get_stamp_package_list.php',
      handler: () => ({
        error_message: '',
        stamp_package_list: numbered(
          [...packages.values()].map((p) => ({
            stamp_package_list_id: String(p.id),
            price: String(p.price),
            coin: String(p.coin),
            name: p.name,
            comment: p.comment,
            image_path_preview: previewPath(p.id),
          })),
        ),
        ticket_image_path: TICKET_IMAGE,
        coin_image_path: COIN_IMAGE,
      }),
    },
    {
      // Body "user_master_id=<id>&id=<package id>": one package, its stamps and the wallet.
      path: 'stamp_shop/get_stamp_list.php',
      handler(ctx) {
        const uid = ctx.user.user_master_id;
        const p = packages.get(packageId(ctx));
        if (!p) return { error_message: TEXT.unknown };
        const owned = owns(uid, p.id);
        return {
          error_message: '',
          stamp_package_list: {
            name: p.name,
            comment: p.comment,
            price: String(p.price),
            coin: String(p.coin),
            image_path_preview: previewPath(p.id),
          },
          ticket_image_path: TICKET_IMAGE,
          ticket_count: ticketsOf(uid),
          user_coin: String(coinsOf(uid)),
          purchase_flg: owned,
          coin_button_image_path: owned ? COIN_BUTTON_OWNED : COIN_BUTTON,
          ticket_button_image_path: owned ? TICKET_BUTTON_OWNED : TICKET_BUTTON,
          stamp_list: numbered(Array.from({ length: p.stamps }, (_, i) => ({ image_path: stampPath(p.id, i + 1) }))),
        };
      },
    },
    {
      // Body "user_master_id=<id>&id=<package id>": bought with stamp tickets.
      path: 'stamp_shop/purchase_stamp_package.php',
      handler: (ctx) => tokens.once(ctx, () => purchase(ctx.user, packageId(ctx), 'ticket')),
    },
    {
      // Body "user_master_id=<id>&id=<package id>": bought with coins.
      path: 'stamp_shop/purchase_stamp_package_by_coin.php',
      handler: (ctx) => tokens.once(ctx, () => purchase(ctx.user, packageId(ctx), 'coin')),
    },
  ];
  for (const def of routes) app.route(def);
}

module.exports = { init, TEXT, stampPath };
