'use strict';
// The post writer's edit data (the writes themselves travel over the room socket, see
// sockets/thread.js): "thread/get_write_thread_data.php?a=a" and
// "thread/get_reply_data.php?a=a", body "&resource_version=<rv>&user_master_id=<id>&id=<id>".
// Only the author of a live post or reply gets
//   {"error_message": "", "base_data": {"comment": str},
//    "media_id_list": {"0": {"type": "picture"|"movie", "upload_image_reference_id": str}, ...}}
// (the attachments in order, as a numbered object); anyone else, or an id that is gone,
// gets only an "error_message". The asker is the authenticated player, never the body's id.

const DECIMAL = /^[1-9][0-9]{0,14}$/;
const TEXT = {
  notFound: 'この投稿は削除されたか、見つかりませんでした。',
  notAuthor: '他のユーザーの投稿は編集できません。',
};

function editData(row, media, userId) {
  if (!row) return { error_message: TEXT.notFound };
  if (row.user_master_id !== userId) return { error_message: TEXT.notAuthor };
  return {
    error_message: '',
    base_data: { comment: row.comment },
    media_id_list: Object.fromEntries(media.map((m, i) => [String(i), m])),
  };
}

module.exports = {
  routes: [
    {
      path: 'thread/get_write_thread_data.php',
      handler({ app, params, user }) {
        const id = DECIMAL.test(params.id ?? '') ? Number(params.id) : null;
        const row = id === null ? undefined : app.state.threads.post(id);
        if (row && row.user_master_id !== user.user_master_id) app.log.warn(`thread: user ${user.user_master_id} asked to edit post ${id}`);
        return editData(row, row ? app.state.threads.postMedia(id) : [], user.user_master_id);
      },
    },
    {
      path: 'thread/get_reply_data.php',
      handler({ app, params, user }) {
        const id = DECIMAL.test(params.id ?? '') ? Number(params.id) : null;
        const row = id === null ? undefined : app.state.threads.reply(id);
        if (row && row.user_master_id !== user.user_master_id) app.log.warn(`thread: user ${user.user_master_id} asked to edit reply ${id}`);
        return editData(row, row ? app.state.threads.replyMedia(id) : [], user.user_master_id);
      },
    },
  ],
  TEXT,
};
