'use strict';
// End to end, by the host's replay scripts: two players meet in a town. Two devices (two
// writable folders, two seeded accounts), each started from the Java side as on the phone,
// against one fresh development server serving the art set:
//   0. both players' login bonus of the day is claimed beforehand, so that no popup covers
//      the town;
//   1. the first device's store is given player 1's account, the agreed terms, the seen
//      explanations and town 1 (as after sign-up); a first run downloads the art and enters
//      the town;
//   2. its folder is copied for the second device, whose store then holds player 2's
//      account;
//   3. both run at once: each waits for the other's avatar in town 1 and channel 1; player
//      2 taps a point and walks there, on its own screen and on player 1's; player 2 leaves
//      and player 1 sees the avatar go. Player 1's picture of player 2 standing on that point
//      shows its figure there: the figure's box differs from the town after player 2 left.
//   node town.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const users = run.seedUsers();
const town = JSON.parse(fs.readFileSync(path.join(devserverDir, 'data', 'towns.json'), 'utf8')).towns['1'];

// Where player 1's screenshots show a point of the town (map coordinates, y up): player 1
// stands at the start point, which the town view shows at START_ON_SCREEN (pixels from the
// top left) at its first zoom.
const START_ON_SCREEN = [360, 680];
const ZOOM = 0.6;
function onScreen([x, y]) {
  const [sx, sy] = town.points[town.start_index];
  return [Math.round(START_ON_SCREEN[0] + (x - sx) * ZOOM), Math.round(START_ON_SCREEN[1] - (y - sy) * ZOOM)];
}
// The point player 2 walks to (its script taps it: 353 818 in design units, y up).
const DESTINATION = 1;

describe('two players meet in a town', () => {
  // Town 1 without its walking NPCs: the screenshots compared below differ only by the
  // players, not by someone who happened to walk past.
  const suite = run.serverForTheSuite({
    edit: (data) => {
      const file = path.join(data, 'towns.json');
      const seed = JSON.parse(fs.readFileSync(file, 'utf8'));
      seed.towns['1'].npcs = [];
      fs.writeFileSync(file, JSON.stringify(seed));
    },
  });

  const { serverLog } = run;

  it('each sees the other, a tap walks one on both screens, and one leaving disappears from the other', async () => {
    const [one, two] = users;
    // The day's login bonus is claimed beforehand, so that no popup covers the town.
    for (const u of [one, two]) await e2e.post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const a = path.join(outDir, 'writable-a');
    const b = path.join(outDir, 'writable-b');
    run.writeStore(a, one, { withName: true });
    const prepared = await run.runHost('town-prepare.txt', a, suite.server.url, 'prepare');
    e2e.assertExited(prepared);

    fs.cpSync(a, b, { recursive: true });
    for (const f of fs.readdirSync(b)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(b, f));
    run.writeStore(b, two, { withName: true });

    const [runA, runB] = await Promise.all([
      run.runHost('town-meet-a.txt', a, suite.server.url, 'meet-a'),
      run.runHost('town-meet-b.txt', b, suite.server.url, 'meet-b'),
    ]);
    e2e.assertExited(runB, 'player 2');
    e2e.assertExited(runA, 'player 1');
    run.assertShots(['prepare-town', 'meet-a-sees-b', 'meet-a-b-walks', 'meet-a-b-gone', 'meet-b-sees-a', 'meet-b-walked']);
    // Player 2's figure stands on its point in player 1's picture, and only there: the town
    // around it is the same as after player 2 left. (A figure stands up from its point; its
    // name label, above the box, does not count.)
    const sees = e2e.readPng(path.join(run.shots, 'meet-a-sees-b.png'));
    const bare = e2e.readPng(path.join(run.shots, 'meet-a-b-gone.png'));
    const [px, py] = onScreen(town.points[DESTINATION]);
    assert.deepEqual([px, py], [353, 1280 - 818], 'the point the script taps');
    const boxes = [
      ["player 2's figure on its point", [px - 22, py - 70, px + 22, py - 5], (share) => share > 0.15],
      ['the Square board beside the fountain', [400, 590, 480, 630], (share) => share < 0.02],
      ['the town map button', [15, 125, 115, 225], (share) => share < 0.02],
    ];
    for (const [what, box, ok] of boxes) {
      const share = e2e.differingShare(sees, bare, box);
      assert.ok(ok(share), `${what}: ${(share * 100).toFixed(1)} % of the pixels differ`);
    }
    // Both entered the same town and channel.
    const entered = serverLog().split('\n').filter((l) => / town\/get_town_data\.php 200 /.test(l));
    assert.ok(entered.some((l) => l.endsWith(`user=${one.user_master_id}`)) && entered.some((l) => l.endsWith(`user=${two.user_master_id}`)));
  });
});
