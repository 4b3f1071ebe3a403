'use strict';
// End to end with two players in channel 1 of town 1, by the host's replay scripts: A (50)
// and B (51), who share the group room 50 with player 52, start from the title. A waits
// until B has seen its avatar, opens the channel list from the town menu and moves to
// channel 2: B's town drops A's avatar, A's town holds only A, and A's area chat shows
// channel 2's message, not channel 1's. A then opens the group room, its member list, and
// taps B, which opens the one-to-one room with B.
//   node channels.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, each game's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir, serverLog } = run;

// One message in the area chat of a channel, posted by another player beforehand.
async function postAreaChat(base, user, town, channel, comment) {
  const { SioClient } = require(path.join(devserverDir, 'test', 'support', 'sio-client.js'));
  const c = await SioClient.connect(`${base}area/${town}/${channel}`, { user_master_id: String(user.user_master_id), password: user.password },
    { timeoutMs: e2e.STALL_MS });
  try {
    await e2e.nextEvent(c, 'connection_ok');
    c.emit('user_auth', [user.user_master_id]);
    await e2e.nextEvent(c, 'user_auth_ok');
    c.emit('area_chat', { channel_no: channel, comment, town_id: town });
    await e2e.nextEvent(c, 'get_area_chat');
  } finally {
    c.close();
  }
}

describe('channels end to end', () => {
  const suite = run.serverForTheSuite();

  it('A moves to channel 2: B loses A\'s avatar, A sees channel 2 alone, and a member tap opens the room with B', async () => {
    const [a, b, c] = [50, 51, 52].map((id) => suite.users.find((u) => u.user_master_id === id));
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    for (const u of [a, b]) await e2e.post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    await postAreaChat(suite.server.url, c, 1, 1, 'チャンネル1のひとこと');
    await postAreaChat(suite.server.url, c, 1, 2, 'チャンネル2のひとこと');

    const opening = fs.readFileSync(path.join(__dirname, 'channels-open.txt'), 'utf8');
    const runs = [['a', a, b], ['b', b, a]].map(([p, self, other]) => {
      const script = path.join(outDir, `channels-${p}.txt`);
      fs.writeFileSync(script, opening.replaceAll('OTHER', String(other.user_master_id)) +
        fs.readFileSync(path.join(__dirname, `channels-${p}.txt`), 'utf8'));
      const writable = path.join(outDir, `writable-${p}`);
      fs.mkdirSync(writable);
      run.writeStore(writable, self, { channelNo: 1 });
      return run.runHost(script, writable, suite.server.url, `game-${p}`);
    });
    const [ra, rb] = await Promise.all(runs);
    e2e.assertExited(ra, 'A');
    e2e.assertExited(rb, 'B');
    run.assertShots(['a-town-ch1', 'a-channels', 'a-town-ch2', 'a-area-ch2', 'a-list', 'a-room', 'a-members', 'a-pair-room',
      'b-town-with-a', 'b-town-without-a']);

    // B saw A before A moved, and lost A's avatar only after the move.
    const markAt = (r, label) => {
      const i = r.lines.findIndex((l) => l.includes(`mark ${label} `));
      assert.ok(i >= 0, label);
      return r.times[i];
    };
    assert.ok(markAt(rb, 'b-sees-a') < markAt(ra, 'a-moved'));
    assert.ok(markAt(rb, 'b-a-gone') > markAt(ra, 'a-menu'));

    // A's old socket said goodbye and the relay told channel 1; the new one is channel 2's.
    const log = serverLog();
    const label = (channel) => `area socket /area/1/${channel} user=${a.user_master_id}`;
    assert.match(log, new RegExp(`${label(1)}: disconnected \\(close_socket\\)`));
    assert.match(log, new RegExp(`town 1 channel 1: user ${a.user_master_id} left`));
    assert.match(log, new RegExp(`${label(2)}: connected`));
    assert.ok(run.requests('town/get_channel_list.php') >= 1 && run.requests('town/get_channel.php') >= 1);

    // A's area chat emptied at the change and was filled again from channel 2 alone.
    const reset = ra.lines.findIndex((l) => l.includes('AreaChatScrollLayer::resetChat()'));
    assert.ok(reset >= 0, 'the area chat was emptied');
    const before = ra.lines.slice(0, reset).join('\n');
    const after = ra.lines.slice(reset).join('\n');
    assert.match(before, /チャンネル1のひとこと/);
    assert.match(after, /チャンネル2のひとこと/);
    assert.doesNotMatch(after, /チャンネル1のひとこと/);

    // The member tap made (or found) the one-to-one room of A and B.
    const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
    const db = new Database(path.join(suite.data, 'state.sqlite'), { readonly: true });
    try {
      const pair = db.prepare('SELECT talk_group_id FROM talk_groups WHERE is_pair = 1 AND pair_low = ? AND pair_high = ?')
        .get(a.user_master_id, b.user_master_id);
      assert.ok(pair, 'the one-to-one room of A and B exists');
    } finally {
      db.close();
    }
  });
});
