'use strict';
// The bulletin boards on the area socket (lib/threads.js): "get_write_thread"
// {"category_sub_id": int, "last_id": 0 | "<decimal id>", "search_text": str} is answered
// to the asking socket only with {"search_text": <the request's, exactly>, "talk_list":
// [posts]}: 20 posts of the board, newest first; "last_id" 0 gives the newest page, a
// decimal string the posts numerically below it; the search keeps the posts whose comment
// holds the text. A payload of another shape is ignored and logged.
// "get_thread_reply" {"write_thread_id": "<decimal id>"} is answered to the asking socket
// only with {"write_thread": <the post>, "all_reply": [every reply not removed, oldest
// first]}, "like_sended" and "like_count" as the asker reads them; nothing for an unknown
// or removed post (logged).
//
// Room socket, the writes (the actor is the socket's own player, never a payload id):
//   "write_thread" {category_sub_id: "<board>", comment, id_list, type_list} and
//   "reply_thread" {comment, id_list, type_list, write_thread_id} store a post or a reply
//     and answer nothing (the next list read shows it);
//   "edit_write_thread" / "edit_write_reply" (the author only) replace text and attachments
//     and answer "finish_edit_write_thread" {write_thread_id} / "finish_edit_write_reply"
//     {write_reply_id} to the editing socket only;
//   "remove_write_thread" / "remove_write_reply" (the author only) answer
//     "finish_remove_write_thread" / "finish_remove_write_reply" to the removing socket only;
//   "thread_like_add_send" / "thread_like_remove_send" {write_thread_id} make the sender's
//     like stand or go (twice changes nothing) and answer "like_response" {write_thread_id,
//     add_my_like, remove_my_like}, exactly one flag true, to the liking socket only.
// A reply by another player, and a like by another player that was not standing yet, leave
// the post's author a notice ("thread_comment", "thread_like"; lib/notices.js) unless the
// author switched that kind off.
// A comment that is empty or over 200 characters, id_list and type_list not of equal
// length (or over 100), a type other than "picture" / "movie" or an upload that is not the
// sender's own of that type is refused with "write_thread_penalty" (posts) or
// "write_reply_penalty" (replies) {value: message}; an edit or removal of someone else's
// post or reply, or of one that is gone, is dropped with a log line.

const { threadsTable } = require('../lib/threads');
const { BadPayload } = require('../lib/sockets');

const DECIMAL = /^[0-9]+$/;

// The id below which a page starts, or null for the newest page.
function pageStart(lastId) {
  if (lastId === 0) return null;
  if (typeof lastId === 'string' && DECIMAL.test(lastId)) {
    // Longer than any id the store holds: every post is below it.
    return lastId.length > 15 ? Number.MAX_SAFE_INTEGER : Number(lastId);
  }
  throw new BadPayload('last_id must be 0 or a decimal string');
}


// The writes on the room socket. The actor is always the socket's own player.
const MAX_COMMENT = 200;
const MAX_MEDIA = 100;
const ID = /^[1-9][0-9]{0,14}$/;
const TEXT = {
  comment: 'コメントは1文字以上200文字以内で入力してください。',
  media: '添付できないメディアが含まれています。',
  board: 'この掲示板には書き込めません。',
  gone: 'この投稿は削除されました。',
};

const idOf = (v) => (typeof v === 'string' && ID.test(v) ? Number(v) : null);

// The comment and attachments of a write, or {refused} with the reason shown to the writer.
function writeOf(app, session, payload) {
  const { comment, id_list: ids, type_list: types } = payload;
  if (typeof comment !== 'string' || comment === '' || Array.from(comment).length > MAX_COMMENT) {
    return { refused: TEXT.comment, why: 'comment empty or longer than 200' };
  }
  if (!Array.isArray(ids) || !Array.isArray(types) || ids.length !== types.length || ids.length > MAX_MEDIA) {
    return { refused: TEXT.media, why: 'id_list and type_list must be lists of equal length, at most 100' };
  }
  const media = [];
  for (let i = 0; i < ids.length; i += 1) {
    const type = types[i];
    if (type !== 'picture' && type !== 'movie') return { refused: TEXT.media, why: `type ${JSON.stringify(type)}` };
    const upload = typeof ids[i] === 'string' ? app.uploads?.get(ids[i]) : undefined;
    if (!upload || upload.type !== type || upload.owner !== session.userId) {
      return { refused: TEXT.media, why: `upload ${JSON.stringify(ids[i])} is no ${type} of the sender` };
    }
    media.push({ id: upload.id, type });
  }
  return { comment, media };
}

