'use strict';
// The town commands on the area socket (lib/town_relay.js).

const { TownRelay } = require('../lib/town_relay');
const { BadPayload } = require('../lib/sockets');

module.exports = {
  init(app) {
    app.townRelay = new TownRelay(app, { silenceMs: app.townSilenceMs });
  },
  area: {
    town_command(session, payload, app) {
      if (Array.isArray(payload) || typeof payload.command !== 'string') throw new BadPayload('expected {"command": text}');
      app.townRelay.onCommand(session, payload);
    },
  },
  closed(session, app) {
    app.townRelay.onClosed(session);
  },
};
