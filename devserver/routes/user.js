'use strict';
// "user/": account, title, sign-up and the report of a player. Each endpoint acts for the
// user of the request's credential (ctx.user), which the frame has already checked.
//
// "user/user_ban_report.php" with "to_user_master_id" and "talk_group_id": the reporter's
//   report of another existing player met in a room of the reporter's; a resent report is
//   kept once and answered alike → {"result": "success"}. Anything else →
//   {"result": "error", "error_message"}.

const { banReportsTable } = require('../lib/ban_reports');

const DECIMAL = /^[1-9][0-9]{0,9}$/;
const TEXT = { refused: '通報できませんでした' };
const idOf = (v) => (typeof v === 'string' && DECIMAL.test(v) && Number(v) <= 2147483647 ? Number(v) : null);

module.exports = {
  routes: [
    {
      // The last sign-up step: the account counts as registered from now on. Repeating it
      // changes nothing.
      path: 'user/finish_registration_data.php',
      handler(ctx) {
        ctx.app.state.users.update(ctx.user.user_master_id, { registered: true });
        return { error_message: '' };
      },
    },
    {
      path: 'user/user_ban_report.php',
      refusal: 'report',
      handler(ctx) {
        const { users, rooms, banReports } = ctx.app.state;
        const me = ctx.user.user_master_id;
        const target = idOf(ctx.params.to_user_master_id);
        const groupId = idOf(ctx.params.talk_group_id);
        const why =
          target === null || groupId === null
            ? 'ids must be decimal'
            : target === me
              ? 'oneself'
              : !users.has(target)
                ? 'no such user'
                : !rooms.isMember(groupId, me)
                  ? `not a member of room ${groupId}`
                  : '';
        if (why) {
          ctx.app.log.warn(`user_ban_report: user ${me}: refused (${why})`);
          return ctx.refuse(TEXT.refused);
        }
        const fresh = banReports.add(me, target, groupId);
        ctx.app.log.info(`user_ban_report: user ${me} reports ${target} in room ${groupId}${fresh ? '' : ' (again)'}`);
        return { result: 'success' };
      },
    },
  ],
  init(app) {
    app.state.banReports = banReportsTable(app.state.store);
  },
};
