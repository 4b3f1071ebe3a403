'use strict';
// The players' reports of other players from a chat room: one row per reporter, reported
// player and room, with the time of the first report ("YYYY-MM-DD hh:mm:ss", server local
// time), so a resent report counts once. Written by "user/user_ban_report.php"; read by
// nothing in the game. Every value travels as a bound parameter.

const { dateText } = require('./rooms');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS ban_reports (
  user_master_id INTEGER NOT NULL,
  to_user_master_id INTEGER NOT NULL,
  talk_group_id INTEGER NOT NULL,
  reported_at TEXT NOT NULL,
  PRIMARY KEY (user_master_id, to_user_master_id, talk_group_id),
  CHECK (user_master_id <> to_user_master_id)
);`;

// banReports.add(reporter, reported, room) → true when new; count(reported) → the reports
// against a player.
function banReportsTable(store) {
  const db = store.family('ban_reports', { schema: SCHEMA });
  const q = {
    add: db.prepare('INSERT OR IGNORE INTO ban_reports (user_master_id, to_user_master_id, talk_group_id, reported_at) VALUES (?, ?, ?, ?)'),
    count: db.prepare('SELECT COUNT(*) AS n FROM ban_reports WHERE to_user_master_id = ?'),
  };
  return {
    add(reporter, reported, groupId) {
      return q.add.run(reporter, reported, groupId, dateText()).changes === 1;
    },
    count(reported) {
      return q.count.get(reported).n;
    },
  };
}

module.exports = { banReportsTable };
