'use strict';
// The bulletin boards on the area socket (lib/threads.js): "get_write_thread"
// {"category_sub_id": int, "last_id": 0 | "<decimal id>", "search_text": str} is answered
// to the asking socket only with {"search_text": <the request's, exactly>, "talk_list":
// [posts]}: 20 posts of the board, newest first; "last_id" 0 gives the newest page, a
// decimal string the posts numerically below it; the search keeps the posts whose comment
// holds the text. A payload of another shape is ignored and logged.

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

module.exports = {
  init(app) {
    app.state.threads = threadsTable(app.state.store, app.state.dataDir, app.state.towns ?? new Map(), app.state.users);
  },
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
  },
};
