'use strict';
// Blocks over the room socket. The blocker is always the socket's own player; the payload
// names the other one as a JSON integer (decimal text is taken too).
//
// "register_ng" {"to_user_master_id": 12}: 12 goes on the player's block list (a repeat
//   keeps it as it is) → "register_ng_result" {"error_message": "", "message", "to_user_master_id": 12}
// "unregister_ng" {"to_user_master_id": 12}: 12 leaves the list (also when it was not on it)
//   → "unregister_ng_result" {"error_message": "", "message", "to_user_master_id": 12}
// Oneself or an unknown player: the same result event with only "error_message" set.
// Results go to the blocker's socket that asked, never to the other player.

const { BadPayload } = require('../lib/sockets');
const { isInt32Id } = require('../lib/ids');

const DECIMAL = /^[1-9][0-9]{0,9}$/;
const TEXT = {
  self: '自分自身はブロックできません',
  unknown: 'ユーザーが見つかりません',
  registered: (name) => `${name}さんをブロックしました`,
  unregistered: (name) => `${name}さんのブロックを解除しました`,
};

function targetOf(payload) {
  if (Array.isArray(payload)) throw new BadPayload('expected {"to_user_master_id": id}');
  const v = payload.to_user_master_id;
  if (isInt32Id(v)) return v;
  if (typeof v === 'string' && DECIMAL.test(v) && Number(v) <= 2147483647) return Number(v);
  throw new BadPayload('"to_user_master_id" must be a user id');
}

function handle(event, session, payload, app, change, message) {
  const id = targetOf(payload);
  const me = session.userId;
  const result = `${event}_result`;
  const target = id === me ? undefined : app.state.users.get(id);
  if (!target) {
    app.log.warn(`${session.label}: "${event}" for ${id} refused: ${id === me ? 'oneself' : 'no such user'}`);
    session.socket.emit(result, { error_message: id === me ? TEXT.self : TEXT.unknown, message: '' });
    return;
  }
  change(me, id);
  app.log.info(`${session.label}: ${event} ${id}`);
  session.socket.emit(result, { error_message: '', message: message(target.user_name ?? ''), to_user_master_id: id });
}

module.exports = {
  room: {
    register_ng(session, payload, app) {
      handle('register_ng', session, payload, app, (me, id) => app.state.ngUsers.add(me, id), TEXT.registered);
    },
    unregister_ng(session, payload, app) {
      handle('unregister_ng', session, payload, app, (me, id) => app.state.ngUsers.remove(me, id), TEXT.unregistered);
    },
  },
};
