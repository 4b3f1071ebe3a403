'use strict';
// The login bonus in the town data: claimed and granted once per player and day, the whole
// month in every reply with exactly one entry for today, the stage lists, this and last
// month's log, every value as text; racing first replies grant once.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { request, basic, seedUsers, SUF, SEED, serverForEachTest } = require('./support/harness');
const { createApp } = require('../lib/app');
const { createLog } = require('../lib/log');

const [alice, bob] = seedUsers();
const seed = JSON.parse(fs.readFileSync(path.join(SEED, 'login_bonus.json'), 'utf8'));
const rewardOf = (no) => seed.days[(no - 1) % seed.days.length];

// Every leaf of the value is text (or the one flag).
function allText(value, where = 'login_bonus') {
  for (const [k, v] of Object.entries(value)) {
    if (k === 'is_login_bonus') continue;
    if (v !== null && typeof v === 'object') allText(v, `${where}.${k}`);
    else assert.equal(typeof v, 'string', `${where}.${k}`);
  }
}

describe('login bonus', () => {
  let srv;
  serverForEachTest((s) => (srv = s));
  const at = (text) => {
    srv.app.state.loginBonus.now = () => new Date(text);
  };
  const townBonus = async (user = alice) => {
    const { json } = await request(`${srv.base}town/get_town_data.php`, {
      body: `user_master_id=${user.user_master_id}&town_id=1&channel_no=1${SUF}`,
      authorization: basic(user.user_master_id, user.password),
    });
    return json.login_bonus;
  };
  const coins = (user = alice) => srv.app.state.users.get(user.user_master_id).coins;
  // How many of the item the player holds, as the item list shows it.
  const itemCount = async (itemId, user = alice) => {
    const { json } = await request(`${srv.base}user/get_user_item_list.php?a=a`, {
      body: `&user_master_id=${user.user_master_id}${SUF}`,
      authorization: basic(user.user_master_id, user.password),
    });
    const row = Object.values(json.user_item_list).find((r) => r.item_id === String(itemId));
    return row ? Number(row.name_and_count.split('×')[1]) : 0;
  };

  it('sends the whole month and grants today only in the first reply of the day', async () => {
    at('2026-12-05T09:30:00');
    const before = coins();
    const first = await townBonus();
    assert.equal(first.is_login_bonus, true);
    allText(first);
    assert.equal(first.no, '5');
    assert.equal(first.month, '12月のログインボーナス');
    assert.equal(first.now_stage_id, String(srv.app.state.spendingStage(alice.user_master_id)), 'the spending stage');
    const days = Object.values(first.login_bonus_item);
    assert.equal(days.length, 31);
    assert.deepEqual(Object.keys(first.login_bonus_item), days.map((_, i) => String(i)), 'numbered from "0"');
    assert.equal(days.filter((d) => d.no === '5').length, 1, 'exactly one entry for today');
    assert.deepEqual(days[4], {
      no: '5',
      reward_image_path: rewardOf(5).reward_image_path,
      reward_count: String(rewardOf(5).reward_count),
      reward_name: rewardOf(5).reward_name,
      reward_image_path_popup: rewardOf(5).reward_image_path_popup,
    });
    assert.deepEqual(Object.keys(first.login_bonus_item_stage), ['0', '1', '2', '3', '4', '5', '6']);
    for (const list of Object.values(first.login_bonus_item_stage)) assert.ok(Object.keys(list).length >= 1);
    assert.deepEqual(first.login_bonus_item_log.now_month, {
      0: { no: '5', date: '12/05 09:30', reward_name: `${rewardOf(5).reward_name}×${rewardOf(5).reward_count}` },
    });
    assert.deepEqual(first.login_bonus_item_log.last_month, {});
    assert.ok(rewardOf(5).coins);
    assert.equal(coins(), before + rewardOf(5).reward_count);

    at('2026-12-05T23:59:00');
    const second = await townBonus();
    assert.equal(second.is_login_bonus, false);
    assert.equal(coins(), before + rewardOf(5).reward_count, 'granted once');
    assert.equal(Object.keys(second.login_bonus_item_log.now_month).length, 1);
    // Another player's day is their own.
    assert.equal((await townBonus(bob)).is_login_bonus, true);
  });

  it('claims each new day, keeps the log by month and gives items', async () => {
    at('2026-11-30T12:00:00');
    assert.equal((await townBonus()).is_login_bonus, true);
    at('2026-12-06T08:00:00');
    const reward = rewardOf(6);
    assert.ok(reward.item_id, 'day 6 gives an item');
    const itemsBefore = await itemCount(reward.item_id);
    const coinsBefore = coins();
    const december = await townBonus();
    assert.equal(december.is_login_bonus, true);
    assert.equal(coins(), coinsBefore, 'an item day gives no coins');
    assert.equal(await itemCount(reward.item_id), itemsBefore + reward.reward_count);
    assert.equal(Object.keys(december.login_bonus_item_log.now_month).length, 1);
    assert.equal(december.login_bonus_item_log.last_month['0'].no, '30');

    at('2027-01-01T00:00:01');
    const january = await townBonus();
    assert.equal(january.is_login_bonus, true);
    assert.equal(january.month, '1月のログインボーナス');
    assert.equal(Object.keys(january.login_bonus_item).length, 31);
    assert.deepEqual(Object.values(january.login_bonus_item_log.last_month).map((e) => e.no), ['6']);
    // February of 2027 has 28 days.
    at('2027-02-28T10:00:00');
    const february = await townBonus();
    assert.equal(Object.keys(february.login_bonus_item).length, 28);
    assert.equal(february.login_bonus_item['27'].no, '28');
  });

  it('sends the spending stage a family keeps, else the seeded one, and 0 for one it cannot show', async () => {
    at('2026-12-09T10:00:00');
    for (const [kept, sent] of [[undefined, '2'], [5, '5'], [0, '0'], [9, '0'], [-1, '0'], ['3', '0']]) {
      if (kept === undefined) delete srv.app.state.spendingStage;
      else srv.app.state.spendingStage = () => kept;
      assert.equal((await townBonus()).now_stage_id, sent, `kept ${kept}`);
    }
  });

  it('follows the spending stage the coin store keeps', async () => {
    at('2026-12-10T10:00:00');
    assert.equal(typeof srv.app.state.spendingStage, 'function', 'the coin store keeps the stage');
    assert.equal((await townBonus(bob)).now_stage_id, String(srv.app.state.spendingStage(bob.user_master_id)));
  });

  it('grants once when first replies of the day race', async () => {
    at('2026-12-07T10:00:00');
    const before = coins();
    const replies = await Promise.all([1, 2, 3, 4, 5].map(() => townBonus()));
    assert.equal(replies.filter((r) => r.is_login_bonus).length, 1);
    assert.equal(coins(), before + rewardOf(7).reward_count);
  });

  it('keeps the claimed days over a restart', async () => {
    at('2026-12-08T10:00:00');
    assert.equal((await townBonus()).is_login_bonus, true);
    const app = createApp({ dataDir: srv.dataDir, log: srv.app.log });
    try {
      app.state.loginBonus.now = () => new Date('2026-12-08T18:00:00');
      assert.equal(app.state.loginBonus.reply(alice.user_master_id).is_login_bonus, false);
    } finally {
      app.state.store.close();
    }
  });

  it('refuses a calendar it cannot send', () => {
    for (const bad of [{ days: [] }, { days: [{ ...seed.days[0], reward_image_path: '../x.png' }] }, { days: [{ ...seed.days[1], item_id: 999 }] }]) {
      const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'qm-lb-'));
      fs.cpSync(SEED, dir, { recursive: true, filter: (f) => !/state\.sqlite|server\.key$/.test(f) });
      fs.writeFileSync(path.join(dir, 'login_bonus.json'), JSON.stringify(bad));
      assert.throws(() => createApp({ dataDir: dir, log: createLog(() => {}) }), /login_bonus\.json/);
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
