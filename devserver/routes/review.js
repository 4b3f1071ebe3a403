'use strict';
// "review/": the store-review prompt. Asking records a log row and says whether to show
// the prompt: not while the player's next review date lies ahead, never again after the
// player refused or went to the store. The answers are recorded against the log row, which
// must be the player's own.
//
// Seed: data/review.json (optional) {"enabled": bool, "store_url": str,
// "add_next_day_postpone_review": n, "add_next_day_send_low_review": n, "dialogs":
// {"ask_popup_data" | "review_popup_data" | "not_send_popup_data": {"title", "comment",
// "left_button", "right_button"}}}, read at every start.

const { readOptionalJson } = require('../lib/state');

const DAY = 24 * 3600;
const MAX_DAYS = 3650;
const TEXT = { noLog: 'レビューの記録が見つかりません。', badValue: '送信データが正しくありません。' };
const DIALOGS = ['ask_popup_data', 'review_popup_data', 'not_send_popup_data'];

const SCHEMA = `
CREATE TABLE IF NOT EXISTS review_logs (
  review_log_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_master_id INTEGER NOT NULL,
  asked_at INTEGER NOT NULL,
  shown INTEGER NOT NULL,
  star_count INTEGER,
  outcome TEXT,
  add_next_day INTEGER
);
CREATE TABLE IF NOT EXISTS review_players (
  user_master_id INTEGER PRIMARY KEY,
  next_review_at INTEGER NOT NULL DEFAULT 0,
  done INTEGER NOT NULL DEFAULT 0
);`;

const nowSeconds = () => Math.floor(Date.now() / 1000);

function loadSettings(dataDir) {
  const seed = readOptionalJson(dataDir, 'review.json', {});
  const dialog = (d = {}) => ({ title: '', comment: '', left_button: '', right_button: '', ...d });
  const days = (v, name) => {
    if (!Number.isSafeInteger(v) || v < 0 || v > MAX_DAYS) throw new Error(`review.json: ${name} must be 0 to ${MAX_DAYS} days`);
    return v;
  };
  return {
    enabled: seed.enabled !== false,
    store_url: String(seed.store_url ?? ''),
    add_next_day_postpone_review: days(seed.add_next_day_postpone_review ?? 3, 'add_next_day_postpone_review'),
    add_next_day_send_low_review: days(seed.add_next_day_send_low_review ?? 30, 'add_next_day_send_low_review'),
    dialogs: Object.fromEntries(DIALOGS.map((k) => [k, dialog(seed.dialogs?.[k])])),
  };
}

function reviewTables(app) {
  const { store } = app.state;
  const db = store.family('review', { schema: SCHEMA });
  const q = {
    player: db.prepare('SELECT * FROM review_players WHERE user_master_id = ?'),
    ensure: db.prepare('INSERT OR IGNORE INTO review_players (user_master_id) VALUES (?)'),
    log: db.prepare('INSERT INTO review_logs (user_master_id, asked_at, shown) VALUES (?, ?, ?)'),
    getLog: db.prepare('SELECT * FROM review_logs WHERE review_log_id = ?'),
    stars: db.prepare('UPDATE review_logs SET star_count = ? WHERE review_log_id = ?'),
    outcome: db.prepare('UPDATE review_logs SET outcome = ?, add_next_day = ? WHERE review_log_id = ?'),
    done: db.prepare('UPDATE review_players SET done = 1 WHERE user_master_id = ?'),
    next: db.prepare('UPDATE review_players SET next_review_at = ? WHERE user_master_id = ?'),
  };
  return {
    settings: loadSettings(app.state.dataDir),
    ask(userId) {
      return store.transaction(() => {
        q.ensure.run(userId);
        const p = q.player.get(userId);
        const now = nowSeconds();
        const shown = this.settings.enabled && !p.done && p.next_review_at <= now;
        const { lastInsertRowid } = q.log.run(userId, now, shown ? 1 : 0);
        return { id: Number(lastInsertRowid), shown };
      });
    },
    // The log row of the user, or null.
    logOf(userId, idText) {
      if (!/^[1-9][0-9]{0,14}$/.test(idText ?? '')) return null;
      const row = q.getLog.get(Number(idText));
      return row && row.user_master_id === userId ? row : null;
    },
    stars: (id, n) => q.stars.run(n, id),
    finish(userId, id, outcome, days = null) {
      store.transaction(() => {
        q.outcome.run(outcome, days, id);
        if (outcome === 'refused' || outcome === 'store') q.done.run(userId);
        if (days !== null) q.next.run(nowSeconds() + days * DAY, userId);
      });
    },
    player: (userId) => q.player.get(userId),
    log: (id) => q.getLog.get(id),
  };
}

// A handler that first finds the request's own log row.
function withLog(fn) {
  return (ctx) => {
    const { review } = ctx.app.state;
    const log = review.logOf(ctx.user.user_master_id, ctx.params.review_log_id);
    if (!log) return { error_message: TEXT.noLog };
    return fn(ctx, review, log) ?? { error_message: '' };
  };
}

module.exports = {
  init(app) {
    app.state.review = reviewTables(app);
  },
  routes: [
    {
      // Body "user_master_id=<id>".
      path: 'review/get_review_data_and_insert_review_log.php',
      handler(ctx) {
        const { review } = ctx.app.state;
        const s = review.settings;
        const asked = review.ask(ctx.user.user_master_id);
        return {
          review_layer_data: { apper_flg: asked.shown, ...s.dialogs },
          review_log_id: String(asked.id),
          store_url: s.store_url,
          add_next_day_postpone_review: s.add_next_day_postpone_review,
          add_next_day_send_low_review: s.add_next_day_send_low_review,
        };
      },
    },
    {
      // Body "user_master_id=<id>&review_log_id=<s>&star_count=<1..5>".
      path: 'review/update_review_count.php',
      handler: withLog((ctx, review, log) => {
        const n = /^[1-5]$/.test(ctx.params.star_count ?? '') ? Number(ctx.params.star_count) : 0;
        if (!n) return { error_message: TEXT.badValue };
        review.stars(log.review_log_id, n);
        return undefined;
      }),
    },
    {
      path: 'review/update_refuse_review.php',
      handler: withLog((ctx, review, log) => review.finish(ctx.user.user_master_id, log.review_log_id, 'refused')),
    },
    {
      path: 'review/update_go_store.php',
      handler: withLog((ctx, review, log) => review.finish(ctx.user.user_master_id, log.review_log_id, 'store')),
    },
    {
      // "&add_next_day=<days>": ask again that many days from now.
      path: 'review/update_next_review_date.php',
      handler: withLog((ctx, review, log) => {
        const text = ctx.params.add_next_day ?? '';
        const days = /^[0-9]{1,4}$/.test(text) ? Number(text) : -1;
        if (days < 0 || days > MAX_DAYS) return { error_message: TEXT.badValue };
        review.finish(ctx.user.user_master_id, log.review_log_id, 'postponed', days);
        return undefined;
      }),
    },
  ],
};
