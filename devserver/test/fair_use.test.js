'use strict';
// Fair use of the sockets: floods are cut to the kind's bucket (counted on a clock the test
// owns), the sender hears the kind's penalty, other players are not held up, one player's
// sockets are bounded, and the area sockets and the relay serve only real channels and
// players who entered them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { seedUsers, serverForEachTest, until } = require('./support/harness');
const { SioClient, ConnectError } = require('./support/sio-client');
const { DEFAULT_LIMITS, loadLimits } = require('../lib/fair_use');

const users = seedUsers();
const [sakura, takeru, mizuki] = users;
const authOf = (u) => ({ user_master_id: String(u.user_master_id), password: u.password });
const GROUP = 3; // sakura, takeru, mizuki and haruto

describe('fair use of the sockets', () => {
  let srv;
  let clock;
  const sockets = serverForEachTest((s) => (srv = s), () => {
    clock = 1_000_000;
    return { now: () => clock };
  });
  const { room, next, silent } = sockets;
  const area = (u, town = 1, channel = 1) => sockets.socket(u, `/area/${town}/${channel}`);

  const talkCount = (userId) =>
    srv.app.state.db.prepare('SELECT COUNT(*) AS n FROM talk_messages WHERE user_master_id = ? AND comment LIKE ?').get(userId, 'flood%').n;
  const areaCount = (userId) =>
    srv.app.state.db.prepare('SELECT COUNT(*) AS n FROM area_chats WHERE user_master_id = ? AND comment LIKE ?').get(userId, 'flood%').n;
  const boardOf = () => [...srv.app.state.towns.values()][0].boards[0].category_sub_id;
  const postCount = (userId) =>
    srv.app.state.db.prepare('SELECT COUNT(*) AS n FROM thread_posts WHERE user_master_id = ? AND comment LIKE ?').get(userId, 'flood%').n;

  // Each kind: its socket, the event sent `sent` times in one go, the stored count, and the
  // penalty its sender hears (null: dropped without one).
  const FLOODS = [
    {
      kind: 'message',
      open: (u) => room(u),
      send: (c, i) => c.emit('talk', { comment: `flood ${i}`, talk_group_id: GROUP }),
      stored: () => talkCount(sakura.user_master_id),
      penalty: 'talk_penalty',
    },
    {
      kind: 'area_chat',
      open: (u) => area(u),
      send: (c, i) => c.emit('area_chat', { channel_no: 1, comment: `flood ${i}`, town_id: 1 }),
      stored: () => areaCount(sakura.user_master_id),
      penalty: 'area_chat_penalty',
    },
    {
      kind: 'other',
      open: (u) => room(u),
      send: (c, i) => c.emit('write_thread', { category_sub_id: String(boardOf()), comment: `flood ${i}`, id_list: [], type_list: [] }),
      stored: () => postCount(sakura.user_master_id),
      penalty: 'write_thread_penalty',
    },
  ];

  for (const f of FLOODS) {
    it(`keeps a ${f.kind} flood to the bucket, tells the sender once a second, and refills with time`, async () => {
      const { burst, perSecond } = DEFAULT_LIMITS.rates[f.kind];
      const c = await f.open(sakura);
      // user_auth took one token of "other".
      const sent = burst * 4;
      for (let i = 0; i < sent; i++) f.send(c, i);
      const penalty = await waitForEvent(c, f.penalty);
      assert.ok(penalty.value.length > 0);
      await srv.waitForLog(new RegExp(`over the ${f.kind} rate`));
      const expected = f.kind === 'other' ? burst - 1 : burst;
      await until(() => f.stored() === expected, `${expected} stored`);
      await silentOf(c, f.penalty);
      // Two seconds later: the bucket has refilled by two seconds' worth, no more.
      clock += 2000;
      for (let i = 0; i < burst; i++) f.send(c, sent + i);
      await waitForEvent(c, f.penalty);
      await until(() => f.stored() === expected + 2 * perSecond, 'two seconds\' worth more stored');
      assert.equal(f.stored(), expected + 2 * perSecond);
    });
  }

  it('relays a flood of moves only up to the town bucket, and keeps others answered meanwhile', async () => {
    const { burst } = DEFAULT_LIMITS.rates.town;
    const mover = await area(sakura);
    const watcher = await area(takeru);
    const enter = (c, u) => c.emit('town_command', { command: `enter:${u.user_master_id},1,1,0` });
    enter(watcher, takeru);
    await waitForCommand(watcher, `enter:${takeru.user_master_id},`);
    enter(mover, sakura);
    await waitForCommand(watcher, `enter:${sakura.user_master_id},`);
    const sent = 1000;
    for (let i = 0; i < sent; i++) mover.emit('town_command', { command: `move:${sakura.user_master_id},1,${i % 2},0` });
    // Another player's read is answered while the flood is being dropped.
    const reader = await area(mizuki);
    reader.emit('get_talk', { last_id: 0, size: 15, talk_group_id: GROUP });
    assert.ok(Array.isArray(await waitForEvent(reader, 'get_talk')));
    await srv.waitForLog(/over the town rate/);
    // The watcher gets exactly what the bucket let through (the enter took one token).
    let moves = 0;
    for (let got = await nextOrNone(watcher, 300); got; got = await nextOrNone(watcher, 300)) {
      if (got.event === 'town_command' && got.payload.command.startsWith(`move:${sakura.user_master_id},`)) moves += 1;
    }
    assert.equal(moves, burst - 1);
  });

  it('lets one player hold only so many sockets, and another once one is closed', async () => {
    const limit = DEFAULT_LIMITS.socketsPerUser;
    const held = [];
    for (let i = 0; i < limit; i++) held.push(await SioClient.connect(`${srv.app.origin}/room`, authOf(sakura)));
    await assert.rejects(SioClient.connect(`${srv.app.origin}/room`, authOf(sakura)), ConnectError);
    await assert.rejects(SioClient.connect(`${srv.app.origin}/area/1/1`, authOf(sakura)), ConnectError);
    await srv.waitForLog(/connect refused \(user 1 already holds 8 sockets\)/);
    // Other players are not counted against her.
    held.push(await SioClient.connect(`${srv.app.origin}/room`, authOf(takeru)));
    held[0].close();
    await until(() => [...srv.app.sessions.all].filter((s) => s.userId === sakura.user_master_id).length < limit, 'a socket of sakura\'s gone');
    held.push(await SioClient.connect(`${srv.app.origin}/room`, authOf(sakura)));
    for (const c of held) c.close();
  });

  it('opens area sockets only for the channels of existing towns', async () => {
    const cases = [
      ['/area/999/77', false],
      ['/area/3/1', false],
      ['/area/1/4', false],
      ['/area/2/99', false],
      ['/area/1/3', true],
      ['/area/2/1', true],
    ];
    for (const [path, open] of cases) {
      const attempt = SioClient.connect(`${srv.app.origin}${path}`, authOf(sakura));
      if (open) (await attempt).close();
      else await assert.rejects(attempt, ConnectError, path);
    }
  });

  it('relays no move, motion or look change of a player who never entered, and nobody into a full channel', async () => {
    srv.app.state.towns.get(1).max_players_per_channel = 2;
    const watcher = await area(takeru);
    watcher.emit('town_command', { command: `enter:${takeru.user_master_id},1,1,0` });
    await waitForCommand(watcher, `enter:${takeru.user_master_id},`);
    const stranger = await area(sakura);
    for (const command of [`move:1,1,2,0`, `motion:1,1,3`, `avatar:1,1`]) {
      stranger.emit('town_command', { command });
      await srv.waitForLog(new RegExp(`dropped \\(the player has not entered\\): "${command}"`));
    }
    await silent(watcher);
    // Sakura enters and fills the channel; mizuki finds it full.
    stranger.emit('town_command', { command: `enter:1,1,1,0` });
    await waitForCommand(watcher, 'enter:1,');
    const late = await area(mizuki);
    late.emit('town_command', { command: `enter:${mizuki.user_master_id},1,1,0` });
    await srv.waitForLog(/dropped \(the channel is full\)/);
    await silent(watcher);
    assert.equal(srv.app.townRelay.present(1, 1).has(mizuki.user_master_id), false);
  });

  it('takes its limits from the data folder and refuses limits that make no sense', () => {
    const fs = require('fs');
    const os = require('os');
    const path = require('path');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-limits-'));
    try {
      fs.writeFileSync(path.join(dir, 'limits.json'), JSON.stringify({ rates: { town: { burst: 5 } }, socketsPerUser: 3 }));
      const limits = loadLimits(dir);
      assert.deepEqual(limits.rates.town, { perSecond: DEFAULT_LIMITS.rates.town.perSecond, burst: 5 });
      assert.equal(limits.socketsPerUser, 3);
      assert.equal(loadLimits(dir, { socketsPerUser: 4 }).socketsPerUser, 4);
      for (const bad of [{ rates: { town: { burst: 0 } } }, { rates: { nope: { burst: 1, perSecond: 1 } } }, { socketsPerUser: -1 }]) {
        assert.throws(() => loadLimits(dir, bad), /limits:/);
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

// The payload of the next `event` on c, skipping others.
async function waitForEvent(c, event) {
  for (;;) {
    const got = await c.next();
    if (got.event === event) return got.payload;
  }
}

// The next event on c, or null when none comes within ms.
async function nextOrNone(c, ms) {
  try {
    return await c.next({ timeoutMs: ms });
  } catch {
    return null;
  }
}

// Nothing of `event` arrives on c for a moment (others are skipped). A flood has emptied the
// bucket a later event would need to mark the end of what the server sent, so this one
// looks for silence over a short while: a late penalty can slip past it, none can fail it.
async function silentOf(c, event) {
  for (let got = await nextOrNone(c, 200); got; got = await nextOrNone(c, 200)) assert.notEqual(got.event, event);
}

async function waitForCommand(c, prefix) {
  for (;;) {
    const got = await c.next();
    if (got.event === 'town_command' && got.payload.command.startsWith(prefix)) return got.payload.command;
  }
}
