'use strict';
// The friendships over the room socket. The actor is the socket's own player; the ids come
// from the payload and must name other existing players (any other is dropped, logged).
// "gps_data" is read for nothing: it is neither stored nor logged.
//
// "follow_request" {"gps_data": text, "user_master_id": "12_345"}: an edge from the player
//   to each id (a repeat changes nothing); "follow_action" {"add": [target]} to the player
//   every time, {"added": [player]} to the target only for a new edge.
// "follow_remove" [12, "345"]: both edges between the player and each id go; per id
//   {"remove": {"user_master_id": other}} to both players (ids as numbers).
// Nothing passes where a block stands between the two (either way): a request is dropped
// with a log line; a removal still takes both edges away but tells a blocker nothing.
// Pushes go to each player's newest authenticated room socket only.

const { userRecord, blockedEitherWay } = require('../lib/friends');

const DECIMAL = /^[1-9][0-9]{0,9}$/;
const MAX_IDS = 100;
const { isInt32Id: isId } = require('../lib/ids');
function idOf(v) {
  if (isId(v)) return v;
  if (typeof v === 'string' && DECIMAL.test(v) && Number(v) <= 2147483647) return Number(v);
  return null;
}

function push(app, userId, event, payload) {
  app.sessions.newest(userId, 'room')?.socket.emit(event, payload);
}

// The ids of a follow_request's "user_master_id": text joined by "_" (or one number).
function requestIds(value) {
  if (isId(value)) return [value];
  if (typeof value !== 'string') return null;
  const parts = value.split('_');
  if (parts.length > MAX_IDS) return null;
  const ids = parts.map(idOf);
  return ids.every((id) => id !== null) ? ids : null;
}

// The listed ids that name other existing players; the rest are logged and dropped.
function targets(app, session, event, ids) {
  return ids.filter((id) => {
    const ok = id !== session.userId && app.state.users.has(id);
    if (!ok) app.log.warn(`${session.label}: "${event}" for ${id} dropped: ${id === session.userId ? 'oneself' : 'no such user'}`);
    return ok;
  });
}

module.exports = {
  room: {
    follow_request(session, payload, app) {
      // Checked here rather than by BadPayload, whose log line would show the location.
      const ids = Array.isArray(payload) ? null : requestIds(payload.user_master_id);
      if (ids === null) {
        app.log.warn(`${session.label}: "follow_request" ignored: "user_master_id" must be ids joined by "_"`);
        return;
      }
      const me = session.userId;
      for (const id of targets(app, session, 'follow_request', ids)) {
        if (blockedEitherWay(app, me, id)) {
          app.log.warn(`${session.label}: "follow_request" for ${id} dropped: a block stands`);
          continue;
        }
        const fresh = app.state.follows.add(me, id);
        push(app, me, 'follow_action', { add: [userRecord(app, me, id)] });
        if (fresh) push(app, id, 'follow_action', { added: [userRecord(app, id, me)] });
        app.log.info(`${session.label}: follows ${id}${fresh ? '' : ' (already)'}`);
      }
    },

    follow_remove(session, payload, app) {
      if (!Array.isArray(payload) || payload.length > MAX_IDS) {
        app.log.warn(`${session.label}: "follow_remove" ignored: expected an array of ids`);
        return;
      }
      const me = session.userId;
      const ids = payload.map(idOf).filter((id, i) => {
        if (id === null) app.log.warn(`${session.label}: "follow_remove" entry ${i} ignored: not an id`);
        return id !== null;
      });
      for (const id of targets(app, session, 'follow_remove', ids)) {
        app.state.store.transaction(() => {
          app.state.follows.remove(me, id);
          app.state.follows.remove(id, me);
        });
        push(app, me, 'follow_action', { remove: { user_master_id: id } });
        // The edges go either way; a player who blocked the remover hears nothing of it.
        if (!app.state.ngUsers.has(id, me)) push(app, id, 'follow_action', { remove: { user_master_id: me } });
        app.log.info(`${session.label}: no longer follows nor is followed by ${id}`);
      }
    },
  },
};
