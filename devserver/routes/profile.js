'use strict';
// The profile popup and the comment editor. Each endpoint acts for the user of the request's
// credential; the profile may be anyone's.
//
// "user/get_profile.php?a=a" with "to_user_master_id": the target's look and card:
//   {"avatar_data": {"avatar_no_hair", "avatar_no_eye", "avatar_no_mouth", "avatar_no_head",
//     "avatar_no_upper_body", "avatar_no_lower_body", "sex"} (integers),
//    "profile_popup_data": {"comment", "title_name", "back_image": "init/Profile/back/…",
//     "button_data_<kind>": {"is_visible", "message"} for the nine kinds}}
//   The buttons: the own profile "profile_change" only; a target the asker blocked
//   "ng_unregist" only; else "ng_regist", "talk" (mutual friends) or "talk_invalid", and
//   "application" (no edge, or only the target follows), "application_cancel" (only the
//   asker follows) or "friend_remove" (mutual). An unknown target: "error_message".
// "user/get_comment.php?": {"error": false, "comment"} of the asker.
// "user/update_comment.php?" with "comment" (form-decoded: only %XX, "+" stays): at most 70
//   code points, else {"error": true, "message"}; saved: {"error": false, "message"}.

const MAX_COMMENT = 70;
const BUTTONS = [
  'ng_unregist',
  'ng_regist',
  'talk',
  'talk_invalid',
  'profile_change',
  'application',
  'application_invalid',
  'application_cancel',
  'friend_remove',
];
const TEXT = {
  unknown: 'ユーザーが見つかりません',
  ngRegist: (name) => `${name}さんをブロックします\nよろしいですか？`,
  ngUnregist: (name) => `${name}さんのブロックを解除します\nよろしいですか？`,
  talkInvalid: 'フレンドになるとトークできます',
  tooLong: `コメントは${MAX_COMMENT}文字以内で入力してください`,
  noComment: 'コメントを入力してください',
  saved: 'プロフィールを変更しました',
};
const DECIMAL = /^[1-9][0-9]{0,9}$/;
const BACK_IMAGES = 3;

// The nine button kinds of a card, the visible ones with their messages.
function buttons(visible) {
  return Object.fromEntries(
    BUTTONS.map((kind) => [`button_data_${kind}`, { is_visible: kind in visible, message: visible[kind] ?? '' }]),
  );
}

function visibleButtons(app, me, target) {
  if (me === target.user_master_id) return { profile_change: '' };
  const id = target.user_master_id;
  const name = target.user_name;
  if (app.state.ngUsers.has(me, id)) return { ng_unregist: TEXT.ngUnregist(name) };
  const { follows } = app.state;
  const mine = follows.has(me, id);
  const theirs = follows.has(id, me);
  const shown = { ng_regist: TEXT.ngRegist(name) };
  if (mine && theirs) Object.assign(shown, { talk: '', friend_remove: '' });
  else if (mine) Object.assign(shown, { talk_invalid: TEXT.talkInvalid, application_cancel: '' });
  else Object.assign(shown, { talk_invalid: TEXT.talkInvalid, application: '' });
  return shown;
}

function avatarData(app, id) {
  const look = app.state.looks?.get(id) ?? {};
  const int = (v) => (Number.isSafeInteger(v) ? v : 0);
  return {
    avatar_no_hair: int(look.hair),
    avatar_no_eye: int(look.eye),
    avatar_no_mouth: int(look.mouth),
    avatar_no_head: int(look.head),
    avatar_no_upper_body: int(look.upper_body),
    avatar_no_lower_body: int(look.lower_body),
    sex: look.sex === 2 ? 2 : 1,
  };
}

module.exports = {
  MAX_COMMENT,
  routes: [
    {
      path: 'user/get_profile.php',
      handler(ctx) {
        const { app } = ctx;
        const me = ctx.user.user_master_id;
        const text = String(ctx.params.to_user_master_id ?? '');
        const target = DECIMAL.test(text) ? app.state.users.get(Number(text)) : undefined;
        if (!target) {
          app.log.warn(`get_profile: user ${me}: target ${JSON.stringify(text.slice(0, 20))} unknown`);
          return { error_message: TEXT.unknown };
        }
        const id = target.user_master_id;
        return {
          avatar_data: avatarData(app, id),
          profile_popup_data: {
            comment: target.comment ?? '',
            title_name: target.user_name ?? '',
            back_image: `init/Profile/back/back_${(id % BACK_IMAGES) + 1}.png`,
            ...buttons(visibleButtons(app, me, target)),
          },
        };
      },
    },
    {
      path: 'user/get_comment.php',
      refusal: 'flag',
      handler(ctx) {
        return { error: false, comment: ctx.user.comment ?? '' };
      },
    },
    {
      path: 'user/update_comment.php',
      refusal: 'flag',
      handler(ctx) {
        const comment = ctx.params.comment;
        if (typeof comment !== 'string') return { error: true, message: TEXT.noComment };
        if (Array.from(comment).length > MAX_COMMENT) return { error: true, message: TEXT.tooLong };
        ctx.app.state.users.update(ctx.user.user_master_id, { comment });
        return { error: false, message: TEXT.saved };
      },
    },
  ],
};
