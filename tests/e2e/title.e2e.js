'use strict';
// End to end, by the host's replay script: a fresh writable folder and a fresh development
// server; the game, started by the Java activity as on the phone, registers, downloads and
// unpacks the art set, accepts the terms and reaches the sign-up scene; a second start of
// the same folder goes through the user check instead.
//   node title.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// The art set is the build's generated tree, which the server serves (--art).
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
// Screenshots go to <output>/screenshots, the host's and the server's output beside them,
// and the cold-start figures (seconds from starting the host) to <output>/figures.txt.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { outDir, shots: SHOTS } = run;

// The time of the game's first line marking a label.
const markOf = (game, label) => {
  const i = game.lines.findIndex((text) => text.includes(`mark ${label} `));
  return i < 0 ? undefined : { t: game.times[i] };
};

describe('title end to end', () => {
  const suite = run.serverForTheSuite({ review: true });
  const writable = path.join(outDir, 'writable');
  const figures = [];
  before(() => fs.mkdirSync(writable));
  after(() => {
    fs.writeFileSync(path.join(outDir, 'figures.txt'), figures.join('\n') + '\n');
    for (const f of figures) console.log(f);
  });

  const { serverLog, requests } = run;

  it('registers, downloads the art set, accepts the terms and reaches the sign-up scene', async () => {
    const game = await run.runHost('title-first-start.txt', writable, suite.server.url, 'first-start');
    e2e.assertExited(game);
    assert.equal(requests('user/user_regist.php'), 1);
    assert.equal(requests('user/user_check.php'), 0);
    assert.ok(requests('download/dl_list.php') >= 1);
    assert.ok(requests('files/other.zip') + requests('files/town1.zip') >= 1, 'the first-run archives were fetched');
    // The archives were unpacked into the writable folder (and removed).
    const resources = path.join(writable, 'Resources');
    const unpacked = fs.readdirSync(resources, { recursive: true }).filter((f) => fs.statSync(path.join(resources, f)).isFile());
    assert.ok(unpacked.some((f) => f.startsWith('download/Avatar/')), 'avatar parts unpacked');
    assert.ok(unpacked.some((f) => f.startsWith('download/Town/')), 'town art unpacked');
    assert.ok(!unpacked.some((f) => f.endsWith('.zip')), 'no archive left');
    figures.push(`first start: ${unpacked.length} files unpacked`);
    run.assertShots(['title-opening', 'title-tap-to-start', 'terms', 'signup']);
    for (const label of ['title', 'tap-to-start', 'signup']) {
      const m = markOf(game, label);
      assert.ok(m, label);
      figures.push(`first start: ${label} after ${m.t.toFixed(2)} s`);
    }
    assert.ok(!serverLog().includes('password='), 'no password in the server log');
  });

  it('goes through the user check on the second start of the same folder', async () => {
    const before = requests('user/user_regist.php');
    const game = await run.runHost('title-second-start.txt', writable, suite.server.url, 'second-start');
    e2e.assertExited(game);
    assert.equal(requests('user/user_regist.php'), before);
    assert.equal(requests('user/user_check.php'), 1);
    for (const shot of ['second-title', 'second-signup']) assert.ok(fs.existsSync(path.join(SHOTS, `${shot}.png`)), shot);
    for (const label of ['tap-to-start', 'signup']) {
      const m = markOf(game, label);
      assert.ok(m, label);
      figures.push(`second start: ${label} after ${m.t.toFixed(2)} s`);
    }
  });
});
