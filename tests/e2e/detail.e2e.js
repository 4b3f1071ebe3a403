'use strict';
// End to end with one player's game, by the host's replay script: a known account (あおい,
// 60) starts from the title into town 1, walks to the Square board and opens the newest
// post's detail, which lists the two seeded replies. Another player (たける, 2) replies over
// a room socket of the test; the detail shows it within one poll. The detail's reply button
// opens the writer, whose reply the next poll shows as the player's own.
//   node detail.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, the game's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const post = e2e.post;

describe('the thread detail end to end', () => {
  const suite = run.serverForTheSuite();

  const { stored } = run;

  it('opens a post with its replies, shows another player\'s reply within one poll and sends its own', async () => {
    const reader = suite.users.find((u) => u.user_master_id === 60);
    const other = suite.users.find((u) => u.user_master_id === 2);
    assert.ok(reader && other, 'the seeded players');
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    await post(suite.server.url, reader, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const otherSocket = await e2e.roomSocket(devserverDir, suite.server.url, other);
    suite.sockets.push(otherSocket);
    // The Square board's newest post, the one the script opens.
    const [newest] = stored('SELECT write_thread_id FROM thread_posts WHERE category_sub_id = 1 AND removed = 0 ORDER BY write_thread_id DESC LIMIT 1');
    assert.ok(newest);

    const writable = path.join(outDir, 'writable');
    run.writeStore(writable, reader);
    const prepared = await run.runHost('town-prepare.txt', writable, suite.server.url, 'prepare');
    e2e.assertExited(prepared);

    let opened = false;
    let replyError = null;
    const game = await run.runHost('detail-town.txt', writable, suite.server.url, 'game', (line) => {
      if (!opened && line.includes('mark detail-open')) {
        opened = true;
        otherSocket.emit('reply_thread', { comment: 'たけるの返信', id_list: [], type_list: [], write_thread_id: String(newest.write_thread_id) });
        // The game looks for the reply once the server has stored it.
        e2e.until(() => stored('SELECT 1 FROM thread_replies WHERE comment = ?', 'たけるの返信').length === 1, 'the other reply is stored')
          .then(() => run.mark('other-replied'), (e) => { replyError = e; });
      }
    });
    e2e.assertExited(game);
    assert.ok(opened, 'the detail never opened');
    assert.ifError(replyError);
    run.assertShots(['detail-open', 'detail-other-reply', 'detail-writer', 'detail-own-reply']);

    const replies = stored('SELECT user_master_id, comment FROM thread_replies WHERE write_thread_id = ? AND removed = 0 ORDER BY write_reply_id',
      newest.write_thread_id);
    assert.deepEqual(replies.slice(-2), [{ user_master_id: 2, comment: 'たけるの返信' }, { user_master_id: 60, comment: '返信します' }]);
  });
});
