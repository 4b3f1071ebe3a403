'use strict';
// End to end in a real window: an X server of the run's own (Xvfb), the game started by the
// Java activity without --headless, and a replay script that only waits and looks while the
// run clicks the mouse where the script's marks ask. A fresh device goes from the title's
// tap-to-start through the terms to the sign-up scene, so the window's view, its events and
// the host's mapping of the left button onto touches (at half the screen's size) all take part.
//   node window.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots (taken from the window) go to <output>/screenshots, the game's and the
// server's output beside them.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { outDir, requests } = run;

describe('the game in a window, by the mouse', () => {
  const suite = run.serverForTheSuite();
  let x;
  before(async () => {
    x = await e2e.startDisplay();
  });
  after(async () => {
    await x?.stop();
  });

  it('clicks through the title and the terms to the sign-up scene', async () => {
    const writable = path.join(outDir, 'writable');
    fs.mkdirSync(writable);
    // The clicks one after the other, in the order the marks came.
    let clicks = Promise.resolve();
    const clicked = [];
    const game = await run.runHost('window-signup.txt', writable, suite.server.url, 'game', (line, child) => {
      const m = /mark click-(\d+)-(\d+) /.exec(line);
      if (!m) return;
      const point = [Number(m[1]), Number(m[2])];
      clicks = clicks.then(() => e2e.click(x.display, child.pid, point)).then(() => clicked.push(point));
    }, { display: x.display });
    await clicks;
    e2e.assertExited(game);
    assert.ok(game.lines.some((l) => /^quillmoor-host: window 360x640 /.test(l)), 'the game ran in a window');
    assert.deepEqual(clicked, [[360, 640], [485, 440]]);
    // The clicks were touches: the tap went on to the terms, the consent to the sign-up scene,
    // which asked for the avatar parts.
    assert.equal(requests('user/user_regist.php'), 1);
    assert.equal(requests('user/get_avatar_list.php'), 1);
    run.assertShots(['window-title', 'window-terms', 'window-signup']);
    // The screenshots are the window's own pictures, at its size.
    const shot = e2e.readPng(path.join(run.shots, 'window-signup.png'));
    assert.deepEqual([shot.width, shot.height], [360, 640]);
  });
});
