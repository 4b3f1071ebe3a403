'use strict';
// "gacha/" endpoints and the coin balance: the offers of each gacha type, the draw and the
// balance the gacha's choice page reloads after a purchase. The offers, the pickups and the
// prize pools come from data/gacha.json (optional; without it nothing is held); the players'
// tickets, the vip flags and the parts a draw grants live in the store.
//
//   gacha.json  {"vip_gacha_error_message": text,
//                "types": {"<free|normal|season|vip>": {"held": bool, "vip"?: bool,
//                          "pickups": [{"no": n, "set_body": {"man": bool, "woman": bool}}]}},
//                "offers": [{"gacha_id": n, "gacha_type", "pull_type": "ticket"|"coin",
//                            "coin"?: price, "count"?: tickets per draw, "draws": 1|10,
//                            "banner_image_path", "button_image_path", "button_image_path_gray",
//                            "confirm_gacha_message", "pool": [{"no": n, "parts"}]}],
//                "players": [{"user_master_id": id, "tickets": {"<type>": n}, "vip"?: bool}]}
//
// A draw (spending; a repeated request token gets the first reply, see lib/request-tokens.js)
// checks that the offer exists, that its type is held and, for a vip type, that the player
// has the vip flag; then, in one transaction, takes the price in coins or the tickets and
// grants `draws` prizes from the pool into the owned parts of the avatar family (so the
// dress-up list, "user/get_user_avatar_list.php", shows them).

const crypto = require('crypto');
const { readOptionalJson } = require('../lib/state');
const { requestTokens } = require('../lib/request-tokens');

const TYPES = ['free', 'normal', 'season', 'vip'];
const PARTS = ['head', 'upper_body', 'lower_body', 'set_body'];

const TEXT = {
  unknown: 'このガチャは現在開催しておりません。',
  notEnoughCoin: 'コインが足りません。コインを購入しますか？',
  notEnoughTicket: 'チケットが足りません。',
};

