'use strict';
// User search over the area socket: "user_search" {"search_text"} answers the asking socket
// only with a bare array of user records (numeric ids): the players whose name contains the
// text as plain text or whose id equals it, not the asker, at most 50, by id.

const { BadPayload } = require('../lib/sockets');
const { userRecord } = require('../lib/friends');

const MAX_RESULTS = 50;
const MAX_TEXT = 40;

module.exports = {
  area: {
    user_search(session, payload, app) {
      if (Array.isArray(payload) || typeof payload.search_text !== 'string') throw new BadPayload('expected {"search_text": text}');
      const text = payload.search_text.slice(0, MAX_TEXT);
      const me = session.userId;
      const found = text === ''
        ? []
        : app.state.users
          .all()
          .filter((u) => u.user_master_id !== me && (u.user_name.includes(text) || String(u.user_master_id) === text))
          .slice(0, MAX_RESULTS)
          .map((u) => userRecord(app, me, u.user_master_id));
      session.socket.emit('user_search', found);
    },
  },
};
