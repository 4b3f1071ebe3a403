'use strict';
// The town: "town/get_town_data.php" for the seeded towns, and the relay of the town
// commands on the area sockets of one channel, with the checks the server makes on what a
// client claims.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, SUF, serverForTheSuite, until } = require('./support/harness');
const { parseCommand } = require('../lib/town_relay');

const users = seedUsers();
const [alice, bob, mizuki] = users;

describe('town data', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));
  const townData = (body, user = alice) =>
    request(`${srv.base}town/get_town_data.php`, { body: body + SUF, authorization: basic(user.user_master_id, user.password) });

  it('sends the map of each seeded town in the form the client reads', async () => {
    for (const townId of [1, 2]) {
      const { json } = await townData(`user_master_id=${alice.user_master_id}&town_id=${townId}&channel_no=2`);
      assert.equal(json.error_message, undefined);
      assert.equal(json.socket_uri, `${srv.app.origin}/room`);
      assert.equal(json.socket_area_uri, `${srv.app.origin}/area/${townId}/2`);
      assert.equal(json.channel_no, 2, 'the stored channel is kept');
      for (const key of ['hex_width', 'hex_height', 'start_index']) assert.equal(typeof json[key], 'number', key);
      const coords = json.town_point_list.split(',').map(Number);
      assert.equal(coords.length % 2, 0);
      const points = coords.length / 2;
      assert.ok(json.start_index < points);
      const ends = json.town_connection_index_list.split(',').map(Number);
      assert.ok(ends.length > 0 && ends.length % 2 === 0 && ends.every((p) => Number.isInteger(p) && p >= 0 && p < points));
      const boards = Object.values(json.town_thread_list);
      assert.ok(boards.length >= 2);
      for (const b of boards) {
        assert.equal(typeof b.category_sub_id, 'number');
        assert.ok(b.index_list.split(',').every((p) => Number(p) < points));
      }
      assert.deepEqual(Object.keys(json.building_list), [...Object.keys(json.building_list)].map((_, i) => String(i)));
      for (const npc of Object.values(json.town_npc_data)) {
        assert.ok(Object.values(npc).every((v) => typeof v === 'string'), 'NPC values go as strings');
        assert.ok(ends.includes(Number(npc.start_index)), 'an NPC starts on a connected point');
      }
      assert.equal(typeof json.login_bonus.is_login_bonus, 'boolean');
      assert.deepEqual(json.ng_user_list, {});
    }
  });

  it('puts a player without a usable channel into the least full one', async () => {
    for (const channel of ['0', '', '9', 'x']) {
      const { json } = await townData(`user_master_id=${alice.user_master_id}&town_id=1&channel_no=${channel}`);
      assert.equal(json.channel_no, 1, `channel ${JSON.stringify(channel)}`);
    }
  });

  it('refuses an unknown town and a body that names someone else', async () => {
    for (const town of ['99', '0', 'abc', '']) {
      const { json } = await townData(`user_master_id=${alice.user_master_id}&town_id=${town}&channel_no=1`);
      assert.ok(json.error_message, `town ${JSON.stringify(town)}`);
    }
    const { json } = await townData(`user_master_id=${bob.user_master_id}&town_id=1&channel_no=1`, alice);
    assert.ok(json.error_message);
    assert.equal(json.socket_area_uri, undefined);
  });
});

