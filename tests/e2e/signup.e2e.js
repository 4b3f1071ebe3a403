'use strict';
// End to end, by the host's replay script: a fresh writable folder and a fresh development
// server; the game, started from the Java side as on the phone (so the first start's
// archives are unpacked), goes through the title and the seven sign-up steps by taps and
// typed text to the town category map and from there into town 1, and the server afterwards
// holds the look the player chose.
//   node signup.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> <art set>
// QM_E2E_PRELOAD: what to preload into the JVM (the sanitizer runtimes of such a build).
// The server serves the art set, so the strips show the generated thumbnails and the
// preview the generated avatar.
// Screenshots of every step go to <output>/screenshots, the host's and the server's output
// beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const STEPS = ['signup-1-name', 'signup-2-face', 'signup-3-confirm', 'signup-4-costume', 'signup-5-gacha',
  'signup-5-drawing', 'signup-6-result', 'signup-7-finish', 'signup-town-map', 'signup-town'];

describe('sign-up end to end', () => {
  const suite = run.serverForTheSuite({ review: true });

  const { serverLog, requests } = run;

  it('walks from a fresh start through the seven steps and the town category map into a town and registers the chosen look', async () => {
    // The part before the sign-up scene is the title's own (its end-to-end run covers it); on
    // a heavily loaded machine its download may stall, so a run that stops there is tried
    // once more on a fresh folder. A failure from the sign-up on fails at once.
    const script = fs.readFileSync(path.join(__dirname, 'signup.txt'), 'utf8').split('\n');
    const signUpLine = script.findIndex((l) => l.startsWith('until scene RegistrationScene')) + 1;
    const failedLine = (r) => Number((/script line (\d+):/.exec(r.lines.join('\n')) || [])[1] || 0);
    let game;
    for (let attempt = 1; attempt <= 2; attempt++) {
      const writable = path.join(outDir, `writable-${attempt}`);
      fs.mkdirSync(writable);
      game = await run.runHost('signup.txt', writable, suite.server.url, `signup-${attempt}`);
      const line = failedLine(game);
      if (game.code === 0 || line === 0 || line > signUpLine) break;
    }
    e2e.assertExited(game);
    for (const endpoint of ['user/get_avatar_list.php', 'user/check_user_data.php', 'user/update_registration_data.php',
      'user/finish_registration_data.php', 'town/get_category_list.php']) {
      assert.equal(requests(endpoint), 1, endpoint);
    }
    run.assertShots(STEPS);
    assert.ok(requests('town/get_town_data.php') >= 1, 'the town was entered');
    assert.ok(requests('event/get_event_data.php') >= 1, "the town asked for its event");

    // What the server returns for the new account afterwards: the look chosen by the taps.
    const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
    const db = new Database(path.join(suite.data, 'state.sqlite'), { readonly: true, fileMustExist: true });
    try {
      const user = db.prepare("SELECT * FROM users WHERE user_name = 'はなこ'").get();
      assert.ok(user, 'the nickname is registered');
      assert.equal(user.sex, 2);
      assert.equal(user.registered, 1);
      const look = db.prepare('SELECT * FROM avatar_looks WHERE user_master_id = ?').get(user.user_master_id);
      assert.deepEqual(
        { hair: look.hair, eye: look.eye, mouth: look.mouth, head: look.head, upper_body: look.upper_body, lower_body: look.lower_body, set_body_flg: look.set_body_flg },
        { hair: 31, eye: 2, mouth: 1, head: 2, upper_body: 2, lower_body: 2, set_body_flg: 0 },
      );
    } finally {
      db.close();
    }
    assert.ok(!serverLog().includes('password='), 'no password in the server log');
  });
});
