'use strict';
// End to end with two players, by the host's replay scripts: two known accounts (A and B,
// seeded without friends) start from the title into town 1 and open the drawer's friend
// page; A and B then ask each other for friendship (emitted by the test on room sockets of
// their own accounts, opened before the games', so the server's pushes reach the games).
// Both pages show the other under "フレンド(1)" and each game shows its reward popup once;
// A swipes B's row open and releases B, and B's page drops A.
//   node friends.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, each game's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const post = e2e.post;

describe('friends end to end', () => {
  const suite = run.serverForTheSuite({
    edit: (data) => {
      // Players 3 and 4 start without any follow edge.
      fs.writeFileSync(path.join(data, 'follows.json'), JSON.stringify({ follows: [[1, 2], [2, 1]] }));
    },
  });

  const { serverLog } = run;

  it('two players befriend each other, see each other and the reward once, and a release reaches both', async () => {
    const a = suite.users.find((u) => u.user_master_id === 3);
    const b = suite.users.find((u) => u.user_master_id === 4);
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    for (const u of [a, b]) await post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 0 });
    const socketA = await e2e.roomSocket(devserverDir, suite.server.url, a);
    const socketB = await e2e.roomSocket(devserverDir, suite.server.url, b);
    suite.sockets.push(socketA, socketB);

    const opening = fs.readFileSync(path.join(__dirname, 'friends-open.txt'), 'utf8');
    const ready = { a: null, b: null };
    const waits = {};
    for (const p of ['a', 'b']) waits[p] = new Promise((resolve) => (ready[p] = resolve));
    const runs = ['a', 'b'].map((p, i) => {
      const script = path.join(outDir, `friends-${p}.txt`);
      fs.writeFileSync(script, opening.replaceAll('PLAYER', p) + fs.readFileSync(path.join(__dirname, `friends-${p}.txt`), 'utf8'));
      const writable = path.join(outDir, `writable-${p}`);
      fs.mkdirSync(writable);
      run.writeStore(writable, [a, b][i], { channelNo: 0 });
      return run.runHost(script, writable, suite.server.url, `game-${p}`, (line) => {
        if (line.includes('mark page-open ')) ready[p]();
      });
    });
    const opened = Promise.all([waits.a, waits.b]);
    const ended = Promise.all(runs);
    const first = await Promise.race([opened.then(() => 'opened'), ended.then(() => 'ended')]);
    if (first === 'ended') {
      const [ra, rb] = await ended;
      assert.fail(`a game ended before its friend page opened:\nA: ${ra.lines.slice(-12).join('\n')}\nB: ${rb.lines.slice(-12).join('\n')}`);
    }

    // A asks B, then, once the server has taken that, B asks A back: each game's page hears
    // "add" and "added".
    socketA.emit('follow_request', { gps_data: '', user_master_id: String(b.user_master_id) });
    const follows = `user=${a.user_master_id}: follows ${b.user_master_id}`;
    await e2e.until(() => serverLog().includes(follows), "the server took A's request");
    socketB.emit('follow_request', { gps_data: '', user_master_id: String(a.user_master_id) });

    const [ra, rb] = await ended;
    e2e.assertExited(ra);
    e2e.assertExited(rb);
    run.assertShots(['a-page-before', 'b-page-before', 'a-reward', 'b-reward', 'a-friends', 'b-friends', 'a-confirm',
      'a-released', 'b-after-release']);
    const log = serverLog();
    // The release went out from A's game and the server told both.
    assert.match(log, new RegExp(`user=${a.user_master_id}: no longer follows nor is followed by ${b.user_master_id}`));
    assert.equal((log.match(/friend\/friend_area_present\.php/g) || []).length >= 2, true, 'each game asked about the reward');
    const rewards = await post(suite.server.url, a, 'friend/friend_area_present.php', { friend_user_master_ids: String(b.user_master_id) });
    assert.deepEqual(rewards, { result_message: 'no_reward' }, 'no friendship is left to reward');
  });
});