// What the draw animation and the results load (shipped files of the app).
const ANIMATION = {
  back_image_path: 'init/Gacha/animation/back_gacha_animation.png',
  tap_animation_path: 'init/Gacha/animation/tap.ssbp',
  tap_animation_data_key: 'tap',
  gacha_animation_path: 'init/Gacha/animation/gacha_draw.ssbp',
  gacha_animation_data_key: 'gacha_draw',
  gacha_animation_mp3: 'init/Gacha/animation/gacha_draw.mp3',
  capsule_open_animation_path: 'init/Gacha/animation/capsule_open.ssbp',
  capsule_open_animation_data_key: 'capsule_open',
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS gacha_tickets (
  user_master_id INTEGER NOT NULL,
  gacha_type TEXT NOT NULL,
  count INTEGER NOT NULL CHECK (count >= 0),
  PRIMARY KEY (user_master_id, gacha_type)
);
CREATE TABLE IF NOT EXISTS gacha_vip_players (
  user_master_id INTEGER PRIMARY KEY
);`;

// Lists in HTTP replies are objects keyed "0", "1", …
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const { isId } = require('../lib/ids');
const isCount = (v) => Number.isSafeInteger(v) && v >= 0;
const isText = (v) => typeof v === 'string';
// A picture of the app or of the downloads, never outside them.
const isPath = (v) => isText(v) && /^(init|download)\/[A-Za-z0-9_./-]+$/.test(v) && !v.split('/').includes('..');

function fail(message) {
  throw new Error(`gacha.json: ${message}`);
}

function loadCatalogue(seed) {
  const types = {};
  for (const name of TYPES) {
    const t = seed.types?.[name] ?? { held: false, pickups: [] };
    const pickups = t.pickups ?? [];
    if (!Array.isArray(pickups)) fail(`types.${name}.pickups must be a list`);
    pickups.forEach((p, i) => {
      if (!p || !isId(p.no)) fail(`types.${name} pickup ${i}: no must be a costume number`);
    });
    if (t.held && pickups.length === 0) fail(`types.${name}: a held type needs at least one pickup`);
    types[name] = { held: t.held === true, vip: t.vip === true, pickups };
  }
  const offers = new Map();
  const perType = Object.fromEntries(TYPES.map((name) => [name, []]));
  (seed.offers ?? []).forEach((o, i) => {
    const where = `offer ${i}`;
    if (!o || !isId(o.gacha_id) || offers.has(o.gacha_id)) fail(`${where}: gacha_id must be a new id`);
    if (!TYPES.includes(o.gacha_type)) fail(`${where}: unknown gacha_type ${o.gacha_type}`);
    if (!['ticket', 'coin'].includes(o.pull_type)) fail(`${where}: pull_type must be "ticket" or "coin"`);
    if (o.pull_type === 'coin' ? !isCount(o.coin) : !isId(o.count)) fail(`${where}: a coin offer needs coin, a ticket offer count`);
    if (![1, 10].includes(o.draws)) fail(`${where}: draws must be 1 or 10`);
    for (const key of ['banner_image_path', 'button_image_path', 'button_image_path_gray']) {
      if (!isPath(o[key])) fail(`${where}: ${key} must be a picture under init/ or download/`);
    }
    if (!isText(o.confirm_gacha_message)) fail(`${where}: confirm_gacha_message must be text`);
    if (!Array.isArray(o.pool) || o.pool.length === 0 || !o.pool.every((p) => p && isId(p.no) && PARTS.includes(p.parts))) {
      fail(`${where}: pool must list prizes {no, parts}`);
    }
    offers.set(o.gacha_id, o);
    perType[o.gacha_type].push(o);
  });
  for (const name of TYPES) {
    if (perType[name].length > 3) fail(`types.${name}: at most three offers`);
    if (types[name].held && !perType[name].some((o) => o.pull_type === 'ticket')) fail(`types.${name}: a held type needs a ticket offer`);
  }
  // Offers of a type that is not held are not listed: the type then counts as not held.
  const listed = [...offers.values()].filter((o) => types[o.gacha_type].held);
  return { types, offers, listed, vipMessage: isText(seed.vip_gacha_error_message) ? seed.vip_gacha_error_message : '' };
}

function seedTables(db, seed) {
  const ticket = db.prepare('INSERT INTO gacha_tickets (user_master_id, gacha_type, count) VALUES (?, ?, ?)');
  const vip = db.prepare('INSERT INTO gacha_vip_players (user_master_id) VALUES (?)');
  const seen = new Set();
  (seed.players ?? []).forEach((p, i) => {
    if (!p || !isId(p.user_master_id) || seen.has(p.user_master_id)) fail(`player ${i}: user_master_id must be a new id`);
    seen.add(p.user_master_id);
    for (const [type, count] of Object.entries(p.tickets ?? {})) {
      if (!TYPES.includes(type) || !isCount(count)) fail(`player ${i}: tickets must map gacha types to counts`);
      ticket.run(p.user_master_id, type, count);
    }
    if (p.vip === true) vip.run(p.user_master_id);
  });
}

function init(app) {
  const seed = readOptionalJson(app.state.dataDir, 'gacha.json', {});
  const catalogue = loadCatalogue(seed);
  const { store, users, looks } = app.state;
  if (!looks) throw new Error('gacha: the avatar family (routes/avatar.js) keeps the owned parts and must load first');
  const db = store.family('gacha', { schema: SCHEMA, seed: (handle) => seedTables(handle, seed) });
  const tokens = requestTokens(store);
  const q = {
    ticket: db.prepare('SELECT count FROM gacha_tickets WHERE user_master_id = ? AND gacha_type = ?'),
    setTicket: db.prepare(
      `INSERT INTO gacha_tickets (user_master_id, gacha_type, count) VALUES (?, ?, ?)
       ON CONFLICT (user_master_id, gacha_type) DO UPDATE SET count = excluded.count`,
    ),
    vip: db.prepare('SELECT 1 FROM gacha_vip_players WHERE user_master_id = ?'),
  };
  const ticketsOf = (id, type) => q.ticket.get(id, type)?.count ?? 0;
  const isVip = (id) => q.vip.get(id) !== undefined;

  function listReply(user) {
    const id = user.user_master_id;
    const entry = (o) => ({
      gacha_type: o.gacha_type,
      gacha_id: String(o.gacha_id),
      pull_type: o.pull_type,
      coin: String(o.coin ?? 0),
      ticket_count: String(ticketsOf(id, o.gacha_type)),
      count: String(o.count ?? 0),
      banner_image_path: o.banner_image_path,
      button_image_path: o.button_image_path,
      button_image_path_gray: o.button_image_path_gray,
      confirm_gacha_message: o.confirm_gacha_message,
    });
    const pickups = {};
    for (const name of TYPES) {
      const t = catalogue.types[name];
      pickups[name] = numbered(
        t.held
          ? t.pickups.map((p) => ({
              no: String(p.no),
              man_set_body_flg: p.set_body?.man ? 'Y' : 'N',
              woman_set_body_flg: p.set_body?.woman ? 'Y' : 'N',
            }))
          : [],
      );
    }
    return {
      sex: user.sex === 2 ? '2' : '1',
      coin: String(users.get(id)?.coins ?? 0),
      vip_gacha_flg: isVip(id),
      vip_gacha_error_message: catalogue.vipMessage,
      gacha_list: numbered(catalogue.listed.map(entry)),
      pickup_clothes_list: pickups,
    };
  }

  // Runs inside the token's transaction: every check reads the state it then changes.
  function draw(user, gachaId) {
    const id = user.user_master_id;
    const offer = catalogue.offers.get(gachaId);
    const type = offer && catalogue.types[offer.gacha_type];
    if (!offer || !type.held || (type.vip && !isVip(id))) return { error_message: TEXT.unknown, error_type: 'not_held' };
    if (offer.pull_type === 'coin') {
      const coins = users.get(id)?.coins ?? 0;
      if (coins < offer.coin) return { error_message: TEXT.notEnoughCoin, error_type: 'not_enough_coin' };
      users.update(id, { coins: coins - offer.coin });
    } else {
      const held = ticketsOf(id, offer.gacha_type);
      if (held < offer.count) return { error_message: TEXT.notEnoughTicket, error_type: 'not_enough_ticket' };
      q.setTicket.run(id, offer.gacha_type, held - offer.count);
    }
    const won = [];
    for (let i = 0; i < offer.draws; i++) {
      const prize = offer.pool[crypto.randomInt(offer.pool.length)];
      looks.grant(id, prize.parts, prize.no);
      won.push({ no: String(prize.no), parts: prize.parts });
    }
    return { error_message: '', error_type: '', result_list: numbered(won), gacha_animation_data: { ...ANIMATION } };
  }

  const routes = [
    {
      // Body "user_master_id=<id>": the offers, pickups, tickets and balance. No error field.
      path: 'gacha/get_gacha_list.php',
      handler: (ctx) => listReply(ctx.user),
    },
    {
      // Body "user_master_id=<id>&gacha_id=<n>": one draw, charged once per request token.
      path: 'gacha/gacha.php',
      handler(ctx) {
        const gachaId = /^[0-9]{1,9}$/.test(ctx.params.gacha_id ?? '') ? Number(ctx.params.gacha_id) : 0;
        return tokens.once(ctx, () => draw(ctx.user, gachaId));
      },
    },
  ];
  // The balance; the dress-up family may already answer it, with the same reply.
  if (!app.routes.has('user/get_coin_data.php')) {
    routes.push({
      // "?", body "&user_master_id=<id>": the coin balance, as text.
      path: 'user/get_coin_data.php',
      refusal: 'flag',
      handler: (ctx) => ({ error: false, coin: String(users.get(ctx.user.user_master_id)?.coins ?? 0) }),
    });
  }
  for (const def of routes) app.route(def);
}

module.exports = { init, TEXT, ANIMATION };
