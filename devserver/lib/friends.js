'use strict';
// The friend family's own state beside the follow edges (lib/follows.js): the invitation
// rewards already given, one row per (player, mutual friend) pair, and the reward they
// bring. Seeded from data/friends.json the first time the store meets the family:
//   {"reward": {"reward_name": text, "reward_image_path": text},
//    "rewarded": [[user, friend], ...]}   pairs of seeded users that were rewarded before
// Every value travels as a bound parameter.

const { readOptionalJson } = require('./state');
const { insertSeededPairs } = require('./follows');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS friend_rewards (
  user_master_id INTEGER NOT NULL,
  friend_user_master_id INTEGER NOT NULL,
  rewarded_at INTEGER NOT NULL DEFAULT (unixepoch()),
  PRIMARY KEY (user_master_id, friend_user_master_id),
  CHECK (user_master_id <> friend_user_master_id)
);`;

const DEFAULT_REWARD = { reward_name: 'フレンドの証', reward_image_path: 'init/Home/Friend/friend_reward.png' };
const { isId } = require('./ids');

function readSeed(dataDir) {
  const seed = readOptionalJson(dataDir, 'friends.json', {});
  const reward = { ...DEFAULT_REWARD, ...(seed.reward ?? {}) };
  if (typeof reward.reward_name !== 'string' || typeof reward.reward_image_path !== 'string') {
    throw new Error('friends.json: reward needs reward_name and reward_image_path texts');
  }
  return { reward, rewarded: seed.rewarded ?? [] };
}

// rewards.grant(user, friend) → true when the pair had no reward yet (and now has one);
// count(user) → rewards the user has had; reward → {reward_name, reward_image_path}.
function friendRewards(store, users) {
  const { reward, rewarded } = readSeed(store.dataDir);
  const GRANT = 'INSERT OR IGNORE INTO friend_rewards (user_master_id, friend_user_master_id) VALUES (?, ?)';
  const db = store.family('friend_rewards', {
    schema: SCHEMA,
    seed(handle) {
      if (!Array.isArray(rewarded)) throw new Error('friends.json: rewarded must be a list');
      insertSeededPairs(rewarded, users, handle.prepare(GRANT), (i) => `friends.json: rewarded ${i} must be [user, friend], two different seeded users`);
    },
  });
  const insert = db.prepare(GRANT);
  const count = db.prepare('SELECT COUNT(*) AS n FROM friend_rewards WHERE user_master_id = ?');
  return {
    reward,
    grant(user, friend) {
      if (!isId(user) || !isId(friend) || user === friend) return false;
      return insert.run(user, friend).changes === 1;
    },
    count(user) {
      return isId(user) ? count.get(user).n : 0;
    },
  };
}

// A user as the friend lists carry it, seen by viewer: relations is "friend", "follow",
// "follower" or "".
function userRecord(app, viewerId, userId) {
  const u = app.state.users.get(userId);
  return {
    comment: u?.comment ?? '',
    relations: app.state.follows.relation(viewerId, userId),
    user_master_id: userId,
    user_name: u?.user_name ?? '',
  };
}

// True when either player has blocked the other (the blocks: lib/ng_users.js). A block
// stops one-to-one rooms, friend requests and group invitations between the two.
function blockedEitherWay(app, a, b) {
  const blocks = app.state.ngUsers;
  return blocks.has(a, b) || blocks.has(b, a);
}

module.exports = { friendRewards, userRecord, blockedEitherWay };
