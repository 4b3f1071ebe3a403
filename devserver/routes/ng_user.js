'use strict';
// "ng_user/": the block list screen. Each endpoint acts for the user of the request's
// credential.
//
// "ng_user/get_ng_user_list.php" with "search_word" (decoded; "" lists all): the blocks whose
// blocked player's name contains the word as plain text, every value a string:
//   {"error_message": "", "ng_user_list": {"0": {"ng_user_id", "to_user_master_id",
//    "ng_user_name", "last_update_date"}, ...}}
// "ng_user/unregist_ng_user.php" with "to_user_master_id": removes that block:
//   {"error_message": "", "message": text}, or {"error_message": text} when there is none.

const ID = /^[1-9][0-9]{0,9}$/;
const MAX_WORD = 250;
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));

module.exports = {
  routes: [
    {
      path: 'ng_user/get_ng_user_list.php',
      handler(ctx) {
        const word = String(ctx.params.search_word ?? '').slice(0, MAX_WORD);
        return { error_message: '', ng_user_list: numbered(ctx.app.state.ngUsers.list(ctx.user.user_master_id, word)) };
      },
    },
    {
      path: 'ng_user/unregist_ng_user.php',
      handler(ctx) {
        const me = ctx.user.user_master_id;
        const text = String(ctx.params.to_user_master_id ?? '');
        if (ID.test(text) && ctx.app.state.ngUsers.remove(me, Number(text))) {
          return { error_message: '', message: 'ブロックを解除しました' };
        }
        ctx.app.log.warn(`unregist_ng_user: user ${me}: no block of ${JSON.stringify(text.slice(0, 20))}`);
        return { error_message: 'ブロックしていないユーザーです' };
      },
    },
  ],
};
