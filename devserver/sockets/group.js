'use strict';
// Talk groups over the room socket (lib/rooms.js). The actor is always the socket's own
// player; the ids of a payload name the others and must be existing players.
//
// "invite_talk_group" {"talk_group_id": 3, "user_master_id_list": [5, 6]}: the inviter must
//   be a member of the group (not of a one-to-one room); the players not yet members join
//   → "invite_group_master" {"talk_group_id", "member": [U of the new ones]} to the inviter,
//   "invite_group" R + {"member": [U of the new ones], "name"} to every member, the new
//   ones included. Nobody new: nothing is sent.
// "make_talk_group" {"member": [1, 5, 6], "name": "A,B…"}: a group led by the maker, who
//   is its first member whatever the list says, with the other listed players →
//   "make_talk_group" R + {"member": [{"user_master_id", "user_name"}]} to the maker only,
//   "invite_group" R + {"member", "name"} to the others.
// "name_update_talk_group" {"name", "talk_group_id": "3", "user_master_id": "1"}: the
//   renamer is the socket's player, whatever the payload says; only members of a group,
//   1 to 25 characters → {"name", "talk_group_id": 3, "user_master_id": "<renamer>"} to
//   every member.
// Only the actor's friends join, and from a one-to-one room its other member; a player with
// whom a block stands never does (see allowed below): the others are left out and logged.
// Pushes go to each member's newest authenticated room socket; a refused event is logged
// and answered with nothing.

const { BadPayload } = require('../lib/sockets');
const { userRecord, blockedEitherWay } = require('../lib/friends');

const DECIMAL = /^[1-9][0-9]{0,9}$/;
const MAX_IDS = 100;
const MAX_GROUP_NAME = 25;
// The made group's name is the client's "A,B…" of two player names.
const MAX_MADE_NAME = 60;
const { isInt32Id: isId } = require('../lib/ids');
function idOf(v) {
  if (isId(v)) return v;
  if (typeof v === 'string' && DECIMAL.test(v) && Number(v) <= 2147483647) return Number(v);
  return null;
}
const length = (text) => Array.from(text).length;

function push(app, userIds, event, payload) {
  for (const id of userIds) app.sessions.newest(id, 'room')?.socket.emit(event, typeof payload === 'function' ? payload(id) : payload);
}

// The listed ids that name other existing players, once each; the rest are logged.
function others(app, session, event, list) {
  if (!Array.isArray(list) || list.length > MAX_IDS) throw new BadPayload(`"${event}" needs a list of at most ${MAX_IDS} ids`);
  const out = [];
  for (const raw of list) {
    const id = idOf(raw);
    const why = id === null ? 'not an id' : id === session.userId ? null : !app.state.users.has(id) ? 'no such user' : out.includes(id) ? 'listed twice' : '';
    if (why === null) continue; // the actor, who takes part anyway
    if (why) {
      app.log.warn(`${session.label}: "${event}" entry ${JSON.stringify(raw)} ignored: ${why}`);
      continue;
    }
    out.push(id);
  }
  return out;
}

const memberRecords = (app, viewerId, ids) => ids.map((id) => userRecord(app, viewerId, id));

// The listed players the actor may bring into a group: friends of the actor, and for a
// group made from a one-to-one room also the other member of that room (the one listed
// non-friend who shares a one-to-one room with the maker); never anyone with whom a block
// stands either way. The others are left out, and the log says who and why.
function allowed(app, session, event, ids, { fromPairRoom = false } = {}) {
  const { follows, rooms } = app.state;
  const me = session.userId;
  let pairMember = false;
  const out = [];
  const left = [];
  for (const id of ids) {
    let why = '';
    if (blockedEitherWay(app, me, id)) why = 'a block stands';
    else if (!follows.isFriend(me, id)) {
      if (fromPairRoom && !pairMember && rooms.hasPairRoom(me, id)) pairMember = true;
      else why = 'not a friend';
    }
    if (why) left.push(`${id} (${why})`);
    else out.push(id);
  }
  if (left.length > 0) app.log.warn(`${session.label}: "${event}" left out ${left.join(', ')}`);
  return out;
}

