'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { serverForEachTest, request, basic, seededUser: byId, SUF, assertFieldTypes } = require('./support/harness');

const auth = (id) => basic(id, byId(id).password);
const FLAGS = ['&flg_age_over_20=true', '&flg_age_between_16_19=true', '&flg_age_under_15=true'];

describe('coin store endpoints', () => {
  let srv;
  let clock;
  serverForEachTest((s) => (srv = s), () => {
    clock = new Date(Date.UTC(2026, 11, 15));
    return { setup: (app) => (app.state.shopClock = () => clock) };
  });

  const post = async (path, id, body = '', authorization = auth(id)) =>
    (await request(`${srv.base}${path}`, { body: `user_master_id=${id}${body}${SUF}`, authorization })).json;
  const shopList = (id, bracket) => post('user/get_shop_item_list.php', id, FLAGS[bracket]);
  const coins = (id) => srv.app.state.users.get(id).coins;
  const receiptFor = async (id, productId) => {
    const r = await post('dev/store_purchase.php', id, `&product_id=${productId}`);
    assert.equal(r.error_message, '');
    return r;
  };
  const verify = (id, receipt, signature, password = byId(id).password) =>
    post('dev/verify_purchase.php', id, `&password=${password}&receipt=${receipt}&signature=${signature}`);
  const buy = async (id, productId) => {
    const r = await receiptFor(id, productId);
    return verify(id, r.receipt, r.signature);
  };

  it('answers the pay check, closed per player and for a wrong credential', async () => {
    assert.deepEqual(await post('user/pay_check.php', 1), { check_flg: true });
    srv.app.state.shop.setPayCheck(1, false);
    assert.deepEqual(await post('user/pay_check.php', 1), { check_flg: false });
    assert.deepEqual(await post('user/pay_check.php', 2), { check_flg: true });
    assert.deepEqual(await post('user/pay_check.php', 2, '', basic(2, 'wrongpassword1')), { check_flg: false });
  });

  it('lists the products with numbers as numbers and keeps the bracket chosen', async () => {
    const reply = await shopList(3, 0);
    const items = Object.values(reply.shop_item_list);
    assert.ok(items.length >= 3);
    for (const item of items) {
      assertFieldTypes(item, { price: 'string', bonus_coin_percentage: 'number', sum_coin_and_bonus: 'number', is_over_limit: 'boolean', bonus_up_flg: 'boolean' });
    }
    assert.equal(typeof reply.stage_data.stage_progress_data.progress_percentage, 'number');
    assert.equal(reply.stage_data.stage_medal_thumb_now, 'init/Purchase/Stage/medal0.png');
    // The bracket stays for the verification, which has no flag of its own.
    await shopList(3, 2);
    const big = await buy(3, 'coin_9800');
    assert.equal(big.verified, false);
    assert.match(big.error_message, /5,000円/);
  });

  it('credits a verified receipt once, and the same receipt again credits nothing', async () => {
    await shopList(1, 0);
    const before = coins(1);
    const r = await receiptFor(1, 'coin_120');
    const first = await verify(1, r.receipt, r.signature);
    assert.equal(first.verified, true);
    assert.equal(first.product_id, 'coin_120');
    assert.equal(coins(1), before + first.credited);
    assert.ok(first.credited >= 50);
    const again = await verify(1, r.receipt, r.signature);
    assert.deepEqual(again, first, 'the first answer');
    assert.equal(coins(1), before + first.credited);
    // The balance the coin widget reads.
    const balance = await request(`${srv.base}user/get_coin_data.php?`, { body: `&user_master_id=1${SUF}`, authorization: auth(1) });
    assert.equal(balance.json.coin, String(before + first.credited));
  });

  it('refuses forged, altered and other accounts\' receipts', async () => {
    await shopList(1, 0);
    await shopList(2, 0);
    const before = [coins(1), coins(2)];
    const r = await receiptFor(1, 'coin_120');
    const decoded = JSON.parse(Buffer.from(r.receipt, 'base64url').toString('utf8'));
    const reencode = (change) => Buffer.from(JSON.stringify({ ...decoded, ...change })).toString('base64url');
    const cases = [
      ['a forged signature', 1, r.receipt, 'f'.repeat(64)],
      ['another product', 1, reencode({ product_id: 'coin_9800' }), r.signature],
      ['another account in the receipt', 2, reencode({ account: 2 }), r.signature],
      ['another player posting it', 2, r.receipt, r.signature],
      ['no signature', 1, r.receipt, ''],
    ];
    for (const [title, id, receipt, signature] of cases) {
      const answer = await verify(id, receipt, signature);
      assert.equal(answer.verified, false, title);
      assert.notEqual(answer.error_message, '', title);
    }
    const wrongPassword = await verify(1, r.receipt, r.signature, 'wrongpassword1');
    assert.equal(wrongPassword.verified, false, 'the body password must be the player\'s');
    assert.deepEqual([coins(1), coins(2)], before, 'nothing credited');
    // The genuine receipt still works afterwards, for its own account.
    assert.equal((await verify(1, r.receipt, r.signature)).verified, true);
  });

  it('puts a 15-and-under player past 5,000 yen over the limit', async () => {
    await shopList(3, 2);
    assert.equal((await buy(3, 'coin_4800')).verified, true);
    const list = Object.values((await shopList(3, 2)).shop_item_list);
    const cheap = list.find((p) => p.product_id === 'coin_120');
    const dear = list.find((p) => p.product_id === 'coin_480');
    assert.equal(cheap.is_over_limit, false, '4,920 yen is within the cap');
    assert.equal(dear.is_over_limit, true);
    assert.match(dear.message_over_limit, /5,000円/);
    assert.equal((await buy(3, 'coin_480')).verified, false);
    // Over 20 has no cap.
    const adult = Object.values((await shopList(3, 0)).shop_item_list);
    assert.ok(adult.every((p) => p.is_over_limit === false));
  });

  it('reports each verified purchase\'s stage change once, without a debug member', async () => {
    const quiet = await post('stage/update_user_stage_data.php', 4);
    assert.equal(quiet.appear_stage_popup_flg, false);
    assert.ok(!('debug' in quiet));
    await shopList(4, 0);
    assert.equal((await buy(4, 'coin_120')).verified, true); // 120 yen: stage 0, 24 %
    const small = await post('stage/update_user_stage_data.php', 4);
    assert.equal(small.appear_stage_popup_flg, true);
    assert.ok(!('debug' in small));
    assert.deepEqual(Object.values(small.stage_progress_popup_layer_data.list).map((s) => [s.percent_before, s.percent_after]), [[0, 24]]);
    assert.equal(small.stage_up_popup_layer_data.apper_flg, false);
    assert.equal((await post('stage/update_user_stage_data.php', 4)).appear_stage_popup_flg, false, 'reported once');

    assert.equal((await buy(4, 'coin_2000')).verified, true); // 2,120 yen: stage 2
    const up = await post('stage/update_user_stage_data.php', 4);
    const steps = Object.values(up.stage_progress_popup_layer_data.list);
    assert.deepEqual(steps.map((s) => [s.stage_medal_thumb_before, s.percent_before, s.percent_after]), [
      ['init/Purchase/Stage/medal0.png', 24, 100],
      ['init/Purchase/Stage/medal1.png', 0, 100],
      ['init/Purchase/Stage/medal2.png', 0, 41],
    ]);
    assert.equal(up.stage_up_popup_layer_data.apper_flg, true);
    assert.equal(up.stage_up_popup_layer_data.stage_medal_image_path, 'init/Purchase/Stage/medal2.png');
    assert.equal(up.stage_reward_popup_layer_data.apper_flg, true);
    assert.equal(Object.keys(up.stage_reward_popup_layer_data.list).length, 2, 'stages 1 and 2 reached');
    // The stage's bonus now shows on the list.
    const item = Object.values((await shopList(4, 0)).shop_item_list).find((p) => p.product_id === 'coin_120');
    assert.equal(item.bonus_up_flg, true);
    assert.equal(item.bonus_coin_percentage, 4);
  });

  it('shows last month\'s bonus once, in the month after a stage was reached', async () => {
    clock = new Date(Date.UTC(2026, 10, 20));
    await shopList(1, 0);
    assert.equal((await buy(1, 'coin_980')).verified, true); // stage 1 in November
    const november = await post('stage/get_last_month_bonus_data.php', 1);
    assert.equal(november.last_month_bonus_popup_layer_data.apper_flg, false);
    clock = new Date(Date.UTC(2026, 11, 2));
    const first = await post('stage/get_last_month_bonus_data.php', 1);
    assert.equal(first.last_month_bonus_popup_layer_data.apper_flg, true);
    assert.equal(Object.keys(first.last_month_bonus_popup_layer_data.list).length, 1);
    const second = await post('stage/get_last_month_bonus_data.php', 1);
    assert.equal(second.last_month_bonus_popup_layer_data.apper_flg, false, 'cleared once answered true');
    // December starts at stage 0 but keeps November's bonus.
    const list = await shopList(1, 0);
    assert.equal(list.stage_data.stage_medal_thumb_now, 'init/Purchase/Stage/medal0.png');
    assert.equal(Object.values(list.shop_item_list)[0].bonus_coin_percentage, 2);
  });
});
