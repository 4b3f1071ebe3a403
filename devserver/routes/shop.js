'use strict';
// The coin store: the pay check, the product list by age bracket with the monthly spending
// stage, last month's stage bonus, the stage update after a purchase, and the stand-in
// store that issues and verifies purchase receipts.
//
// No request of the game says what was bought ("stage/update_user_stage_data.php" carries
// the user id alone), so coins and spending come only from a verified receipt:
//   1. the billing stand-in asks "dev/store_purchase.php" (as the player) for a receipt of a
//      product: {product_id, account, purchase_token, purchase_time}, base64url of its JSON,
//      signed with an HMAC under the server's key, which nothing outside the server holds;
//   2. it posts the receipt with the player's id and password to "dev/verify_purchase.php",
//      which checks the signature, the account (the authenticated player and no other),
//      the product and the month's cap of the player's bracket, and then, in one
//      transaction, credits the product's coins with the bonus, adds the price to the
//      month's spending and remembers the token with its answer. A token met again gets
//      that first answer and credits nothing; a forged or altered receipt is refused.
//   3. only a verified purchase lets the stand-in report success to the game, whose stage
//      update then reports each verified purchase's stage change once.
//
// The stages (0 to 6) follow the month's verified spending against the thresholds of
// data/shop.json; each stage raises the bonus coins of later purchases, and last month's
// stage keeps its bonus for this month. Months are calendar months in UTC.
//
//   shop.json  {"pay_check": bool, "pay_check_closed_user_master_ids": [id],
//               "caps": [null | yen per bracket 0, 1, 2],
//               "stages": [{"threshold": yen, "bonus_percentage": n}] (stage 0 first, 7 of them),
//               "products": [{"product_id", "name", "price": yen, "coins": n, "bonus_percentage"?: n}]}

const crypto = require('crypto');
const { readOptionalJson } = require('../lib/state');

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const yen = (n) => n.toLocaleString('en-US');

const TEXT = {
  unknownProduct: 'この商品は販売していません。',
  badReceipt: '購入を確認できませんでした。',
  otherAccount: 'この購入は別のアカウントのものです。',
  overLimit: (cap) => `今月の購入上限（${yen(cap)}円）を超えるため購入できません。`,
};