// The name of the board of category categorySubId ("" when no town has it).
function boardName(app, categorySubId) {
  for (const town of app.state.towns?.values() ?? []) {
    const board = town.boards.find((b) => b.category_sub_id === categorySubId);
    if (board) return board.name;
  }
  return '';
}

// The post's author hears of a reply or a like by someone else.
function notifyAuthor(app, kind, post, fromId) {
  // An author who blocked the player hears nothing from them.
  if (app.state.ngUsers.has(post.user_master_id, fromId)) {
    app.log.info(`thread: no ${kind} notice to user ${post.user_master_id}: blocked ${fromId}`);
    return;
  }
  const id = app.state.notices?.postNotice(kind, post, fromId, boardName(app, post.category_sub_id));
  if (id) app.log.info(`thread: notice ${id} (${kind}) to user ${post.user_master_id}`);
}

function refuse(app, session, event, penalty, reason, why) {
  app.log.warn(`${session.label}: "${event}" refused: ${why}`);
  session.socket.emit(penalty, { value: reason });
}

// The live post or reply of the payload's id that the sender wrote; null (logged) otherwise.
function ownOrDrop(app, session, event, kind, text) {
  const id = idOf(text);
  const row = id === null ? undefined : kind === 'post' ? app.state.threads.post(id) : app.state.threads.reply(id);
  if (!row) {
    app.log.warn(`${session.label}: "${event}" for ${JSON.stringify(text)} dropped: no such ${kind}`);
    return null;
  }
  if (row.user_master_id !== session.userId) {
    app.log.warn(`${session.label}: "${event}" for ${kind} ${id} dropped: not the author`);
    return null;
  }
  return row;
}

// The author's edit or removal of a post or a reply ("edit_write_thread", "remove_write_reply",
// ...): the change in the store, then the finish event with the id to the sender alone; an
// edit the server cannot store gets the kind's penalty instead.
const WRITINGS = {
  post: { event: 'write_thread', id: 'write_thread_id', penalty: 'write_thread_penalty', edit: 'editPost', remove: 'removePost' },
  reply: { event: 'write_reply', id: 'write_reply_id', penalty: 'write_reply_penalty', edit: 'editReply', remove: 'removeReply' },
};
function ownWriting(kind, change) {
  const { event: what, id, penalty } = WRITINGS[kind];
  const event = `${change}_${what}`;
  return (session, payload, app) => {
    const row = ownOrDrop(app, session, event, kind, payload[id]);
    if (!row) return;
    if (change === 'edit') {
      const w = writeOf(app, session, payload);
      if (w.refused) return refuse(app, session, event, penalty, w.refused, w.why);
      app.state.threads[WRITINGS[kind].edit](row[id], w.comment, w.media);
    } else {
      app.state.threads[WRITINGS[kind].remove](row[id]);
    }
    session.socket.emit(`finish_${event}`, { [id]: String(row[id]) });
  };
}

