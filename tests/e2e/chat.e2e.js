'use strict';
// End to end with two players who are mutual friends (seeded players 1 and 2, with no room
// of their own yet), by the host's replay scripts, in town 1 channel 1: A taps B's avatar
// and the one-to-one room opens titled with B's name; A sends a text and a stamp, which A
// sees come back from the server; B's talk list shows the new room with the badge 2, which
// clears once B has opened it; B writes in the area chat, which both area lists show and
// A's town shows in a balloon over B.
//   node chat.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, each game's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { outDir } = run;
const post = e2e.post;

describe('chat end to end', () => {
  const suite = run.serverForTheSuite({
    edit: (data) => {
      // Players 1 and 2 stay friends but lose their seeded pair room, so the room A opens is new
      // and B's badge counts only what A sends.
      const rooms = JSON.parse(fs.readFileSync(path.join(data, 'rooms.json'), 'utf8'));
      rooms.rooms = rooms.rooms.filter((r) => !(r.is_pair && r.members.includes(1) && r.members.includes(2)));
      fs.writeFileSync(path.join(data, 'rooms.json'), JSON.stringify(rooms));
    },
  });

  it('a room opened from an avatar carries a text and a stamp, the badge clears, and an area message reaches both', async () => {
    const a = suite.users.find((u) => u.user_master_id === 1);
    const b = suite.users.find((u) => u.user_master_id === 2);
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    for (const u of [a, b]) await post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });

    const opening = fs.readFileSync(path.join(__dirname, 'chat-open.txt'), 'utf8');
    const runs = ['a', 'b'].map((p, i) => {
      const script = path.join(outDir, `chat-${p}.txt`);
      fs.writeFileSync(script, opening + fs.readFileSync(path.join(__dirname, `chat-${p}.txt`), 'utf8'));
      const writable = path.join(outDir, `writable-${p}`);
      fs.mkdirSync(writable);
      run.writeStore(writable, [a, b][i]);
      return run.runHost(script, writable, suite.server.url, `game-${p}`);
    });
    const [ra, rb] = await Promise.all(runs);
    e2e.assertExited(ra, 'A');
    e2e.assertExited(rb, 'B');
    run.assertShots(['a-room-open', 'a-upload', 'a-picker', 'a-sent', 'b-badge', 'b-room', 'b-badge-cleared', 'b-area', 'a-area', 'a-balloon']);
    // What went out and what came back, as each game logged it: A's text and B's area
    // message left their bars, B's game got A's stamp as its picture path, and A's game got
    // B's area message with its balloon text.
    const logA = ra.lines.join('\n');
    const logB = rb.lines.join('\n');
    assert.match(logA, /入力：こんにちは/);
    assert.match(logB, /入力：やっほー/);
    assert.match(logB, /"talk_type":"stamp","comment":"download\/stamp\/1\/\d+\.png"/);
    assert.match(logA, /"comment_map":"やっほー"/);
    assert.match(logA, /mark a-sent /);
    assert.match(logB, /mark b-area-sent /);
  });
});
