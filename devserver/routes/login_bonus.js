'use strict';
// The monthly login bonus: the "login_bonus" object that "town/get_town_data.php" and
// "town/get_category_list.php?a=a" carry, made by `app.state.loginBonus.reply(userId)`.
//
// The first of these replies on a player's day (the server's local date) claims the day: in
// one transaction the day is recorded for the player (at most once: the day is part of the
// key) and today's reward is granted, to the coins or as items. That reply says
// `is_login_bonus: true`; every later one of the same day says false. The object always
// holds the whole month: one entry per day of the month (so exactly one whose "no" is
// today), the rewards of the seven spending stages, and the days claimed this month and last
// month. Every value goes out as text.
//
//   login_bonus.json (optional; without it a small coin calendar)
//     {"days": [reward, …],               day d of a month gives days[(d - 1) mod length]
//      "stages": {"0".."6": [{"reward_image_path", "reward_count": n}, …]},
//      "players": [{"user_master_id": id, "stage": 0..6}]}
//     reward: {"reward_name", "reward_image_path", "reward_image_path_popup",
//              "reward_count": n, "coins": true} or {…, "item_id": id}
//
// "now_stage_id" is the player's spending stage: `app.state.spendingStage(id)` when a family
// keeps it, else the seeded stage, else 0. `app.state.loginBonus.now` gives the current time
// (tests set it to move between days).