describe('town relay', () => {
  let srv;
  const sockets = serverForTheSuite((s) => (srv = s));
  const areaSocket = (user, town = 1, channel = 1) => sockets.socket(user, `/area/${town}/${channel}`);
  const send = (c, command) => c.emit('town_command', { command });
  // The next town command a client receives, as text.
  async function nextCommand(c) {
    const e = await c.next();
    assert.equal(e.event, 'town_command');
    return e.payload.command;
  }
  async function commands(c, n) {
    const out = [];
    for (let i = 0; i < n; i += 1) out.push(await nextCommand(c));
    return out;
  }

  it('rewrites enter, tells the newcomer who is there and echoes repeats to the sender only', async () => {
    const a = await areaSocket(alice, 1, 2);
    const b = await areaSocket(bob, 1, 2);
    send(a, `enter:${alice.user_master_id},1,2,14`);
    assert.equal(await nextCommand(a), `enter:${alice.user_master_id},1,14`);
    assert.equal(await nextCommand(b), `enter:${alice.user_master_id},1,14`);
    send(b, `enter:${bob.user_master_id},1,2,3`);
    assert.deepEqual(await commands(b, 2), [`enter:${bob.user_master_id},1,3`, `enter:${alice.user_master_id},1,14`]);
    assert.equal(await nextCommand(a), `enter:${bob.user_master_id},1,3`);
    // A repeat goes back to the sender alone.
    send(a, `enter:${alice.user_master_id},1,2,14`);
    assert.equal(await nextCommand(a), `enter:${alice.user_master_id},1,14`);
    send(a, `motion:${alice.user_master_id},1,wave`);
    assert.equal(await nextCommand(b), `motion:${alice.user_master_id},1,wave`, 'bob saw no repeat');
    assert.equal(await nextCommand(a), `motion:${alice.user_master_id},1,wave`);
    // An enter for another player, town or channel binds nothing.
    for (const text of [`enter:${bob.user_master_id},1,2,3`, `enter:${alice.user_master_id},2,2,3`, `enter:${alice.user_master_id},1,1,3`, `enter:${alice.user_master_id},1,2`]) {
      send(a, text);
    }
    send(a, `move:${alice.user_master_id},1,15,1`);
    assert.equal(await nextCommand(a), `move:${alice.user_master_id},1,15,1`);
    assert.equal(await nextCommand(b), `move:${alice.user_master_id},1,15,1`);
    a.close();
    b.close();
    await until(() => srv.app.townRelay.presentCount(1, 2) === 0, 'both players gone from town 1 channel 2');
  });

  it('relays move, motion, avatar and leave only for the socket\'s own player', async () => {
    const a = await areaSocket(alice, 1, 3);
    const b = await areaSocket(bob, 1, 3);
    send(a, `enter:${alice.user_master_id},1,3,14`);
    await nextCommand(a);
    await nextCommand(b);
    const forged = [
      `move:${bob.user_master_id},1,5,1`,
      `motion:${bob.user_master_id},1,wave`,
      `avatar:${bob.user_master_id},1`,
      `leave:${bob.user_master_id},1`,
      `move:${alice.user_master_id},1,999,1`,
      `move:${alice.user_master_id},1,-1,1`,
      `move:x,1,5,1`,
      `comment:${alice.user_master_id},hi`,
      `dance:${alice.user_master_id}`,
    ];
    for (const text of forged) send(a, text);
    send(a, `avatar:${alice.user_master_id},1`);
    assert.equal(await nextCommand(b), `avatar:${alice.user_master_id},1`, 'none of the forged commands reached bob');
    assert.equal(await nextCommand(a), `avatar:${alice.user_master_id},1`);
    await srv.waitForLog(/town command dropped \(not the socket's own player\): "move:2,1,5,1"/);
    await srv.waitForLog(/town command dropped \(not a point of the town\): "move:1,1,999,1"/);
    // A move stores the point: a later look says where the player stands.
    send(a, `move:${alice.user_master_id},1,12,1`);
    await nextCommand(a);
    await nextCommand(b);
    send(b, `avatar_data:${alice.user_master_id},0`);
    const look = JSON.parse((await nextCommand(b)).slice('avatar_data:'.length));
    assert.equal(look.start_index, '12');
    send(a, `leave:${alice.user_master_id},1`);
    assert.equal(await nextCommand(b), `leave:${alice.user_master_id},1`);
    assert.equal(srv.app.townRelay.presentCount(1, 3), 0);
    a.close();
    b.close();
  });

  it('answers avatar_data from the server\'s records, to the asker only, and never relays a client\'s look', async () => {
    const a = await areaSocket(alice, 2, 1);
    const b = await areaSocket(bob, 2, 1);
    send(b, `enter:${bob.user_master_id},2,1,4`);
    await nextCommand(b);
    await nextCommand(a);
    send(a, `avatar_data:${bob.user_master_id},9`);
    const text = await nextCommand(a);
    assert.ok(text.startsWith('avatar_data:'));
    const look = JSON.parse(text.slice('avatar_data:'.length));
    assert.deepEqual(Object.keys(look).sort(), [
      'avatar_no_eye', 'avatar_no_hair', 'avatar_no_head', 'avatar_no_lower_body', 'avatar_no_mouth', 'avatar_no_upper_body',
      'sex', 'start_index', 'user_master_id', 'user_name',
    ]);
    assert.equal(look.user_master_id, bob.user_master_id);
    assert.equal(look.user_name, bob.user_name);
    assert.equal(look.sex, bob.sex);
    assert.equal(look.start_index, '4', 'where bob stands, not where the asker guessed');
    for (const key of Object.keys(look).filter((k) => k.startsWith('avatar_no_'))) assert.equal(typeof look[key], 'number');
    // A user who is not present is placed where the asker said.
    send(a, `avatar_data:${mizuki.user_master_id},7`);
    assert.equal(JSON.parse((await nextCommand(a)).slice(12)).start_index, '7');
    // A look written by a client, an unknown user and a point outside the town: nothing.
    const fake = JSON.stringify({ user_master_id: bob.user_master_id, user_name: 'あやしい', sex: 2, start_index: '1' });
    for (const t of [`avatar_data:${fake}`, 'avatar_data:999,1', `avatar_data:${mizuki.user_master_id}`, `avatar_data:${mizuki.user_master_id},500`]) send(a, t);
    send(b, `motion:${bob.user_master_id},2,bow`);
    assert.equal(await nextCommand(a), `motion:${bob.user_master_id},2,bow`, 'no look came back for the bad requests');
    assert.equal(await nextCommand(b), `motion:${bob.user_master_id},2,bow`, 'bob never heard of the asks');
    a.close();
    b.close();
  });

  it('tells the channel when a player closes, disconnects or goes silent', async () => {
    const relay = srv.app.townRelay;
    // The relay's clock is the test's, so that silence is measured in its own time.
    let clock = 1_000_000;
    relay.now = () => clock;
    const a = await areaSocket(alice, 2, 3);
    const b = await areaSocket(bob, 2, 3);
    const c = await areaSocket(mizuki, 2, 3);
    const enter = async (client, user, others) => {
      send(client, `enter:${user.user_master_id},2,3,1`);
      await commands(client, 1 + relay.presentCount(2, 3, user.user_master_id));
      for (const o of others) await nextCommand(o);
    };
    await enter(a, alice, [b, c]);
    await enter(b, bob, [a, c]);
    await enter(c, mizuki, [a, b]);
    // close_socket
    a.emit('close_socket', []);
    assert.equal(await nextCommand(b), `leave:${alice.user_master_id},2`);
    assert.equal(await nextCommand(c), `leave:${alice.user_master_id},2`);
    // A dropped connection
    b.close();
    assert.equal(await nextCommand(c), `leave:${bob.user_master_id},2`);
    // A silent player is reported after the silence limit; live: keeps a player present.
    const d = await areaSocket(bob, 2, 3);
    await enter(d, bob, [c]);
    relay.silenceMs = 400;
    try {
      clock += 300;
      send(c, 'live:');
      await sockets.silent(c);
      relay.sweep();
      assert.equal(relay.presentCount(2, 3), 2, 'not before the silence limit');
      clock += 200;
      relay.sweep();
      assert.equal(await nextCommand(c), `leave:${bob.user_master_id},2`);
      assert.equal(relay.presentCount(2, 3), 1, 'the player who sent live: is still there');
      // A live: from a player not marked present goes back as leave: to that socket alone.
      send(d, 'live:');
      assert.equal(await nextCommand(d), `leave:${bob.user_master_id},2`);
      send(c, `motion:${mizuki.user_master_id},2,bow`);
      assert.equal(await nextCommand(c), `motion:${mizuki.user_master_id},2,bow`, 'mizuki heard no second leave');
    } finally {
      relay.silenceMs = 30000;
      relay.now = () => Date.now();
    }
    c.close();
    d.close();
  });
});

describe('town table', () => {
  it('is the art set\'s own table, so the town data and the pictures agree', () => {
    const fs = require('fs');
    const path = require('path');
    const root = path.join(__dirname, '..', '..');
    const ours = fs.readFileSync(path.join(root, 'devserver', 'data', 'towns.json'), 'utf8');
    const art = fs.readFileSync(path.join(root, 'tools', 'artset', 'towns.json'), 'utf8');
    assert.equal(ours, art, 'copy tools/artset/towns.json to devserver/data/towns.json');
  });
});

describe('town command text', () => {
  it('cuts at the first colon and then at commas', () => {
    assert.deepEqual(parseCommand('move:1,2,3,1'), { name: 'move', args: ['1', '2', '3', '1'] });
    assert.deepEqual(parseCommand('live:'), { name: 'live', args: [] });
    assert.deepEqual(parseCommand('motion:1,2,a:b'), { name: 'motion', args: ['1', '2', 'a'] });
  });
});