const DEFAULT = {
  pay_check: true,
  pay_check_closed_user_master_ids: [],
  caps: [null, 20000, 5000],
  stages: [
    { threshold: 0, bonus_percentage: 0 },
    { threshold: 500, bonus_percentage: 2 },
    { threshold: 1500, bonus_percentage: 4 },
    { threshold: 3000, bonus_percentage: 6 },
    { threshold: 6000, bonus_percentage: 8 },
    { threshold: 10000, bonus_percentage: 10 },
    { threshold: 20000, bonus_percentage: 15 },
  ],
  products: [
    { product_id: 'coin_120', name: 'コイン50枚', price: 120, coins: 50 },
    { product_id: 'coin_480', name: 'コイン220枚', price: 480, coins: 200, bonus_percentage: 10 },
    { product_id: 'coin_980', name: 'コイン480枚', price: 980, coins: 400, bonus_percentage: 20 },
    { product_id: 'coin_2000', name: 'コイン1000枚', price: 2000, coins: 800, bonus_percentage: 25 },
    { product_id: 'coin_4800', name: 'コイン2500枚', price: 4800, coins: 1900, bonus_percentage: 30 },
    { product_id: 'coin_9800', name: 'コイン5500枚', price: 9800, coins: 3800, bonus_percentage: 45 },
  ],
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS shop_brackets (
  user_master_id INTEGER PRIMARY KEY,
  bracket INTEGER NOT NULL CHECK (bracket BETWEEN 0 AND 2)
);
CREATE TABLE IF NOT EXISTS shop_pay_closed (
  user_master_id INTEGER PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS shop_receipts (
  purchase_token TEXT PRIMARY KEY,
  user_master_id INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  answer TEXT NOT NULL,
  credited INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS shop_spending (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purchase_token TEXT NOT NULL UNIQUE,
  user_master_id INTEGER NOT NULL,
  month TEXT NOT NULL,
  price INTEGER NOT NULL CHECK (price >= 0),
  spent_before INTEGER NOT NULL,
  reported INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS shop_last_month_shown (
  user_master_id INTEGER NOT NULL,
  month TEXT NOT NULL,
  PRIMARY KEY (user_master_id, month)
);`;

function fail(message) {
  throw new Error(`shop.json: ${message}`);
}
const isWhole = (v) => Number.isSafeInteger(v) && v >= 0;

function loadCatalogue(seed) {
  const c = { ...DEFAULT, ...seed };
  if (typeof c.pay_check !== 'boolean') fail('pay_check must be true or false');
  if (!Array.isArray(c.caps) || c.caps.length !== 3 || !c.caps.every((v) => v === null || isWhole(v))) {
    fail('caps must be three yen amounts or null');
  }
  if (!Array.isArray(c.stages) || c.stages.length !== 7) fail('stages must list stages 0 to 6');
  c.stages.forEach((s, i) => {
    if (!isWhole(s.threshold) || !isWhole(s.bonus_percentage)) fail(`stage ${i} needs threshold and bonus_percentage`);
    if (i === 0 ? s.threshold !== 0 : s.threshold <= c.stages[i - 1].threshold) fail('stage thresholds must rise from 0');
  });
  const products = new Map();
  for (const p of c.products) {
    if (typeof p.product_id !== 'string' || !/^[A-Za-z0-9_.]{1,64}$/.test(p.product_id)) fail('a product_id is malformed');
    if (typeof p.name !== 'string' || !isWhole(p.price) || !isWhole(p.coins) || !isWhole(p.bonus_percentage ?? 0)) {
      fail(`product ${p.product_id} needs name, price and coins`);
    }
    if (products.has(p.product_id)) fail(`product ${p.product_id} is listed twice`);
    products.set(p.product_id, { bonus_percentage: 0, ...p });
  }
  if (!Array.isArray(c.pay_check_closed_user_master_ids) || !c.pay_check_closed_user_master_ids.every(Number.isSafeInteger)) {
    fail('pay_check_closed_user_master_ids must list user ids');
  }
  return { payCheck: c.pay_check, closed: c.pay_check_closed_user_master_ids, caps: c.caps, stages: c.stages, products };
}

// "YYYY-MM" of a date in UTC, and of the month before.
const monthOf = (date) => date.toISOString().slice(0, 7);
function previousMonth(month) {
  const [y, m] = month.split('-').map(Number);
  return m === 1 ? `${y - 1}-12` : `${y}-${String(m - 1).padStart(2, '0')}`;
}

const medal = (stage) => `init/Purchase/Stage/medal${stage}.png`;
const smallMedal = (stage) => `init/Purchase/Stage/medal${stage}_s.png`;
const rewardPicture = (stage) => `init/Purchase/Stage/reward_bonus${stage}.png`;

function init(app) {
  const { store, users, serverKey } = app.state;
  const catalogue = loadCatalogue(readOptionalJson(app.state.dataDir, 'shop.json', {}));
  const db = store.family('shop', {
    schema: SCHEMA,
    seed(db) {
      const close = db.prepare('INSERT OR IGNORE INTO shop_pay_closed (user_master_id) VALUES (?)');
      for (const id of catalogue.closed) close.run(id);
    },
  });
  const q = {
    bracket: db.prepare('SELECT bracket FROM shop_brackets WHERE user_master_id = ?'),
    setBracket: db.prepare(
      'INSERT INTO shop_brackets (user_master_id, bracket) VALUES (?, ?) ON CONFLICT(user_master_id) DO UPDATE SET bracket = excluded.bracket',
    ),
    payClosed: db.prepare('SELECT 1 FROM shop_pay_closed WHERE user_master_id = ?'),
    closePay: db.prepare('INSERT OR IGNORE INTO shop_pay_closed (user_master_id) VALUES (?)'),
    openPay: db.prepare('DELETE FROM shop_pay_closed WHERE user_master_id = ?'),
    spent: db.prepare('SELECT COALESCE(SUM(price), 0) AS yen FROM shop_spending WHERE user_master_id = ? AND month = ?'),
    receipt: db.prepare('SELECT user_master_id, answer FROM shop_receipts WHERE purchase_token = ?'),
    addReceipt: db.prepare(
      'INSERT INTO shop_receipts (purchase_token, user_master_id, product_id, answer, credited) VALUES (?, ?, ?, ?, ?)',
    ),
    addSpending: db.prepare(
      'INSERT INTO shop_spending (purchase_token, user_master_id, month, price, spent_before) VALUES (?, ?, ?, ?, ?)',
    ),
    unreported: db.prepare(
      'SELECT id, month, price, spent_before FROM shop_spending WHERE user_master_id = ? AND reported = 0 ORDER BY id',
    ),
    markReported: db.prepare('UPDATE shop_spending SET reported = 1 WHERE user_master_id = ? AND reported = 0'),
    lastMonthShown: db.prepare('SELECT 1 FROM shop_last_month_shown WHERE user_master_id = ? AND month = ?'),
    markLastMonthShown: db.prepare('INSERT OR IGNORE INTO shop_last_month_shown (user_master_id, month) VALUES (?, ?)'),
  };

  const now = () => app.state.shopClock?.() ?? new Date();
  const bracketOf = (id) => q.bracket.get(id)?.bracket ?? 2; // none chosen yet: the strictest cap
  const spentIn = (id, month) => q.spent.get(id, month).yen;

  // The stage of a month's spending and the percentage of the way to the next one.
  function stageOf(spent) {
    let stage = 0;
    while (stage < 6 && spent >= catalogue.stages[stage + 1].threshold) stage++;
    if (stage === 6) return { stage, percent: 100, toNext: 0 };
    const from = catalogue.stages[stage].threshold;
    const to = catalogue.stages[stage + 1].threshold;
    return { stage, percent: Math.floor(((spent - from) * 100) / (to - from)), toNext: to - spent };
  }
  // The bonus of this month's stage, or of last month's when that one was higher.
  function stageBonus(id, month) {
    const current = catalogue.stages[stageOf(spentIn(id, month)).stage].bonus_percentage;
    const last = catalogue.stages[stageOf(spentIn(id, previousMonth(month))).stage].bonus_percentage;
    return Math.max(current, last);
  }
  function offer(product, bonus) {
    const percent = product.bonus_percentage + bonus;
    return { percent, coins: product.coins + Math.floor((product.coins * percent) / 100) };
  }

  function shopList(ctx) {
    const id = ctx.user.user_master_id;
    const flags = ['flg_age_over_20', 'flg_age_between_16_19', 'flg_age_under_15'];
    const chosen = flags.findIndex((f) => ctx.params[f] === 'true');
    if (chosen >= 0) q.setBracket.run(id, chosen);
    const month = monthOf(now());
    const spent = spentIn(id, month);
    const cap = catalogue.caps[bracketOf(id)];
    const here = stageOf(spent);
    const bonus = stageBonus(id, month);
    const progress =
      here.stage === 6
        ? { message_type: 'simple_label', message: '最高ステージに到達しています', progress_percentage: 100 }
        : {
            message_type: 'three_labels',
            message1: `ステージ${here.stage + 1}まであと`,
            message2: `${yen(here.toNext)}円`,
            message3: 'です',
            progress_percentage: here.percent,
          };
    const items = [...catalogue.products.values()].map((p) => {
      const o = offer(p, bonus);
      const reaches = stageOf(spent + p.price).stage;
      const over = cap !== null && spent + p.price > cap;
      return {
        name: p.name,
        price: String(p.price),
        product_id: p.product_id,
        coin_illust_image_path: `init/Purchase/Item/coin_illust${Math.min(6, [...catalogue.products.keys()].indexOf(p.product_id) + 1)}.png`,
        small_stage_medal_image_path: reaches > here.stage ? smallMedal(reaches) : '',
        bonus_up_flg: bonus > 0,
        is_over_limit: over,
        message_over_limit: over ? TEXT.overLimit(cap) : '',
        bonus_coin_percentage: o.percent,
        sum_coin_and_bonus: o.coins,
      };
    });
    return {
      stage_data: {
        stage_progress_data: progress,
        stage_medal_thumb_now: medal(here.stage),
        stage_medal_thumb_next: medal(Math.min(6, here.stage + 1)),
      },
      shop_item_list: numbered(items),
    };
  }

  // Shown once a month, on the first store opening after a month that reached a stage.
  function lastMonthBonus(ctx) {
    const id = ctx.user.user_master_id;
    const month = monthOf(now());
    const last = stageOf(spentIn(id, previousMonth(month))).stage;
    if (last === 0 || q.lastMonthShown.get(id, month)) return { last_month_bonus_popup_layer_data: { apper_flg: false } };
    q.markLastMonthShown.run(id, month);
    return {
      last_month_bonus_popup_layer_data: {
        apper_flg: true,
        message_reward_reason: `先月はステージ${last}に到達しました`,
        list: numbered([
          {
            image_path: medal(last),
            message1: '今月のステージは0から始まります',
            message2: `コイン購入ボーナス+${catalogue.stages[last].bonus_percentage}%`,
            message3: 'は今月も続きます',
          },
        ]),
      },
    };
  }

  // The stage changes of the verified purchases not reported yet, each reported once.
  function stageUpdate(ctx) {
    const id = ctx.user.user_master_id;
    return store.transaction(() => {
      const rows = q.unreported.all(id);
      const closed = {
        appear_stage_popup_flg: false,
        stage_progress_popup_layer_data: { message_description: '', message_progress: '', list: {} },
        stage_up_popup_layer_data: { apper_flg: false },
        stage_reward_popup_layer_data: { apper_flg: false, list: {} },
      };
      if (rows.length === 0) return closed;
      q.markReported.run(id);
      // Within this month only: earlier months' purchases are reported as done.
      const month = monthOf(now());
      const mine = rows.filter((r) => r.month === month);
      if (mine.length === 0) return closed;
      const before = stageOf(mine[0].spent_before);
      const last = mine[mine.length - 1];
      const after = stageOf(last.spent_before + last.price);
      const steps = [];
      for (let s = before.stage; s <= after.stage && s < 6; s++) {
        steps.push({
          stage_medal_thumb_before: medal(s),
          stage_medal_thumb_after: medal(s + 1),
          percent_before: s === before.stage ? before.percent : 0,
          percent_after: s === after.stage ? after.percent : 100,
        });
      }
      if (steps.length === 0) steps.push({ stage_medal_thumb_before: medal(6), stage_medal_thumb_after: medal(6), percent_before: 100, percent_after: 100 });
      const reached = [];
      for (let s = before.stage + 1; s <= after.stage; s++) reached.push(s);
      const bonusOf = (s) => catalogue.stages[s].bonus_percentage;
      return {
        appear_stage_popup_flg: true,
        stage_progress_popup_layer_data: {
          message_description: '今月の購入でステージが進みました',
          message_progress: after.stage === 6 ? '最高ステージに到達しています' : `ステージ${after.stage + 1}まであと${yen(after.toNext)}円`,
          list: numbered(steps),
        },
        stage_up_popup_layer_data: reached.length
          ? {
              apper_flg: true,
              stage_medal_image_path: medal(after.stage),
              message1: `ステージ${after.stage}に到達しました！`,
              message2: `コイン購入ボーナス+${bonusOf(after.stage)}%`,
              message3: 'が付きます',
            }
          : { apper_flg: false },
        stage_reward_popup_layer_data: {
          apper_flg: reached.length > 0,
          list: numbered(
            reached.map((s) => ({
              message_reward_reason: `ステージ${s}到達特典`,
              image_path: rewardPicture(s),
              message_type: 'two_labels',
              message4: `コイン購入ボーナス+${bonusOf(s)}%`,
              message5: '今月と来月のコイン購入に付きます',
            })),
          ),
        },
      };
    });
  }

  // --- The stand-in store ---

  const sign = (text) => crypto.createHmac('sha256', serverKey).update(`store receipt\0${text}`).digest('hex');

  function issueReceipt(ctx) {
    const product = catalogue.products.get(ctx.params.product_id ?? '');
    if (!product) return { error_message: TEXT.unknownProduct };
    const receipt = Buffer.from(
      JSON.stringify({
        product_id: product.product_id,
        account: ctx.user.user_master_id,
        purchase_token: crypto.randomBytes(16).toString('hex'),
        purchase_time: now().getTime(),
      }),
    ).toString('base64url');
    return { error_message: '', receipt, signature: sign(receipt) };
  }

  // {receipt} of a genuine receipt, or null.
  function openReceipt(receiptText, signature) {
    if (typeof receiptText !== 'string' || !/^[A-Za-z0-9_-]{1,2048}$/.test(receiptText)) return null;
    if (typeof signature !== 'string' || !/^[0-9a-f]{64}$/.test(signature)) return null;
    if (!crypto.timingSafeEqual(Buffer.from(sign(receiptText), 'hex'), Buffer.from(signature, 'hex'))) return null;
    let receipt;
    try {
      receipt = JSON.parse(Buffer.from(receiptText, 'base64url').toString('utf8'));
    } catch {
      return null;
    }
    if (!receipt || typeof receipt.product_id !== 'string' || !Number.isSafeInteger(receipt.account)) return null;
    if (typeof receipt.purchase_token !== 'string' || !/^[0-9a-f]{32}$/.test(receipt.purchase_token)) return null;
    return receipt;
  }

  function verify(ctx) {
    const id = ctx.user.user_master_id;
    const receipt = openReceipt(ctx.params.receipt, ctx.params.signature);
    if (!receipt) return { verified: false, error_message: TEXT.badReceipt };
    if (receipt.account !== id) return { verified: false, error_message: TEXT.otherAccount };
    return store.transaction(() => {
      const seen = q.receipt.get(receipt.purchase_token);
      if (seen) return JSON.parse(seen.answer);
      const product = catalogue.products.get(receipt.product_id);
      if (!product) return { verified: false, error_message: TEXT.unknownProduct };
      const month = monthOf(now());
      const spent = spentIn(id, month);
      const cap = catalogue.caps[bracketOf(id)];
      let answer;
      if (cap !== null && spent + product.price > cap) {
        answer = { verified: false, error_message: TEXT.overLimit(cap) };
      } else {
        const { coins } = offer(product, stageBonus(id, month));
        const balance = (users.get(id)?.coins ?? 0) + coins;
        users.update(id, { coins: balance });
        q.addSpending.run(receipt.purchase_token, id, month, product.price, spent);
        answer = { verified: true, error_message: '', product_id: product.product_id, credited: coins, coin: String(balance) };
      }
      q.addReceipt.run(receipt.purchase_token, id, product.product_id, JSON.stringify(answer), answer.verified ? 1 : 0);
      return answer;
    });
  }

  // For the tests: close or open the pay check of one player. (A test may also set
  // app.state.shopClock, a function giving the Date that decides the month.)
  app.state.shop = {
    setPayCheck(id, open) {
      (open ? q.openPay : q.closePay).run(id);
    },
    catalogue,
  };
  // The player's spending stage this month (the login bonus sends it as "now_stage_id").
  app.state.spendingStage = (id) => stageOf(spentIn(id, monthOf(now()))).stage;

  const routes = [
    {
      path: 'user/pay_check.php',
      refusal: 'payCheck',
      handler: (ctx) => ({ check_flg: catalogue.payCheck && !q.payClosed.get(ctx.user.user_master_id) }),
    },
    { path: 'user/get_shop_item_list.php', handler: shopList },
    { path: 'stage/get_last_month_bonus_data.php', handler: lastMonthBonus },
    { path: 'stage/update_user_stage_data.php', handler: stageUpdate },
    { path: 'dev/store_purchase.php', handler: issueReceipt },
    { path: 'dev/verify_purchase.php', refusal: 'verify', handler: verify },
  ];
  for (const def of routes) app.route(def);
}

module.exports = { init, TEXT };
