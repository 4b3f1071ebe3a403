'use strict';
// End to end with two players on one board, by the host's replay scripts, against one fresh
// development server serving the art set:
//   1. player A (さくら) walks from the town's start to the Square board, opens the writer
//      from the write bar, attaches a picture through the upload overlay (the uploader
//      stand-in sends the file of "quillmoor.upload.file") and posts it;
//   2. player B (たける) opens the same board: within one poll it shows A's post with its
//      tile; B taps the grey heart, and the like reply turns it red;
//   3. A opens the board again and reads the count (1) beside the heart.
//   node board.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
const { placeholderPng } = require(path.join(devserverDir, 'lib', 'png.js'));
const users = run.seedUsers();

const runHost = (script, writable, serverUrl, name, uploadFile) =>
  run.runHost(script, writable, serverUrl, name, undefined, { properties: uploadFile ? { 'quillmoor.upload.file': uploadFile } : {} });

describe('two players on one board', () => {
  const suite = run.serverForTheSuite();

  const { serverLog } = run;

  it('A posts a picture, B sees it with its tile within one poll and likes it, A reads (1)', async () => {
    const [one, two] = users;
    // Town 1's data asked once as each player claims the day's login bonus, whose popup
    // would otherwise cover the town.
    for (const u of [one, two]) await e2e.post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const picture = path.join(outDir, 'picked.png');
    fs.writeFileSync(picture, placeholderPng({ width: 480, height: 320, box: [60, 40, 360, 240], shape: 'ellipse', rgba: [230, 90, 60, 255] }));
    const a = path.join(outDir, 'writable-a');
    const b = path.join(outDir, 'writable-b');
    run.writeStore(a, one, { withName: true });
    e2e.assertExited(await runHost('town-prepare.txt', a, suite.server.url, 'prepare'), 'prepare');
    fs.cpSync(a, b, { recursive: true });
    for (const f of fs.readdirSync(b)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(b, f));
    run.writeStore(b, two, { withName: true });

    e2e.assertExited(await runHost('board-a-post.txt', a, suite.server.url, 'a-post', picture), 'player A posting');
    const store = new Database(path.join(suite.data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    let post;
    try {
      post = store.prepare("SELECT * FROM thread_posts WHERE comment = '広場の写真です' AND removed = 0").get();
      assert.ok(post, 'the post was stored');
      assert.equal(post.user_master_id, one.user_master_id);
      assert.equal(post.category_sub_id, 1);
      const images = store.prepare('SELECT * FROM thread_post_images WHERE write_thread_id = ?').all(post.write_thread_id);
      assert.equal(images.length, 1);
      assert.equal(images[0].type, 'picture');
    } finally {
      store.close();
    }

    e2e.assertExited(await runHost('board-b-like.txt', b, suite.server.url, 'b-like'), 'player B liking');
    const after = new Database(path.join(suite.data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    try {
      const likes = after.prepare('SELECT user_master_id FROM thread_likes WHERE write_thread_id = ?').all(post.write_thread_id);
      assert.deepEqual(likes.map((l) => l.user_master_id), [two.user_master_id]);
    } finally {
      after.close();
    }
    // B's board fetched the tile's picture (the picture fetches name no user: they come
    // after B's first request).
    const log = serverLog();
    assert.match(log.slice(log.indexOf('user=2')), /upload\/get_image_by_upload_image_reference_id\.php 200/);

    e2e.assertExited(await runHost('board-a-reads.txt', a, suite.server.url, 'a-reads'), 'player A reading');
    run.assertShots(['board-a-writer', 'board-a-posted', 'board-b-sees', 'board-b-liked', 'board-a-reads']);
  });
});
