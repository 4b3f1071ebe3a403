'use strict';
// End to end with two players, by the host's replay script, against a fresh development
// server: player A (れん, 71) has just posted on the Square board and opens the post's
// detail in the game; player B (ゆい, 72), on a room socket of B's own account, replies and
// likes. The reply shows on A's detail within one poll; after A closes the board, A's footer
// badge lights within 10 s, the list shows the comment and the like, and the comment row
// opens the same post over the town. A then switches comment notices off, and B's next
// reply makes no notice.
//   node notices.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, the game's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const { post } = e2e;

describe('notices end to end', () => {
  const suite = run.serverForTheSuite();

  const { stored: store } = run;
  const { until } = e2e;

  it("B's reply shows on A's detail, lights A's badge, opens from the list, and A's switch stops the next one", async () => {
    const a = suite.users.find((u) => u.user_master_id === 71);
    const b = suite.users.find((u) => u.user_master_id === 72);
    // The day's login bonus is claimed beforehand, so no popup holds the town's touches.
    await post(suite.server.url, a, 'town/get_town_data.php', { town_id: 1, channel_no: 0 });
    const socketA = await e2e.roomSocket(devserverDir, suite.server.url, a);
    const socketB = await e2e.roomSocket(devserverDir, suite.server.url, b);
    suite.sockets.push(socketA, socketB);

    // A's post, the newest of the Square board (category 1).
    const comment = 'れんの投稿です。感想を聞かせてください';
    socketA.emit('write_thread', { category_sub_id: '1', comment, id_list: [], type_list: [] });
    let postId = null;
    await until(() => {
      const rows = store('SELECT write_thread_id FROM thread_posts WHERE comment = ?', comment);
      postId = rows.length ? String(rows[0].write_thread_id) : null;
      return postId !== null;
    }, 'the post is stored');
    const notices = async () => Object.values((await post(suite.server.url, a, 'notification/get_notification_list.php', {})).notification_list);
    assert.deepEqual(await notices(), []);

    const writable = path.join(outDir, 'writable-a');
    run.writeStore(writable, a, { channelNo: 0 });
    const marks = {};
    const seen = {};
    for (const m of ['detail-open', 'switched-off']) marks[m] = new Promise((resolve) => (seen[m] = resolve));
    const game = run.runHost('notices-a.txt', writable, suite.server.url, 'game-a', (line) => {
      const m = / mark (\S+) /.exec(` ${line}`);
      if (m && seen[m[1]]) seen[m[1]]();
    });
    const ended = game.then((r) => ({ ended: r }));

    // B answers while A's detail is open.
    const first = await Promise.race([marks['detail-open'].then(() => ({})), ended]);
    if (first.ended) assert.fail(`the game ended before the detail opened:\n${first.ended.lines.slice(-15).join('\n')}`);
    socketB.emit('reply_thread', { comment: 'すてきな投稿ですね', id_list: [], type_list: [], write_thread_id: postId });
    socketB.emit('thread_like_add_send', { to_user_master_id: a.user_master_id, write_thread_id: postId });
    await e2e.nextEvent(socketB, 'like_response');
    await until(async () => (await notices()).length === 2, 'both notices are written');
    const written = await notices();
    assert.deepEqual(written.map((n) => [n.type, n.from_user_master_id, n.id1, n.id2, n.text1]), [
      ['thread_comment', '72', Number(postId), 1, 'Square board'],
      ['thread_like', '72', Number(postId), 1, 'Square board'],
    ]);
    run.mark('answered');

    // Comment notices off: B's next reply is stored, and tells A nothing.
    const second = await Promise.race([marks['switched-off'].then(() => ({})), ended]);
    if (second.ended) assert.fail(`the game ended before the switch:\n${second.ended.lines.slice(-15).join('\n')}`);
    await until(
      () => store('SELECT comment_flg, like_flg FROM notification_flags WHERE user_master_id = ?', a.user_master_id)
        .some((r) => r.comment_flg === 1 && r.like_flg === 0),
      'the switch is stored',
    );
    socketB.emit('reply_thread', { comment: 'もうひとつ返信します', id_list: [], type_list: [], write_thread_id: postId });
    await until(() => store('SELECT 1 FROM thread_replies WHERE comment = ?', 'もうひとつ返信します').length === 1, 'the second reply');
    assert.equal((await notices()).length, 2);
    run.mark('second-reply');

    const r = await game;
    e2e.assertExited(r);
    // The detail's records as the game logged them, from the moment it opened: B's reply
    // (sent once the detail was open) is in the first record, or in the second when the
    // first was already on its way.
    const opened = r.lines.findIndex((l) => l.includes('mark detail-open'));
    assert.ok(opened >= 0, 'the detail-open mark');
    // (The game's log carries each line twice, to the device log and to the console.)
    const record = 'ファイア2：{"write_thread":';
    const channel = r.lines.some((l) => l.startsWith(`console: ${record}`)) ? 'console: ' : 'D/vantor: ';
    const records = r.lines.slice(opened).filter((l) => l.startsWith(channel + record));
    const withReply = records.findIndex((l) => l.includes('すてきな投稿ですね'));
    assert.ok(withReply >= 0 && withReply <= 1, `B's reply came with record ${withReply} of ${records.length} after the detail opened`);
    run.assertShots(['notices-a-board', 'notices-a-detail', 'notices-a-detail-reply', 'notices-a-badge', 'notices-a-list',
      'notices-a-from-notice', 'notices-a-switch-off']);
    // The footer checked for news more than once, and the switch went out from the game.
    assert.ok(run.requests('user/check_new_notification.php') >= 2);
    assert.ok(run.requests('notification/set_notification_flg.php') >= 1);
  });
});
