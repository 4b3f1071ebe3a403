'use strict';
// End to end, a block between two players, against one fresh development server serving the
// art set. Player B (たける) posts a picture of a colour nothing else on the board has (pure
// magenta) on the Square board of town 1, from a room socket of B's account; player A
// (さくら) plays by the host's replay scripts:
//   1. A opens the Square board: B's post is listed with its magenta tile;
//   2. A blocks B with "register_ng", the event the block button of B's profile sends (sent
//      here from a room socket of A's account, since the game opens no other player's
//      profile); B's message in their one-to-one room, B's friend request and B's one-to-one
//      room no longer reach A, and B hears of no block; A opens the board again: B's posts
//      are gone from it, no magenta on the screen;
//   3. A lifts the block with "unregister_ng": the board lists B's post again, and B's
//      messages reach A once more.
//   node block.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir, shots } = run;
const { placeholderPng } = require(path.join(devserverDir, 'lib', 'png.js'));
const users = run.seedUsers();

const MAGENTA = [255, 0, 255];

// A's scripts: the first walks from the town's start to the Square board's point, where the
// board opens; the later ones find A on that point already (the town keeps where she stood),
// so she steps to the next point on the right and back.
const OPEN = 'until scene TitleScene 30\nuntil scene TownScene 120\nwait 3\n';
const TO_BOARD = 'tap 353 818\nuntil node ThreadListLayer 40\nwait 7\n';
const firstScript = (shot) => `${OPEN}${TO_BOARD}screenshot ${shot}\nwait 0.1\nquit\n`;
const againScript = (shot) => `${OPEN}tap 593 608\nwait 10\n${TO_BOARD}screenshot ${shot}\nwait 0.1\nquit\n`;

// How many pixels of a screenshot are near `rgb`.
function pixelsNear(file, rgb, tolerance = 24) {
  const { width, height, rgba } = e2e.readPng(file);
  let count = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const px = rgba(x, y);
      if (rgb.every((c, k) => Math.abs(px[k] - c) <= tolerance)) count += 1;
    }
  }
  return count;
}

function multipart(data) {
  const boundary = '----quillmoor-block';
  return {
    body: Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="2_1700000000"\r\nContent-Type: image/png\r\n\r\n`),
      data,
      Buffer.from(`\r\n--${boundary}--\r\n`),
    ]),
    type: `multipart/form-data; boundary=${boundary}`,
  };
}

describe('a block end to end', () => {
  const suite = run.serverForTheSuite();

  // The next event on c, or null when none comes for a while (a real peer: seconds).
  const nextOrNone = async (c, ms = 3000) => {
    try {
      return await c.next({ timeoutMs: ms });
    } catch {
      return null;
    }
  };

  it("A's board drops B's posts while A blocks B, B reaches A no more, and unblocking brings them back", async () => {
    const [a, b] = users;
    // The day's login bonus is claimed beforehand, so that no popup covers the town.
    await e2e.post(suite.server.url, a, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const socketA = await e2e.roomSocket(devserverDir, suite.server.url, a);
    const socketB = await e2e.roomSocket(devserverDir, suite.server.url, b);
    suite.sockets.push(socketA, socketB);

    // B posts a magenta picture on the Square board (category 1).
    const picture = placeholderPng({ width: 320, height: 240, rgba: [...MAGENTA, 255] });
    const { body, type } = multipart(picture);
    const upload = await fetch(`${suite.server.url}upload/upload_chat_picture.php?user_master_id=${b.user_master_id}`, {
      method: 'POST', headers: { 'Content-Type': type }, body,
    });
    const uploaded = await upload.json();
    assert.equal(uploaded.upload_success, true, JSON.stringify(uploaded));
    socketB.emit('write_thread', { category_sub_id: '1', comment: 'たけるの写真', id_list: [uploaded.upload_image_reference_id], type_list: ['picture'] });

    const prepared = path.join(outDir, 'writable-prepared');
    run.writeStore(prepared, a, { withName: true });
    e2e.assertExited(await run.runHost('town-prepare.txt', prepared, suite.server.url, 'prepare'), 'prepare');
    // Each run starts from a fresh copy of the prepared device.
    const playA = async (name, script) => {
      const writable = path.join(outDir, `writable-${name}`);
      fs.cpSync(prepared, writable, { recursive: true });
      for (const f of fs.readdirSync(writable)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(writable, f));
      const file = path.join(outDir, `${name}.txt`);
      fs.writeFileSync(file, script(name));
      e2e.assertExited(await run.runHost(file, writable, suite.server.url, `a-${name}`), `player A, ${name}`);
      return pixelsNear(path.join(shots, `${name}.png`), MAGENTA);
    };

    const shown = await playA('block-before', firstScript);
    assert.ok(shown > 500, `B's picture post on A's board (${shown} magenta pixels)`);

    socketA.emit('register_ng', { to_user_master_id: b.user_master_id });
    const result = await socketA.next();
    assert.equal(result.event, 'register_ng_result');
    assert.equal(result.payload.error_message, '');
    // B's message in their one-to-one room is refused as any refused message is; neither it,
    // B's friend request nor a one-to-one room reaches A; B hears of no block.
    socketB.emit('talk', { comment: 'ねえ', talk_group_id: 1 });
    assert.equal((await socketB.next()).event, 'talk_penalty');
    socketB.emit('follow_remove', [a.user_master_id]);
    socketB.emit('follow_request', { gps_data: '', user_master_id: String(a.user_master_id) });
    socketB.emit('start_talk_1on1', { user_master_id: a.user_master_id });
    assert.equal((await socketB.next()).payload.remove?.user_master_id, a.user_master_id, 'B took back the friendship');
    assert.equal(await nextOrNone(socketA), null, 'nothing of B reaches A');
    assert.equal(await nextOrNone(socketB), null, 'B hears of no block');

    assert.equal(await playA('block-during', againScript), 0, "B's posts are gone from A's board");

    socketA.emit('unregister_ng', { to_user_master_id: b.user_master_id });
    assert.equal((await socketA.next()).event, 'unregister_ng_result');
    assert.ok((await playA('block-after', againScript)) > 500, "B's picture post on A's board again");
    socketB.emit('talk', { comment: 'また話せるね', talk_group_id: 1 });
    const back = await socketA.next();
    assert.equal(back.event, 'talk');
    assert.equal(back.payload[0].comment, 'また話せるね');
  });
});
