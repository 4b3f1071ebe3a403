'use strict';
// The rooms over the sockets (lib/rooms.js, lib/follows.js). The actor of every event is the
// socket's own player, never a value of the payload. Only members read or write a room: any
// other read or write is dropped with one log line, a refused "talk" is answered with
// "talk_penalty", and "get_add_talk_group" tells a non-member "is_find": false.
//
// Area socket (answers to the asker's socket): "get_group_friend", "get_talk",
// "get_talk_group", "get_add_talk_group".
// Room socket: "talk" (the new message [M] to the newest room socket of every member, the
// sender included), "start_talk_1on1" (the pair room R to the asker), "leave_talk_group"
// ({talk_group_id, user_master_id, number} to the newest room socket of each remaining member).
// Blocks (lib/ng_users.js): no one-to-one room is started, and none carries a message, while
// a block stands between the pair either way; in a group, a member who blocked the sender
// neither gets the sender's new messages nor finds the old ones in "get_talk".

const { BadPayload } = require('../lib/sockets');
const { blockedEitherWay, userRecord } = require('../lib/friends');

const DECIMAL = /^[1-9][0-9]{0,9}$/;
const MAX_PAGE = 50;
const MAX_COMMENT = 1000;
const TEXT = {
  refused: 'メッセージを送信できませんでした。',
};

const isObject = (p) => !Array.isArray(p);
const { isInt32Id: isId } = require('../lib/ids');
// An id sent as a number or as decimal text; anything else is null.
function idOf(v) {
  if (isId(v)) return v;
  if (typeof v === 'string' && DECIMAL.test(v) && Number(v) <= 2147483647) return Number(v);
  return null;
}

// Sends an event to the newest authenticated room socket of each user.
function pushToRoomSockets(app, userIds, event, payload) {
  for (const id of userIds) app.sessions.newest(id, 'room')?.socket.emit(event, payload);
}

function memberOrDrop(app, session, event, groupId) {
  if (app.state.rooms.isMember(groupId, session.userId)) return true;
  app.log.warn(`${session.label}: "${event}" for room ${groupId} dropped: not a member`);
  return false;
}

// What a "talk" stores, or a reason to refuse it.
function messageOf(app, session, payload) {
  const comment = payload.comment;
  if (typeof comment !== 'string' || comment === '') return { refused: 'no comment' };
  const type = payload.talk_type ?? 'text';
  if (type === 'text') {
    if (Array.from(comment).length > MAX_COMMENT) return { refused: 'comment too long' };
    return { type, comment };
  }
  if (type === 'picture' || type === 'movie') {
    const upload = app.uploads?.get(comment);
    if (!upload || upload.type !== type || upload.owner !== session.userId) return { refused: `no such ${type} of the sender` };
    return { type, comment: String(upload.id) };
  }
  if (type === 'stamp') {
    // The stored comment is the stamp's picture path, never the client's text.
    const path = app.stamps?.ownedImagePath?.(session.userId, idOf(comment));
    if (!path) return { refused: 'a stamp the sender does not own' };
    return { type, comment: path };
  }
  return { refused: `unknown talk_type ${JSON.stringify(type)}` };
}

