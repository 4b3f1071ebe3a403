'use strict';
// One development server: its state, its route and socket-event tables, the HTTP server on
// 127.0.0.1 and socket.io on it. Families are the modules of routes/ (HTTP) and sockets/
// (socket events); each is loaded at start and fills the tables.

const fs = require('fs');
const http = require('http');
const path = require('path');
const { loadState } = require('./state');
const { createLog } = require('./log');
const { createRequestListener, normalizeRoute } = require('./http');
const { attachSockets, Sessions } = require('./sockets');
const { loadLimits } = require('./fair_use');

const ROOT = path.join(__dirname, '..');

function familyFiles(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir)
    .filter((f) => f.endsWith('.js'))
    .sort()
    .map((f) => path.join(dir, f));
}

// createApp({dataDir, artDir?, log?, families?}): `artDir` is a generated art set laid under
// the data folder's files/ (see lib/resources.js); `log` is a logger from createLog (default stderr);
// `families: false` loads no family modules (tests that register their own routes);
// `limits` overrides the fair-use limits (lib/fair_use.js); `now` is the clock of the
// limits in milliseconds (default Date.now); `townSilenceMs` how long a town keeps a player
// who sends nothing (lib/town_relay.js).
function createApp({ dataDir, artDir = null, log = createLog(), families = true, limits = {}, now = Date.now, fresh = false, townSilenceMs = 30000 }) {
  const app = {
    log,
    townSilenceMs,
    state: loadState(dataDir, { fresh }),
    limits: null,
    now,
    filesDir: path.join(dataDir, 'files'),
    artDir,
    // (rel) → Buffer or null: the files the server makes itself, served where the disk has none.
    madeFile: null,
    routes: new Map(),
    socketEvents: { room: new Map(), area: new Map() },
    socketClosedHooks: [],
    sessions: new Sessions(),
    origin: null,

    // Adds one HTTP route (see normalizeRoute in lib/http.js for its fields).
    route(def) {
      const route = normalizeRoute(def);
      if (app.routes.has(route.path)) throw new Error(`route ${route.path} is defined twice`);
      app.routes.set(route.path, route);
      return route;
    },

    // Adds a handler(session, payload, app) for an event of the "room" or "area" socket.
    socketEvent(kind, event, handler) {
      const table = app.socketEvents[kind];
      if (!table) throw new Error(`unknown socket kind ${kind}`);
      if (['user_auth', 'close_socket'].includes(event) || table.has(event)) {
        throw new Error(`${kind} event ${event} is defined twice`);
      }
      table.set(event, handler);
    },

    // The base URL of the API and the pages, ending in "/".
    baseUrl: () => `${app.origin}/`,
    // The base of the resource files (the BASE of the resource list).
    filesUrl: () => `${app.origin}/files/`,
    // The room socket's URL ("socket_uri").
    roomSocketUrl: () => `${app.origin}/room`,
    // The area socket's URL of one town channel ("socket_area_uri", "uri").
    areaSocketUrl: (townId, channelNo) => `${app.origin}/area/${townId}/${channelNo}`,

    server: null,
    io: null,

    // Starts listening on 127.0.0.1:`port` (0 picks a free port); resolves the port.
    listen(port) {
      return new Promise((resolve, reject) => {
        app.server.once('error', reject);
        app.server.listen(port, '127.0.0.1', () => {
          app.server.off('error', reject);
          const actual = app.server.address().port;
          app.origin = `http://127.0.0.1:${actual}`;
          resolve(actual);
        });
      });
    },

    close() {
      return new Promise((resolve) => {
        app.io.close(() => {
          app.state.store.close();
          resolve();
        });
        app.server.closeAllConnections?.();
      });
    },
  };

  try {
    app.limits = loadLimits(dataDir, limits);
  } catch (e) {
    app.state.store.close();
    throw e;
  }
  if (families) {
    try {
      loadFamilies(app);
    } catch (e) {
      app.state.store.close();
      throw e;
    }
  }

  app.server = http.createServer(createRequestListener(app));
  app.server.keepAliveTimeout = 5000;
  app.io = attachSockets(app, app.server);
  return app;
}

// Each family's routes, socket events and init(app), in file order.
function loadFamilies(app) {
  for (const file of familyFiles(path.join(ROOT, 'routes'))) {
    const family = require(file);
    for (const def of family.routes || []) app.route(def);
    if (family.init) family.init(app);
  }
  for (const file of familyFiles(path.join(ROOT, 'sockets'))) {
    const family = require(file);
    for (const kind of ['room', 'area']) {
      for (const [event, handler] of Object.entries(family[kind] || {})) app.socketEvent(kind, event, handler);
    }
    if (family.closed) app.socketClosedHooks.push(family.closed);
    if (family.init) family.init(app);
  }
}

module.exports = { createApp };
