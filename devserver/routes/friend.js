'use strict';
// "friend/": the recommendations of the friend page and the friend-invitation reward. Each
// endpoint acts for the user of the request's credential.
//
// "friend/get_friend_recommend.php": players with no follow edge either way with the asker,
// not the asker, not blocked either way; at most 20, by id:
//   {"error_message": "", "friend_recommend_list": {"0": user, ...}}
// "friend/friend_area_present.php" with "friend_user_master_ids" = ids joined by "_": each
// listed mutual friend not yet rewarded for this player earns the reward once (a repeat
// grants nothing); the first one granted is reported, every value a string:
//   {"result_message": "reward_get", "reward_item": {"0": {"reward_name", "reward_image_path",
//    "friend_count"}}, "friend_data": {"0": {"friend_name"}}}
// and otherwise {"result_message": "no_reward"}. friend_count is the player's rewards so far.

const { friendRewards, userRecord, blockedEitherWay } = require('../lib/friends');

const MAX_RECOMMEND = 20;
const IDS = /^[1-9][0-9]{0,9}(_[1-9][0-9]{0,9}){0,99}$/;
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));

module.exports = {
  routes: [
    {
      path: 'friend/get_friend_recommend.php',
      handler(ctx) {
        const { users, follows } = ctx.app.state;
        const me = ctx.user.user_master_id;
        const picked = users
          .all()
          .map((u) => u.user_master_id)
          .filter((id) => id !== me && !follows.has(me, id) && !follows.has(id, me) && !blockedEitherWay(ctx.app, me, id))
          .slice(0, MAX_RECOMMEND);
        return { error_message: '', friend_recommend_list: numbered(picked.map((id) => userRecord(ctx.app, me, id))) };
      },
    },
    {
      path: 'friend/friend_area_present.php',
      handler(ctx) {
        const { users, follows, friendRewards: rewards } = ctx.app.state;
        const me = ctx.user.user_master_id;
        const text = String(ctx.params.friend_user_master_ids ?? '');
        if (text !== '' && !IDS.test(text)) {
          ctx.app.log.warn(`friend_area_present: user ${me}: ids ${JSON.stringify(text.slice(0, 40))} refused`);
          return { result_message: 'no_reward' };
        }
        const granted = [];
        for (const id of text === '' ? [] : text.split('_').map(Number)) {
          if (!users.has(id) || !follows.isFriend(me, id)) continue;
          if (rewards.grant(me, id)) granted.push(id);
        }
        if (granted.length === 0) return { result_message: 'no_reward' };
        const count = rewards.count(me);
        return {
          result_message: 'reward_get',
          reward_item: numbered(
            granted.map(() => ({
              reward_name: rewards.reward.reward_name,
              reward_image_path: rewards.reward.reward_image_path,
              friend_count: String(count),
            })),
          ),
          friend_data: numbered(granted.map((id) => ({ friend_name: String(users.get(id)?.user_name ?? '') }))),
        };
      },
    },
  ],
  init(app) {
    app.state.friendRewards = friendRewards(app.state.store, app.state.users);
  },
};
