'use strict';
// The tables of the players' looks, which the wardrobe (routes/avatar.js) and the sign-up
// (routes/registration.js) both write: whichever family starts first makes them, so each
// declares them, and both save a look the same way.

const LOOK_SCHEMA = `
CREATE TABLE IF NOT EXISTS avatar_looks (
  user_master_id INTEGER PRIMARY KEY,
  hair INTEGER NOT NULL, eye INTEGER NOT NULL, mouth INTEGER NOT NULL,
  head INTEGER NOT NULL, upper_body INTEGER NOT NULL, lower_body INTEGER NOT NULL,
  set_body_flg INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS avatar_owned_parts (
  user_master_id INTEGER NOT NULL,
  parts TEXT NOT NULL,
  no INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY (user_master_id, parts, no)
);`;

// The statements both families read and replace a look with: look.get(id) → the row,
// save.run({user, hair, eye, mouth, head, upper_body, lower_body, set_body_flg}).
function lookStatements(db) {
  return {
    look: db.prepare('SELECT * FROM avatar_looks WHERE user_master_id = ?'),
    saveLook: db.prepare(
      `INSERT INTO avatar_looks VALUES (@user, @hair, @eye, @mouth, @head, @upper_body, @lower_body, @set_body_flg)
       ON CONFLICT (user_master_id) DO UPDATE SET hair = excluded.hair, eye = excluded.eye, mouth = excluded.mouth,
         head = excluded.head, upper_body = excluded.upper_body, lower_body = excluded.lower_body,
         set_body_flg = excluded.set_body_flg`,
    ),
  };
}

module.exports = { LOOK_SCHEMA, lookStatements };
