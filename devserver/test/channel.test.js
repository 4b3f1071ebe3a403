'use strict';
// The channels of a town: the channel list with each channel's load from the players the
// town relay holds present, the address of one channel, the players of the caller's channel,
// and the "leave:" a channel hears when a player's area socket closes to change channel.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seededUser: byId, SUF, serverForTheSuite, until } = require('./support/harness');
const { trafficOf } = require('../routes/town');

const [akane, sota, hinata] = [50, 51, 52].map(byId);

describe('town channels', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));

  const post = (route, body, user = akane) =>
    request(`${srv.base}${route}`, { body: `&resource_version=1&user_master_id=${user.user_master_id}${body}${SUF}`, authorization: basic(user.user_master_id, user.password) });

  const areaSocket = (user, town, channel) => sockets.socket(user, `/area/${town}/${channel}`);
  // Enters the player on its socket and reads what the relay tells it back.
  async function enter(c, user, town, channel) {
    c.emit('town_command', { command: `enter:${user.user_master_id},${town},${channel},1` });
    await until(() => srv.app.townRelay.present(town, channel).has(user.user_master_id), `${user.user_name} in town ${town} channel ${channel}`);
  }
  // The next "leave:" a client hears, past the enters it was told of before.
  async function nextLeave(c) {
    for (;;) {
      const e = await c.next();
      if (e.event === 'town_command' && e.payload.command.startsWith('leave:')) return e.payload.command;
    }
  }

  it('grades the load of a channel by thirds of its room', () => {
    const cases = [[0, 0], [1, 1], [16, 1], [17, 2], [33, 2], [34, 3], [50, 3]];
    for (const [count, level] of cases) assert.equal(trafficOf(count, 50), level, `${count} players`);
  });

  it('lists the channels of a town in groups with the load of each', async () => {
    const a = await areaSocket(akane, 2, 1);
    const b = await areaSocket(sota, 2, 1);
    await enter(a, akane, 2, 1);
    await enter(b, sota, 2, 1);
    const { json } = await post('town/get_channel_list.php?a=a', '&town_id=2');
    assert.deepEqual(json.websocket_group_list, { 0: { name: '1〜3', min: 1, max: 3 } });
    assert.deepEqual(json.websocket_server_list, {
      0: { no: 1, name: 'ch1', traffic: 1 },
      1: { no: 2, name: 'ch2', traffic: 0 },
      2: { no: 3, name: 'ch3', traffic: 0 },
    });
    for (const town of ['99', '0', 'x', '']) {
      const refused = await post('town/get_channel_list.php?a=a', `&town_id=${town}`);
      assert.ok(refused.json.error_message, `town ${JSON.stringify(town)}`);
      assert.equal(refused.json.websocket_server_list, undefined);
    }
    a.close();
    b.close();
    await until(() => srv.app.townRelay.present(2, 1).size === 0, 'town 2 channel 1 empty');
  });

  it('gives the area socket of a channel of the town and refuses any other', async () => {
    const { json } = await post('town/get_channel.php?a=a', '&town_id=1&channel_no=3');
    assert.deepEqual(json, { uri: `${srv.app.origin}/area/1/3`, channel_no: 3 });
    for (const [town, channel] of [['1', '0'], ['1', '4'], ['1', 'x'], ['1', ''], ['1', '-1'], ['99', '1']]) {
      const refused = await post('town/get_channel.php?a=a', `&town_id=${town}&channel_no=${channel}`);
      assert.ok(refused.json.error_message, `town ${town} channel ${JSON.stringify(channel)}`);
      assert.equal(refused.json.uri, undefined);
    }
    // The body must name the player of the credential.
    const other = await request(`${srv.base}town/get_channel.php?a=a`, {
      body: `&user_master_id=${sota.user_master_id}&town_id=1&channel_no=2${SUF}`,
      authorization: basic(akane.user_master_id, akane.password),
    });
    assert.ok(other.json.error_message);
    assert.equal(other.json.uri, undefined);
  });

  it('lists the players of the caller\'s own channel, and none for a caller who is in no channel', async () => {
    const a = await areaSocket(akane, 1, 2);
    const b = await areaSocket(sota, 1, 2);
    const c = await areaSocket(hinata, 1, 3);
    await enter(a, akane, 1, 2);
    await enter(b, sota, 1, 2);
    await enter(c, hinata, 1, 3);
    const list = async (user, town = 1) => (await post('town/get_area_user_list.php?a=a', `&town_id=${town}`, user)).json.user_list;
    assert.deepEqual(await list(sota), {
      0: { user_master_id: akane.user_master_id, user_name: akane.user_name },
      1: { user_master_id: sota.user_master_id, user_name: sota.user_name },
    });
    assert.deepEqual(await list(hinata), { 0: { user_master_id: hinata.user_master_id, user_name: hinata.user_name } });
    assert.deepEqual(await list(akane, 2), {}, 'present in town 1 only');
    for (const s of [a, b, c]) s.close();
    await until(() => srv.app.townRelay.present(1, 2).size === 0 && srv.app.townRelay.present(1, 3).size === 0, 'channels 2 and 3 of town 1 empty');
  });

  it('tells the old channel "leave:" when a player closes its socket there and moves on', async () => {
    const a = await areaSocket(akane, 2, 2);
    const b = await areaSocket(sota, 2, 2);
    await enter(a, akane, 2, 2);
    await enter(b, sota, 2, 2);
    // The channel change: the old socket is closed with close_socket, the new one enters.
    a.emit('close_socket', []);
    assert.equal(await nextLeave(b), `leave:${akane.user_master_id},2`);
    const moved = await areaSocket(akane, 2, 3);
    await enter(moved, akane, 2, 3);
    const { json } = await post('town/get_channel_list.php?a=a', '&town_id=2');
    assert.deepEqual(Object.values(json.websocket_server_list).map((s) => s.traffic), [0, 1, 1]);
    assert.deepEqual(Object.values((await post('town/get_area_user_list.php?a=a', '&town_id=2')).json.user_list), [
      { user_master_id: akane.user_master_id, user_name: akane.user_name },
    ]);
    moved.close();
    b.close();
  });
});
