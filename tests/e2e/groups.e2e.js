'use strict';
// End to end, by the host's replay scripts: two players and a talk group. Player A (3) and
// player B (4) are mutual friends, as are A and C (5, who never plays); A and B share a
// one-to-one room. Against one fresh development server:
//   0. both players' login bonus of the day is claimed beforehand, so that no popup covers
//      the drawer;
//   1. A's device downloads the art and enters the town once; its folder is copied for B's;
//   2. both run at once, from the moment each sees the other's avatar in town 1:
//      A makes a group with B from the write button (B's talk list shows it, A's room the
//      invitation), renames it (B's row shows the name and A's rename notice), invites C
//      (B's row shows "新人さんを招待しました" and three members), B opens the group and
//      leaves it (A's row drops to two), and A blocks B from their one-to-one room, which
//      closes on the result's OK; then A opens the room of player 1, who follows A without
//      an answer, and asks for friendship from the room's banner.
//   node groups.e2e.js <java> <quillmoor-java.jar> <libquillmoor.so> <devserver folder> <output folder> [<art set>]
// Screenshots go to <output>/screenshots, the hosts' and the server's output beside them.
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const e2e = require('./support');

const run = e2e.context(process.argv.slice(2));
const { devserverDir, outDir } = run;
const Database = require(path.join(devserverDir, 'node_modules', 'better-sqlite3'));
const users = run.seedUsers();
const [A, B, C] = [3, 4, 5].map((id) => users.find((u) => u.user_master_id === id));
const PAIR_ROOM = 6;
const FOLLOWER = 1;

// A player's script: the shared opening with the names filled in, then the player's part.
function script(player, other) {
  const file = path.join(outDir, `groups-${player}.txt`);
  const opening = fs.readFileSync(path.join(__dirname, 'groups-open.txt'), 'utf8')
    .replaceAll('PLAYER', player)
    .replaceAll('OTHER', String(other.user_master_id));
  fs.writeFileSync(file, opening + fs.readFileSync(path.join(__dirname, `groups-${player}.txt`), 'utf8'));
  return file;
}

describe('a talk group between two players', () => {
  const suite = run.serverForTheSuite({
    edit: (data) => {
      // A's friends are B and C only, so the check-lists hold just them; player 1, who shares
      // the seeded one-to-one room 2 with A, follows A unanswered (the non-friend banner).
      const ids = [A, B, C].map((u) => u.user_master_id);
      fs.writeFileSync(path.join(data, 'follows.json'), JSON.stringify({
        follows: [[ids[0], ids[1]], [ids[1], ids[0]], [ids[0], ids[2]], [ids[2], ids[0]], [FOLLOWER, ids[0]]],
      }));
      // A and B's one-to-one room, the newest of the seeded rooms.
      const rooms = JSON.parse(fs.readFileSync(path.join(data, 'rooms.json'), 'utf8'));
      rooms.rooms.push({
        talk_group_id: PAIR_ROOM, name: '', is_pair: true, leader: ids[1], members: [ids[0], ids[1]],
        messages: [{ user: ids[1], comment: 'こんばんは', insert_date: '2026-12-27 23:00:00' }],
      });
      fs.writeFileSync(path.join(data, 'rooms.json'), JSON.stringify(rooms));
    },
  });

  const { serverLog } = run;

  it('A makes, renames and extends a group, B sees it and leaves, and A blocks B', async () => {
    for (const u of [A, B]) await e2e.post(suite.server.url, u, 'town/get_town_data.php', { town_id: 1, channel_no: 1 });
    const a = path.join(outDir, 'writable-a');
    const b = path.join(outDir, 'writable-b');
    run.writeStore(a, A, { withName: true });
    const prepared = await run.runHost(path.join(__dirname, 'town-prepare.txt'), a, suite.server.url, 'prepare');
    e2e.assertExited(prepared);
    fs.cpSync(a, b, { recursive: true });
    for (const f of fs.readdirSync(b)) if (/^KeyValueStore\.sqlite-/.test(f)) fs.rmSync(path.join(b, f));
    run.writeStore(b, B, { withName: true });

    const [runA, runB] = await Promise.all([
      run.runHost(script('a', B), a, suite.server.url, 'game-a'),
      run.runHost(script('b', A), b, suite.server.url, 'game-b'),
    ]);
    e2e.assertExited(runA, 'A');
    e2e.assertExited(runB, 'B');
    run.assertShots(['a-list-before', 'b-list-before', 'a-make', 'a-made', 'b-list-made', 'a-menu-edit', 'a-renamed',
      'b-list-renamed', 'a-invite', 'a-invited', 'b-list-invited', 'a-list-three', 'b-room', 'b-leave-confirm', 'b-left',
      'a-list-after-leave', 'a-block-confirm', 'a-blocked-popup', 'a-blocked', 'a-banner', 'a-banner-confirm',
      'a-banner-answered']);

    // What the server was asked, in order, by the socket's own players.
    const log = serverLog();
    const made = new RegExp(`user=${A.user_master_id}: makes room (\\d+) with ${B.user_master_id}\\b`).exec(log);
    assert.ok(made, 'A made a group with B');
    const group = Number(made[1]);
    const steps = [
      made[0],
      `user=${A.user_master_id}: renames room ${group}`,
      `user=${A.user_master_id}: invites ${C.user_master_id} into room ${group}`,
      `user=${A.user_master_id}: register_ng ${B.user_master_id}`,
      `user=${A.user_master_id}: follows ${FOLLOWER}`,
    ];
    let at = 0;
    for (const step of steps) {
      const i = log.indexOf(step, at);
      assert.ok(i >= 0, `${step} (after the step before)`);
      at = i;
    }

    // The group's state as both players' lists now read it.
    const db = new Database(path.join(suite.data, 'state.sqlite'), { readonly: true });
    try {
      const row = db.prepare('SELECT name, is_pair, leader_user_master_id FROM talk_groups WHERE talk_group_id = ?').get(group);
      assert.deepEqual(row, { name: '夜のお茶会', is_pair: 0, leader_user_master_id: A.user_master_id });
      const members = db.prepare('SELECT user_master_id AS id FROM talk_members WHERE talk_group_id = ? ORDER BY joined_seq').all(group);
      assert.deepEqual(members.map((m) => m.id), [A.user_master_id, C.user_master_id], 'B left, C stays');
      const posted = db.prepare('SELECT user_master_id AS user, comment FROM talk_messages WHERE talk_group_id = ? ORDER BY talk_id').all(group);
      assert.deepEqual(posted, [
        { user: A.user_master_id, comment: `${B.user_name}を招待しました` },
        { user: A.user_master_id, comment: 'グループ名を「夜のお茶会」に変更しました' },
        { user: A.user_master_id, comment: `${C.user_name}を招待しました` },
      ]);
      const blocked = db.prepare('SELECT ng_user_id AS id FROM ng_users WHERE user_master_id = ?').all(A.user_master_id);
      assert.deepEqual(blocked.map((r) => r.id), [B.user_master_id]);
      const back = db.prepare('SELECT 1 FROM follows WHERE from_user_master_id = ? AND to_user_master_id = ?').get(A.user_master_id, FOLLOWER);
      assert.ok(back, 'the banner\'s request made A follow player 1 back');
    } finally {
      db.close();
    }
  });
});
