'use strict';
// The town events: the running event of a town per player, pickups counted once, the
// finish granting its reward once per run, and the category list of the town map.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite, assertFieldTypes } = require('./support/harness');

const [sakura, takeru, mizuki, haruto] = seedUsers();
const camera = seedUsers().find((u) => u.user_master_id === 43);

describe('town events', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));
  // The player enters channel 1 of the town on an area socket, as the town layer does.
  const enterTown = async (u, town) => {
    const c = await sockets.socket(u, `/area/${town}/1`);
    c.emit('town_command', { command: `enter:${u.user_master_id},${town},1,0` });
    for (let got = await c.next(); !(got.event === 'town_command' && got.payload.command.startsWith(`enter:${u.user_master_id},`)); got = await c.next());
    return c;
  };

  const post = async (path, body, u) =>
    (await request(`${srv.base}${path}`, { body: `user_master_id=${u.user_master_id}${body}${SUF}`, authorization: basic(u.user_master_id, u.password) })).json;
  const eventOf = (u, town) => post('event/get_event_data.php', `&town_id=${town}`, u);
  const finish = (u, town, id) => post('event/finish_event.php', `&town_id=${town}&event_log_id=${id}`, u);
  const treasure = (u, town, no, id) => post('event/treasure_event_get_treasure.php', `&town_id=${town}&no=${no}&event_log_id=${id}`, u);
  const hunt = (u, npc, id) => post('event/hunting_event_get_npc.php', `&npc_chara_id=${npc}&event_log_id=${id}`, u);
  const coins = (u) => srv.app.state.users.get(u.user_master_id).coins;
  // Finishes the running event of a town (one without finds to make).
  const finishRunning = async (u, town) => {
    const e = (await eventOf(u, town)).event_data[0];
    assert.equal((await finish(u, town, e.event_log_id)).reward_flg, true, e.event_type);
  };

  it('holds an event of every kind', () => {
    assert.deepEqual([...new Set(srv.app.state.events.events.map((e) => e.event_type))].sort(),
      ['collection', 'hunting', 'meeting', 'meeting_friend', 'screenshot_posting', 'thread_posting', 'treasure']);
  });

  it('sends the first unfinished event of the town, and event_flg false where none runs', async () => {
    const first = await eventOf(sakura, 1);
    assert.equal(first.event_flg, true);
    const e = first.event_data[0];
    assert.equal(e.event_type, 'collection');
    assert.match(e.event_log_id, /^[1-9][0-9]*$/);
    assertFieldTypes(e, { target_count: 'number', get_rate: 'number', event_message_time: 'string' });
    assert.equal((await eventOf(sakura, 1)).event_data[0].event_log_id, e.event_log_id, 'the run is kept while it lasts');
    assert.notEqual((await eventOf(takeru, 1)).event_data[0].event_log_id, e.event_log_id, 'each player has a run of their own');
    for (const town of ['99', 'x', '']) assert.deepEqual(await eventOf(sakura, town), { event_flg: false }, town);
  });

  it('grants a reward once per run and then moves on to the next event', async () => {
    const e = (await eventOf(sakura, 1)).event_data[0];
    const before = coins(sakura);
    const reply = await finish(sakura, 1, e.event_log_id);
    assert.deepEqual(reply, { event_flg: true, reward_flg: true, reward_image_path: 'init/Event/reward/coin.png', reward_name: '100コイン' });
    assert.equal(coins(sakura), before + 100);
    // A resend of the finish hears the same reward, without a second grant.
    assert.deepEqual(await finish(sakura, 1, e.event_log_id), reply);
    assert.equal(coins(sakura), before + 100);
    assert.equal((await eventOf(sakura, 1)).event_data[0].event_type, 'treasure');
    // Another player's run, or one that does not exist, is over for this player.
    const other = (await eventOf(takeru, 1)).event_data[0];
    assert.deepEqual(await finish(sakura, 1, other.event_log_id), { event_flg: false });
    assert.deepEqual(await finish(sakura, 1, '999999'), { event_flg: false });
  });

  it('counts each treasure once and finishes only when enough are found', async () => {
    const e = (await eventOf(sakura, 1)).event_data[0];
    assert.equal(e.event_type, 'treasure');
    assert.equal(e.now_get_count, 0);
    const mine = Object.values(e.target_point).filter((p) => p.town_id === '1');
    assert.ok(mine.length >= e.target_count);
    assert.ok(Object.values(e.target_point).every((p) => p.get_flg === '0'));
    assert.equal((await finish(sakura, 1, e.event_log_id)).reward_flg, false, 'nothing found yet');

    const cases = [
      // [point, get_flg, finish_flg after it]
      [mine[0].no, true, false],
      [mine[0].no, false, false],
      ['0', false, false], // not a treasure point
      [mine[1].no, true, false],
      [mine[2].no, true, true],
    ];
    for (const [no, get, done] of cases) {
      const r = await treasure(sakura, 1, no, e.event_log_id);
      assert.deepEqual([r.event_flg, r.get_flg, r.finish_flg], [true, get, done], `point ${no}`);
    }
    const again = (await eventOf(sakura, 1)).event_data[0];
    assert.equal(again.now_get_count, 3);
    assert.equal(Object.values(again.target_point).filter((p) => p.get_flg === '1').length, 3);
    assert.deepEqual(await treasure(takeru, 1, mine[0].no, e.event_log_id), { event_flg: false }, "another player's run");
    assert.equal((await finish(sakura, 1, e.event_log_id)).reward_flg, true);
    assert.deepEqual(await treasure(sakura, 1, mine[0].no, e.event_log_id), { event_flg: false }, 'a finished run');
  });

  it('sends the meeting points with their goal and scale, and counts each hunted character once', async () => {
    const meeting = (await eventOf(sakura, 1)).event_data[0];
    assert.equal(meeting.event_type, 'meeting');
    const point = Object.values(meeting.target_point).find((p) => p.town_id === '1');
    assert.match(point.people_count, /^[0-9]+$/);
    assert.match(point.scale, /^[0-9.]+$/);
    // Two players must meet: asked alone (or from another town), the finish grants nothing.
    const before = coins(sakura);
    const alone = await enterTown(sakura, 1);
    assert.equal((await finish(sakura, 1, meeting.event_log_id)).reward_flg, false, 'alone in the channel');
    assert.equal((await finish(sakura, 2, meeting.event_log_id)).reward_flg, false, 'in another town');
    await srv.waitForLog(/finish of user 1 refused: 1 of 2 players met in town 1/);
    assert.equal(coins(sakura), before);
    // Takeru came and went during the run: the meeting happened.
    const other = await enterTown(takeru, 1);
    other.emit('close_socket', []);
    await srv.waitForLog(/user 2 left/);
    await finishRunning(sakura, 1);
    // meeting_friend: its run begins now, and takeru is there while it is finished.
    const friendRun = (await eventOf(sakura, 1)).event_data[0];
    assert.equal(friendRun.event_type, 'meeting_friend');
    const again = await enterTown(takeru, 1);
    assert.equal((await finish(sakura, 1, friendRun.event_log_id)).reward_flg, true);
    alone.close();
    again.close();

    const e = (await eventOf(sakura, 1)).event_data[0];
    assert.equal(e.event_type, 'hunting');
    const ids = Object.values(e.target_npc).map((n) => n.npc_chara_id);
    assert.ok(ids.length >= 2);
    const first = await hunt(sakura, ids[0], e.event_log_id);
    assert.deepEqual([first.get_flg, first.finish_flg], [true, false]);
    assert.equal(first.event_data[0].target_npc[0].get_flg, '1');
    assert.equal((await hunt(sakura, ids[0], e.event_log_id)).get_flg, false, 'caught already');
    assert.equal((await hunt(sakura, '2', e.event_log_id)).get_flg, false, 'not hunted in this event');
    let last;
    for (const id of ids.slice(1)) last = await hunt(sakura, id, e.event_log_id);
    assert.deepEqual([last.get_flg, last.finish_flg], [true, true]);
    assert.equal((await finish(sakura, 1, e.event_log_id)).reward_flg, true);
  });

  it('ends with the posting events and then runs none', async () => {
    for (const kind of ['screenshot_posting', 'thread_posting']) {
      assert.equal((await eventOf(sakura, 1)).event_data[0].event_type, kind);
      await finishRunning(sakura, 1);
    }
    assert.deepEqual(await eventOf(sakura, 1), { event_flg: false });
    // Town 2 has no hunting: the finished town-1-only event does not hold it up.
    assert.equal((await eventOf(sakura, 2)).event_flg, false);
    assert.equal((await eventOf(mizuki, 2)).event_data[0].event_type, 'collection');
  });

  it('starts a player of the played list at the screenshot posting, rewarded once per run', async () => {
    const before = coins(camera);
    for (const town of [1, 2]) assert.equal((await eventOf(camera, town)).event_data[0].event_type, 'screenshot_posting', `town ${town}`);
    const e = (await eventOf(camera, 1)).event_data[0];
    assert.equal(coins(camera), before, 'the played events granted nothing');
    const reply = await finish(camera, 1, e.event_log_id);
    assert.deepEqual(reply, { event_flg: true, reward_flg: true, reward_image_path: 'init/Event/reward/coin.png', reward_name: '50コイン' });
    assert.deepEqual(await finish(camera, 1, e.event_log_id), reply, 'a resent finish');
    assert.equal(coins(camera), before + 50, 'granted once');
    assert.equal((await eventOf(camera, 1)).event_data[0].event_type, 'thread_posting');
    const thread = (await eventOf(camera, 2)).event_data[0];
    assert.equal(thread.event_type, 'thread_posting', 'the finished run counts in every town');
    assert.notEqual(thread.event_log_id, e.event_log_id);
    await finishRunning(camera, 2);
    assert.equal(coins(camera), before + 100);
    assert.deepEqual(await eventOf(camera, 1), { event_flg: false });
  });

  it('sends the category list with a button per town, the login bonus and both socket addresses', async () => {
    const r = await post('town/get_category_list.php?a=a', '&resource_version=1&device_token=', sakura);
    const entries = Object.values(r.category_main);
    assert.deepEqual(entries.map((c) => c.category_main_id), ['1', '2']);
    for (const c of entries) {
      assertFieldTypes(c, { x: 'number', y: 'number' });
      assert.equal(c.name, srv.app.state.towns.get(Number(c.category_main_id)).name);
    }
    // The day's first reply claims the login bonus; the next one says there is none.
    assert.equal(r.login_bonus.is_login_bonus, true);
    const again = await post('town/get_category_list.php?a=a', '&resource_version=1&device_token=', sakura);
    assert.equal(again.login_bonus.is_login_bonus, false);
    assert.equal(r.friend_area_present.result_message, '');
    assert.equal(r.socket_uri, `${srv.app.origin}/room`);
    assert.equal(typeof r.socket_area_uri, 'string');
  });
});