const { readOptionalJson } = require('../lib/state');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS login_bonus_claims (
  user_master_id INTEGER NOT NULL,
  day TEXT NOT NULL,
  no INTEGER NOT NULL,
  reward_name TEXT NOT NULL,
  claimed_at TEXT NOT NULL,
  PRIMARY KEY (user_master_id, day)
);
CREATE TABLE IF NOT EXISTS login_bonus_stages (
  user_master_id INTEGER PRIMARY KEY,
  stage INTEGER NOT NULL CHECK (stage BETWEEN 0 AND 6)
);`;

const STAGES = 7;
const DEFAULT_SEED = {
  days: [
    { reward_name: 'コイン', reward_image_path: 'init/LoginBonus/reward/coin.png', reward_image_path_popup: 'init/LoginBonus/reward/coin_popup.png', reward_count: 10, coins: true },
  ],
  stages: {},
};

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const { isId } = require('../lib/ids');
const isStage = (v) => Number.isSafeInteger(v) && v >= 0 && v < STAGES;
const isPath = (v) => typeof v === 'string' && /^(init|download)\/[A-Za-z0-9_./-]+$/.test(v) && !v.split('/').includes('..');
const pad = (n) => String(n).padStart(2, '0');
const dayKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const monthKey = (year, month0) => `${year}-${pad(month0 + 1)}`;
const daysIn = (year, month0) => new Date(year, month0 + 1, 0).getDate();

function fail(message) {
  throw new Error(`login_bonus.json: ${message}`);
}

function loadCalendar(seed, items) {
  const days = seed.days ?? [];
  if (!Array.isArray(days) || days.length === 0) fail('days must list at least one reward');
  days.forEach((r, i) => {
    const where = `day ${i + 1}`;
    if (!r || typeof r.reward_name !== 'string' || !r.reward_name) fail(`${where}: reward_name must be text`);
    if (!isPath(r.reward_image_path) || !isPath(r.reward_image_path_popup)) fail(`${where}: the pictures must lie under init/ or download/`);
    if (!isId(r.reward_count)) fail(`${where}: reward_count must be 1 or more`);
    if ((r.coins === true) === (r.item_id !== undefined)) fail(`${where}: a reward is either coins or an item_id`);
    if (r.item_id !== undefined && !(items && items.known(r.item_id))) fail(`${where}: unknown item_id ${r.item_id}`);
  });
  const stages = [];
  for (let t = 0; t < STAGES; t += 1) {
    const list = seed.stages?.[String(t)] ?? [{ reward_image_path: days[0].reward_image_path, reward_count: days[0].reward_count }];
    if (!Array.isArray(list) || list.length === 0) fail(`stages.${t} must list at least one reward`);
    list.forEach((r, i) => {
      if (!r || !isPath(r.reward_image_path) || !isId(r.reward_count)) fail(`stages.${t} reward ${i}: a picture and a count`);
    });
    stages.push(list);
  }
  return { days, stages };
}

function seedStages(db, seed) {
  const put = db.prepare('INSERT INTO login_bonus_stages (user_master_id, stage) VALUES (?, ?)');
  const seen = new Set();
  (seed.players ?? []).forEach((p, i) => {
    if (!p || !isId(p.user_master_id) || seen.has(p.user_master_id) || !isStage(p.stage)) fail(`player ${i}: a new user_master_id and a stage 0 to 6`);
    seen.add(p.user_master_id);
    put.run(p.user_master_id, p.stage);
  });
}

function init(app) {
  const seed = readOptionalJson(app.state.dataDir, 'login_bonus.json', DEFAULT_SEED);
  const { store, users } = app.state;
  const calendar = loadCalendar(seed, app.state.items);
  const db = store.family('login_bonus', { schema: SCHEMA, seed: (handle) => seedStages(handle, seed) });
  const q = {
    claim: db.prepare(
      'INSERT OR IGNORE INTO login_bonus_claims (user_master_id, day, no, reward_name, claimed_at) VALUES (?, ?, ?, ?, ?)',
    ),
    month: db.prepare(
      "SELECT no, claimed_at, reward_name FROM login_bonus_claims WHERE user_master_id = ? AND substr(day, 1, 7) = ? ORDER BY day",
    ),
    stage: db.prepare('SELECT stage FROM login_bonus_stages WHERE user_master_id = ?'),
  };

  const rewardOf = (no) => calendar.days[(no - 1) % calendar.days.length];
  const stageOf = (id) => {
    const kept = app.state.spendingStage ? app.state.spendingStage(id) : q.stage.get(id)?.stage;
    return isStage(kept) ? kept : 0;
  };
  const logOf = (id, key) =>
    numbered(q.month.all(id, key).map((r) => ({ no: String(r.no), date: r.claimed_at, reward_name: r.reward_name })));

  // Claims today for the player when it is not claimed yet and grants its reward; true
  // when this call claimed it.
  function claimToday(id, now) {
    const no = now.getDate();
    const reward = rewardOf(no);
    const shown = `${pad(now.getMonth() + 1)}/${pad(no)} ${pad(now.getHours())}:${pad(now.getMinutes())}`;
    return store.transaction(() => {
      const name = `${reward.reward_name}×${reward.reward_count}`;
      if (q.claim.run(id, dayKey(now), no, name, shown).changes !== 1) return false;
      if (reward.coins) users.update(id, { coins: (users.get(id)?.coins ?? 0) + reward.reward_count });
      else app.state.items.grant(id, reward.item_id, reward.reward_count);
      return true;
    });
  }

  app.state.loginBonus = {
    now: () => new Date(),
    // The "login_bonus" object of one reply to the player; claims the day on its first reply.
    reply(id) {
      const now = this.now();
      const granted = claimToday(id, now);
      const year = now.getFullYear();
      const month0 = now.getMonth();
      const last = month0 === 0 ? { year: year - 1, month0: 11 } : { year, month0: month0 - 1 };
      const items = [];
      for (let no = 1; no <= daysIn(year, month0); no += 1) {
        const r = rewardOf(no);
        items.push({
          no: String(no),
          reward_image_path: r.reward_image_path,
          reward_count: String(r.reward_count),
          reward_name: r.reward_name,
          reward_image_path_popup: r.reward_image_path_popup,
        });
      }
      const stages = {};
      calendar.stages.forEach((list, t) => {
        stages[String(t)] = numbered(list.map((r) => ({ reward_image_path: r.reward_image_path, reward_count: String(r.reward_count) })));
      });
      return {
        is_login_bonus: granted,
        now_stage_id: String(stageOf(id)),
        month: `${month0 + 1}月のログインボーナス`,
        no: String(now.getDate()),
        login_bonus_item: numbered(items),
        login_bonus_item_stage: stages,
        login_bonus_item_log: { now_month: logOf(id, monthKey(year, month0)), last_month: logOf(id, monthKey(last.year, last.month0)) },
      };
    },
  };
}

module.exports = { init };