const room = {
  write_thread(session, payload, app) {
    const board = typeof payload.category_sub_id === 'string' && ID.test(payload.category_sub_id) ? Number(payload.category_sub_id) : null;
    if (board === null || !app.state.threads.hasBoard(board)) {
      return refuse(app, session, 'write_thread', 'write_thread_penalty', TEXT.board, `board ${JSON.stringify(payload.category_sub_id)}`);
    }
    const w = writeOf(app, session, payload);
    if (w.refused) return refuse(app, session, 'write_thread', 'write_thread_penalty', w.refused, w.why);
    app.state.threads.addPost(board, session.userId, w.comment, w.media);
  },
  reply_thread(session, payload, app) {
    const id = idOf(payload.write_thread_id);
    const post = id === null ? undefined : app.state.threads.post(id);
    if (!post) {
      return refuse(app, session, 'reply_thread', 'write_reply_penalty', TEXT.gone, `post ${JSON.stringify(payload.write_thread_id)}`);
    }
    const w = writeOf(app, session, payload);
    if (w.refused) return refuse(app, session, 'reply_thread', 'write_reply_penalty', w.refused, w.why);
    app.state.threads.addReply(id, session.userId, w.comment, w.media);
    notifyAuthor(app, 'thread_comment', post, session.userId);
  },
  edit_write_thread: ownWriting('post', 'edit'),
  edit_write_reply: ownWriting('reply', 'edit'),
  remove_write_thread: ownWriting('post', 'remove'),
  remove_write_reply: ownWriting('reply', 'remove'),
  // "to_user_master_id" names the author as the client saw it; the store's author counts.
  thread_like_add_send(session, payload, app) {
    const id = idOf(payload.write_thread_id);
    const post = id === null ? undefined : app.state.threads.post(id);
    if (!post) {
      app.log.warn(`${session.label}: "thread_like_add_send" for ${JSON.stringify(payload.write_thread_id)} dropped: no such post`);
      return;
    }
    // A like sent again while it stands tells the author nothing new.
    if (app.state.threads.like(id, session.userId).changes > 0) notifyAuthor(app, 'thread_like', post, session.userId);
    session.socket.emit('like_response', { add_my_like: true, remove_my_like: false, write_thread_id: String(id) });
  },
  thread_like_remove_send(session, payload, app) {
    const id = idOf(payload.write_thread_id);
    if (id === null || !app.state.threads.post(id)) {
      app.log.warn(`${session.label}: "thread_like_remove_send" for ${JSON.stringify(payload.write_thread_id)} dropped: no such post`);
      return;
    }
    app.state.threads.unlike(id, session.userId);
    session.socket.emit('like_response', { add_my_like: false, remove_my_like: true, write_thread_id: String(id) });
  },
};

module.exports = {
  init(app) {
    app.state.threads = threadsTable(app.state.store, app.state.dataDir, app.state.towns ?? new Map(), app.state.users);
    // The viewer's list around a post's attachment ("write_thread_image_id").
    (app.mediaLists ??= new Map()).set('write_thread', (imageId) => {
      const media = app.state.threads.mediaAroundImage(imageId);
      return media ? { media } : { error: 'メディアが見つかりませんでした。' };
    });
    // The thread detail's lists: the post's and its replies' media around a reply's
    // attachment ("write_reply_image_id") or the post's ("write_thread_image_id").
    for (const [type, byReply] of [['write_reply_by_write_reply_image_id', true], ['write_reply_by_write_thread_image_id', false]]) {
      app.mediaLists.set(type, (imageId) => {
        const media = app.state.threads.threadMediaAround(imageId, byReply);
        return media ? { media } : { error: 'メディアが見つかりませんでした。' };
      });
    }
  },
  room,
  area: {
    get_write_thread(session, payload, app) {
      if (Array.isArray(payload) || !Number.isSafeInteger(payload.category_sub_id)) {
        throw new BadPayload('category_sub_id must be an integer');
      }
      if (typeof payload.search_text !== 'string') throw new BadPayload('search_text must be a string');
      const belowId = pageStart(payload.last_id);
      const talkList = app.state.threads.list({
        categorySubId: payload.category_sub_id,
        belowId,
        search: payload.search_text,
        viewer: session.userId,
      });
      session.socket.emit('get_write_thread', { search_text: payload.search_text, talk_list: talkList });
    },
    get_thread_reply(session, payload, app) {
      if (Array.isArray(payload) || typeof payload.write_thread_id !== 'string') {
        throw new BadPayload('write_thread_id must be a string');
      }
      const id = idOf(payload.write_thread_id);
      const detail = id === null ? null : app.state.threads.detail(id, session.userId);
      if (!detail) {
        app.log.warn(`${session.label}: "get_thread_reply" for ${JSON.stringify(payload.write_thread_id)} dropped: no such post`);
        return;
      }
      session.socket.emit('get_thread_reply', detail);
    },
  },
};