module.exports = {
  area: {
    get_group_friend(session, payload, app) {
      const me = session.userId;
      const { follows, rooms } = app.state;
      session.socket.emit('get_group_friend', {
        follow_data: follows.following(me).map((id) => userRecord(app, me, id)),
        followed_data: follows.followers(me).map((id) => userRecord(app, me, id)),
        group_data: rooms.roomsOf(me),
      });
    },

    get_talk(session, payload, app) {
      if (!isObject(payload)) throw new BadPayload('expected {"last_id", "size", "talk_group_id"}');
      const groupId = idOf(payload.talk_group_id);
      const size = payload.size;
      const lastId = payload.last_id === 0 ? null : idOf(payload.last_id);
      if (groupId === null || !Number.isInteger(size) || size < 1 || (lastId === null && payload.last_id !== 0)) {
        throw new BadPayload('talk_group_id, size and last_id (0 or a talk_id) are needed');
      }
      if (!memberOrDrop(app, session, 'get_talk', groupId)) return;
      session.socket.emit('get_talk', app.state.rooms.page(groupId, lastId, Math.min(size, MAX_PAGE), session.userId));
    },

    get_talk_group(session, payload, app) {
      const groupId = isObject(payload) ? idOf(payload.talk_group_id) : null;
      if (groupId === null) throw new BadPayload('expected {"talk_group_id": n}');
      if (!memberOrDrop(app, session, 'get_talk_group', groupId)) return;
      const me = session.userId;
      const room = app.state.rooms.room(groupId, me);
      const other = room.is_pair === 'Y' ? room.sub_user_master_id : 0;
      const { follows } = app.state;
      session.socket.emit('get_talk_group', {
        talk_group_id: room.talk_group_id,
        name: room.name,
        member: app.state.rooms.members(groupId).map((id) => userRecord(app, me, id)),
        is_pair: room.is_pair,
        pair_user_name: room.pair_user_name,
        is_friend: other !== 0 && follows.isFriend(me, other),
        is_friend_me_to_you: other !== 0 && follows.has(me, other),
        is_friend_you_to_me: other !== 0 && follows.has(other, me),
      });
    },

    get_add_talk_group(session, payload, app) {
      const groupId = isObject(payload) ? idOf(payload.talk_group_id) : null;
      if (groupId === null) throw new BadPayload('expected {"talk_group_id": n}');
      const found = app.state.rooms.isMember(groupId, session.userId);
      // A non-member learns nothing of the room but that it is not theirs.
      const groupData = found ? { ...app.state.rooms.room(groupId, session.userId), is_find: true } : { talk_group_id: groupId, is_find: false };
      if (!found) app.log.warn(`${session.label}: "get_add_talk_group" for room ${groupId}: not a member`);
      session.socket.emit('get_add_talk_group', { group_data: groupData });
    },
  },

  room: {
    talk(session, payload, app) {
      if (!isObject(payload)) throw new BadPayload('expected {"comment", "talk_group_id"}');
      const groupId = idOf(payload.talk_group_id);
      const refuse = (why) => {
        app.log.warn(`${session.label}: "talk" to room ${groupId ?? payload.talk_group_id} refused: ${why}`);
        session.socket.emit('talk_penalty', { value: TEXT.refused });
      };
      if (groupId === null) return refuse('no talk_group_id');
      const { rooms, ngUsers } = app.state;
      if (!rooms.isMember(groupId, session.userId)) return refuse('not a member');
      const members = rooms.members(groupId);
      // A one-to-one room under a block carries nothing either way; the refusal says no more
      // than any other.
      if (!rooms.isGroup(groupId) && members.some((id) => id !== session.userId && blockedEitherWay(app, session.userId, id))) {
        return refuse('a block stands between the pair');
      }
      const m = messageOf(app, session, payload);
      if (m.refused) return refuse(m.refused);
      const message = rooms.post(groupId, session.userId, m.type, m.comment);
      // In a group, whoever blocked the sender does not get the message.
      const readers = members.filter((id) => !ngUsers.has(id, session.userId));
      if (readers.length < members.length) app.log.info(`${session.label}: talk ${message.talk_id} not delivered to ${members.filter((id) => !readers.includes(id)).join(', ')}: blocked`);
      pushToRoomSockets(app, readers, 'talk', [message]);
      return undefined;
    },

    start_talk_1on1(session, payload, app) {
      const other = isObject(payload) ? idOf(payload.user_master_id) : null;
      if (other === null) throw new BadPayload('expected {"user_master_id": n}');
      const why = other === session.userId ? 'oneself' : !app.state.users.has(other) ? 'no such user' : blockedEitherWay(app, session.userId, other) ? 'a block stands' : '';
      if (why) {
        app.log.warn(`${session.label}: "start_talk_1on1" with ${other} dropped: ${why}`);
        return;
      }
      const groupId = app.state.rooms.pairRoom(session.userId, other);
      session.socket.emit('start_talk_1on1', app.state.rooms.room(groupId, session.userId));
    },

    leave_talk_group(session, payload, app) {
      if (!Array.isArray(payload) || payload.length === 0) throw new BadPayload('expected ["<talk_group_id>", ...]');
      for (const raw of payload) {
        const groupId = idOf(raw);
        if (groupId === null) {
          app.log.warn(`${session.label}: "leave_talk_group" entry ${JSON.stringify(raw)} ignored: not a room id`);
          continue;
        }
        const left = app.state.rooms.leave(groupId, session.userId);
        if (left === null) {
          app.log.warn(`${session.label}: "leave_talk_group" for room ${groupId} dropped: not a member`);
          continue;
        }
        pushToRoomSockets(app, app.state.rooms.members(groupId), 'leave_talk_group', {
          talk_group_id: groupId,
          user_master_id: session.userId,
          number: left,
        });
      }
    },
  },
};