module.exports = {
  room: {
    invite_talk_group(session, payload, app) {
      if (Array.isArray(payload)) throw new BadPayload('expected {"talk_group_id", "user_master_id_list"}');
      const groupId = idOf(payload.talk_group_id);
      if (groupId === null) throw new BadPayload('"talk_group_id" must be a room id');
      const { rooms } = app.state;
      if (!rooms.isGroup(groupId) || !rooms.isMember(groupId, session.userId)) {
        app.log.warn(`${session.label}: "invite_talk_group" for room ${groupId} dropped: not a member of a group`);
        return;
      }
      const invited = allowed(app, session, 'invite_talk_group', others(app, session, 'invite_talk_group', payload.user_master_id_list));
      const added = rooms.join(groupId, invited);
      if (added.length === 0) {
        app.log.warn(`${session.label}: "invite_talk_group" for room ${groupId}: nobody new`);
        return;
      }
      app.log.info(`${session.label}: invites ${added.join(', ')} into room ${groupId}`);
      push(app, [session.userId], 'invite_group_master', { talk_group_id: groupId, member: memberRecords(app, session.userId, added) });
      push(app, rooms.members(groupId), 'invite_group', (viewer) => {
        const room = rooms.room(groupId, viewer);
        return { ...room, member: memberRecords(app, viewer, added), name: room.name };
      });
    },

    make_talk_group(session, payload, app) {
      if (Array.isArray(payload)) throw new BadPayload('expected {"member", "name"}');
      const name = payload.name;
      if (typeof name !== 'string' || name === '' || length(name) > MAX_MADE_NAME) {
        app.log.warn(`${session.label}: "make_talk_group" dropped: "name" must be 1 to ${MAX_MADE_NAME} characters`);
        return;
      }
      const invited = allowed(app, session, 'make_talk_group', others(app, session, 'make_talk_group', payload.member), { fromPairRoom: true });
      if (invited.length === 0) {
        app.log.warn(`${session.label}: "make_talk_group" dropped: nobody to make a group with`);
        return;
      }
      const { rooms } = app.state;
      const groupId = rooms.makeGroup(session.userId, invited, name);
      const members = rooms.members(groupId);
      app.log.info(`${session.label}: makes room ${groupId} with ${invited.join(', ')}`);
      const named = (id) => ({ user_master_id: id, user_name: app.state.users.get(id)?.user_name ?? '' });
      push(app, [session.userId], 'make_talk_group', { ...rooms.room(groupId, session.userId), member: members.map(named) });
      push(app, invited, 'invite_group', (viewer) => {
        const room = rooms.room(groupId, viewer);
        return { ...room, member: memberRecords(app, viewer, members), name: room.name };
      });
    },

    name_update_talk_group(session, payload, app) {
      if (Array.isArray(payload)) throw new BadPayload('expected {"name", "talk_group_id", "user_master_id"}');
      const groupId = idOf(payload.talk_group_id);
      if (groupId === null) throw new BadPayload('"talk_group_id" must be a room id');
      const { rooms } = app.state;
      if (!rooms.isGroup(groupId) || !rooms.isMember(groupId, session.userId)) {
        app.log.warn(`${session.label}: "name_update_talk_group" for room ${groupId} dropped: not a member of a group`);
        return;
      }
      const name = payload.name;
      if (typeof name !== 'string' || name === '' || length(name) > MAX_GROUP_NAME) {
        app.log.warn(`${session.label}: "name_update_talk_group" for room ${groupId} dropped: the name must be 1 to ${MAX_GROUP_NAME} characters`);
        return;
      }
      rooms.rename(groupId, name);
      app.log.info(`${session.label}: renames room ${groupId}`);
      push(app, rooms.members(groupId), 'name_update_talk_group', {
        name,
        talk_group_id: groupId,
        user_master_id: String(session.userId),
      });
    },
  },
};
