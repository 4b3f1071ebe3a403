'use strict';
// "notification/" endpoints: the player's notices about the bulletin boards and the two
// switches of their push notices (lib/notices.js; the notices are written by the thread
// socket's reply and like handlers, sockets/thread.js).
//   "notification/get_notification_list.php", body "user_master_id=<id>":
//     {"error_message": "", "notification_list": {"0": notice, ...}} oldest first, each
//     {notification_list_id: "<id>", from_user_master_id: "<id>", type, comment, date_text,
//      id1: post, id2: board, id3: 0, text1: board name, text2, text3}.
//   "notification/set_notification_flg.php", body "user_master_id=<id>&notification_flg_comment=
//     <0|1>&notification_flg_like=<0|1>" (0 on, 1 off): stores both; any other value is
//     refused with an "error_message" and changes nothing.
// The player is the authenticated one, never the body's id.

const { noticesTable } = require('../lib/notices');

const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const FLAG = /^[01]$/;
const TEXT = { flag: '通知設定の値が正しくありません。' };

module.exports = {
  init(app) {
    app.state.notices = noticesTable(app.state.store, app.state.users);
  },
  routes: [
    {
      path: 'notification/get_notification_list.php',
      handler({ app, user }) {
        return { error_message: '', notification_list: numbered(app.state.notices.forUser(user.user_master_id)) };
      },
    },
    {
      path: 'notification/set_notification_flg.php',
      handler({ app, params, user }) {
        const comment = params.notification_flg_comment ?? '';
        const like = params.notification_flg_like ?? '';
        if (!FLAG.test(comment) || !FLAG.test(like)) {
          app.log.warn(`notification: user ${user.user_master_id} sent switches ${JSON.stringify([comment, like])}`);
          return { error_message: TEXT.flag };
        }
        app.state.notices.setFlags(user.user_master_id, Number(comment), Number(like));
        return { error_message: '' };
      },
    },
  ],
  TEXT,
};
