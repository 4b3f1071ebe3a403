'use strict';
// "user/": account, title and sign-up. Each endpoint acts for the user of the request's
// credential (ctx.user), which the frame has already checked.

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
  ],
};
