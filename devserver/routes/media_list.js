'use strict';
// "media_list/get_media_list.php?a=a": the pictures and movies around one tapped item, for
// the full-screen viewer. Body "&user_master_id=<id>&related_primary_id=<id>&list_type=<T>";
// the reply lists the media of the item's room (or channel, post, thread) in order:
//   {"error_message": "", "upload_image_reference_ids": {"0": "4", ...},
//    "types": {"0": "picture", ...}, "current_index": n}
// with current_index the tapped item's place, always within the list. An unknown list type,
// an unknown or non-media item, or a room the asker is not a member of gets only an
// "error_message".
//
// Each list type has a source: (relatedId, userId) → {media: [{key, id, type}], error?} where
// key is the related id of each item (a talk_id for a room) and id its upload. The room
// source reads the rooms of the store; the families that keep the area chat and the threads
// add theirs with (app.mediaLists ??= new Map()).set(type, source), in any family order.

const DECIMAL = /^[1-9][0-9]{0,14}$/;
const TEXT = {
  notFound: 'メディアが見つかりませんでした。',
  notMember: 'このトークルームのメディアは表示できません。',
};

// The media of the room that holds message talkId, for a member of that room.
function roomSource(app) {
  return (talkId, userId) => {
    const rooms = app.state.rooms;
    const message = rooms.message(talkId);
    if (!message || !['picture', 'movie'].includes(message.talk_type)) return { error: TEXT.notFound };
    if (!rooms.isMember(message.talk_group_id, userId)) {
      app.log.warn(`media_list: room ${message.talk_group_id} refused to user ${userId}: not a member`);
      return { error: TEXT.notMember };
    }
    return { media: rooms.media(message.talk_group_id).map((m) => ({ key: m.talk_id, id: m.comment, type: m.talk_type })) };
  };
}

// The reply for a source's answer around key; an error when key is not among the media.
function listReply(found, key) {
  if (found.error) return { error_message: found.error };
  const media = found.media ?? [];
  const index = media.findIndex((m) => m.key === key);
  if (index < 0) return { error_message: TEXT.notFound };
  const ids = {};
  const types = {};
  media.forEach((m, i) => {
    ids[String(i)] = String(m.id);
    types[String(i)] = m.type;
  });
  return { error_message: '', upload_image_reference_ids: ids, types, current_index: index };
}

module.exports = {
  init(app) {
    (app.mediaLists ??= new Map()).set('talk', roomSource(app));
  },
  routes: [
    {
      path: 'media_list/get_media_list.php',
      handler({ app, params, user }) {
        const source = app.mediaLists.get(params.list_type ?? '');
        const related = params.related_primary_id ?? '';
        if (!source || !DECIMAL.test(related)) return { error_message: TEXT.notFound };
        return listReply(source(Number(related), user.user_master_id), Number(related));
      },
    },
  ],
  listReply,
  TEXT,
};
