'use strict';
// End to end, by the host's replay script: the town capture and its share window, as the
// phone starts the game (the Java activity loads the library) against a fresh development
// server. The camera player (43) has played the events before the screenshot posting, so
// that is what runs in town 1; the day's login bonus is claimed beforehand, so that no
// popup covers the town. In one run (capture-share.txt): a capture shared to LINE and
// cancelled reports nothing; a capture shared to Facebook and cancelled finishes the event
// once and shows its reward. The game's web site address comes from the environment. The
// Java side's calls come from its recorder's lines.
//   node capture.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, the host's and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const SITE = 'https://quillmoor.example/';
const users = run.seedUsers();
const camera = users.find((u) => u.user_master_id === 43);

describe('the town capture and its share window', () => {
  const suite = run.serverForTheSuite();

  it('a LINE share then cancel reports nothing; a Facebook share then cancel finishes the event once with its reward', async () => {
    assert.ok(camera, 'the camera player is seeded');
    await e2e.post(suite.server.url, camera, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const writable = path.join(outDir, 'writable');
    run.writeStore(writable, camera, { withName: true });
    process.env['QUILLMOOR_WEB_SITE_URL'] = SITE;
    const game = await run.runHost('capture-share.txt', writable, suite.server.url, 'capture');
    e2e.assertExited(game);
    run.assertShots(['capture-town', 'capture-window', 'capture-line-cancelled', 'capture-facebook-shared', 'capture-reward']);

    // What reached the Java side, in order: the LINE picture, then the Facebook picture with
    // the text and the web site, both the town's capture file.
    const capture = path.join(writable, 'screenShot.png');
    const shares = game.lines.filter((l) => /java stand-in: AppActivity\.open/.test(l));
    assert.deepEqual(shares.map((l) => l.replace(/^.*java stand-in: /, '').replace(/ on thread .*$/, '')), [
      `AppActivity.openLineWithImage(${capture})`,
      `AppActivity.openFaceBookWithImage(メッセージ, ${SITE}, ${capture})`,
    ]);

    // One finish, after the Facebook share: the LINE cancel sent none, and the Facebook
    // cancel was the first and only one (a second would have been logged as well).
    const serverLog = run.serverLog().split('\n');
    const finishes = serverLog.filter((l) => / event\/finish_event\.php 200 /.test(l));
    assert.equal(finishes.length, 1, finishes.join('\n'));
    assert.ok(finishes[0].endsWith('user=43'), finishes[0]);
    assert.equal(serverLog.filter((l) => /event 6 \(screenshot_posting\) finished by user 43/.test(l)).length, 1);
    const marks = Object.fromEntries(game.lines.map((l) => /\bmark (\S+) ([0-9.]+)/.exec(l)).filter(Boolean).map((m) => [m[1], Number(m[2])]));
    assert.ok(marks['line-share'] < marks['facebook-share'], JSON.stringify(marks));
  });
});
