'use strict';
// End to end, by the host's replay scripts: the stamp shop and the present box as a person
// uses them. Two devices (two writable folders, seed players 40 and 41, whom no other run
// plays), each started from the Java side as on the phone against one fresh development
// server serving the art set, each entering town 1 from a stored account:
//   - すず opens the menu's device transfer and buys a stamp package with her ticket and one
//     with coins (shop-stamps.txt); the server then holds both as hers and her coins 150
//     fewer;
//   - こはる pages through her presents and receives one, then the rest of the page
//     (shop-presents.txt); her box is then empty and her coins 180 more.
//   node shop.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const fs = require('fs');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const { post } = e2e;
const users = run.seedUsers();
const byId = (id) => users.find((u) => u.user_master_id === id);
const coins = async (serverUrl, user) => Number((await post(serverUrl, user, 'user/get_coin_data.php?', {})).coin);

describe('the stamp shop and the present box in the host', () => {
  const suite = run.serverForTheSuite();

  it('buys one stamp package with a ticket and one with coins, and receives every present once', async () => {
    const suzu = byId(40);
    const koharu = byId(41);
    // The day's login bonus first (town data as the player), so that its popup covers nothing.
    for (const u of [suzu, koharu]) await post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const before = { suzu: await coins(suite.server.url, suzu), koharu: await coins(suite.server.url, koharu) };
    const a = path.join(outDir, 'writable-stamps');
    const b = path.join(outDir, 'writable-presents');
    run.writeStore(a, suzu, { withName: true });
    run.writeStore(b, koharu, { withName: true });
    const [stamps, presents] = await Promise.all([
      run.runHost('shop-stamps.txt', a, suite.server.url, 'stamps'),
      run.runHost('shop-presents.txt', b, suite.server.url, 'presents'),
    ]);
    e2e.assertExited(stamps);
    e2e.assertExited(presents);
    run.assertShots(['stamps-menu', 'stamps-menu-transfer', 'stamps-shop', 'stamps-detail', 'stamps-confirm-ticket', 'stamps-bought-ticket', 'stamps-detail-owned',
      'stamps-confirm-coin', 'stamps-bought-coin', 'stamps-gacha-after', 'presents-page1', 'presents-page2',
      'presents-received-one', 'presents-received-all', 'presents-empty']);

    // What the taps did, as the server holds it.
    for (const pkg of ['2', '3']) {
      assert.equal((await post(suite.server.url, suzu, 'stamp_shop/get_stamp_list.php', { id: pkg })).purchase_flg, true, `package ${pkg}`);
    }
    assert.equal((await post(suite.server.url, suzu, 'stamp_shop/get_stamp_list.php', { id: 2 })).ticket_count, 0);
    assert.equal(await coins(suite.server.url, suzu), before.suzu - 150);
    const box = await post(suite.server.url, koharu, 'present/get_present_list.php?a=a', { request_page: 1 });
    assert.deepEqual(box.present_item_list, {});
    assert.equal(await coins(suite.server.url, koharu), before.koharu + 180);
  });
});
