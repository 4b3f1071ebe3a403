'use strict';
// The media reads of the chat hub, public and read-only (their query id is a target, not
// the caller): avatar thumbnails ("town/compose_avatar.php"), uploaded pictures, movie
// stills and movie URLs ("upload/get_*"), and link previews ("town/get_url_image*.php",
// "town/get_url_info*.php"). Uploads are seeded from data/uploads.json into the store:
//   {"uploads": [{"upload_image_reference_id": n, "owner": user id, "type": "picture"|"movie",
//                 "width", "height", "rgba": [r, g, b, a]}]}
// A movie's still is its picture; its URL is a small file under /files/movies/. Link
// previews are made from the link's own text: this server never fetches a URL it is
// given. An unknown or malformed id gets a failed status, never a 200 that is not an image.

const { readOptionalJson } = require('../lib/state');
const { placeholderPng } = require('../lib/png');
const reply = require('../lib/reply');

const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;
const THUMB = 128;
const MAX_SIDE = 1024;
// A few bytes that stand for a movie; the player is a stand-in too.
const MOVIE_BYTES = Buffer.from('quillmoor placeholder movie\n', 'utf8');
const MOVIE_FILE = /^movies\/(0|[1-9][0-9]{0,8})\.mp4$/;

const SCHEMA = `
CREATE TABLE IF NOT EXISTS uploads (
  upload_image_reference_id INTEGER PRIMARY KEY,
  owner INTEGER NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('picture', 'movie')),
  picture BLOB NOT NULL
);`;

function fail(message) {
  throw new Error(`uploads.json: ${message}`);
}

function seedUploads(db, dataDir) {
  const seed = readOptionalJson(dataDir, 'uploads.json', {});
  const rows = seed.uploads ?? [];
  if (!Array.isArray(rows)) fail('uploads must be a list');
  const insert = db.prepare('INSERT INTO uploads (upload_image_reference_id, owner, type, picture) VALUES (?, ?, ?, ?)');
  rows.forEach((u, i) => {
    const where = `upload ${i}`;
    if (!u || !Number.isSafeInteger(u.upload_image_reference_id) || u.upload_image_reference_id < 1) fail(`${where}: bad id`);
    if (!Number.isSafeInteger(u.owner) || u.owner < 1) fail(`${where}: owner must be a user id`);
    if (u.type !== 'picture' && u.type !== 'movie') fail(`${where}: type must be "picture" or "movie"`);
    for (const side of ['width', 'height']) {
      if (!Number.isInteger(u[side]) || u[side] < 1 || u[side] > MAX_SIDE) fail(`${where}: ${side} must be 1..${MAX_SIDE}`);
    }
    if (!Array.isArray(u.rgba) || u.rgba.length !== 4 || !u.rgba.every((c) => Number.isInteger(c) && c >= 0 && c <= 255)) {
      fail(`${where}: rgba must be four bytes`);
    }
    insert.run(u.upload_image_reference_id, u.owner, u.type, placeholderPng({ width: u.width, height: u.height, rgba: u.rgba }));
  });
}

// The same colour for the same user, so two players tell apart at a glance.
function userColour(id, sex) {
  const hue = (id * 47) % 256;
  return sex === 2 ? [230, 90 + (hue % 100), 150, 255] : [70, 110 + (hue % 100), 220, 255];
}

function png(bytes) {
  return reply.bytes(bytes, 'image/png');
}

// A short title from the link's own text: its host and path, without the scheme.
function titleOf(url) {
  const text = url.replace(/^[A-Za-z][A-Za-z0-9+.-]*:\/\//, '');
  const cut = Array.from(text);
  return cut.length > 60 ? `${cut.slice(0, 60).join('')}…` : text;
}

module.exports = {
  init(app) {
    const db = app.state.store.family('uploads', { schema: SCHEMA, seed: (d) => seedUploads(d, app.state.dataDir) });
    const byId = db.prepare('SELECT upload_image_reference_id AS id, owner, type, picture FROM uploads WHERE upload_image_reference_id = ?');
    app.uploads = {
      get(text) {
        return DECIMAL.test(text ?? '') ? byId.get(Number(text)) : undefined;
      },
    };
    // The movie files are made on request, like the downloaded resources.
    const previous = app.madeFile;
    app.madeFile = (rel) => {
      const m = MOVIE_FILE.exec(rel);
      if (m) return app.uploads.get(m[1])?.type === 'movie' ? MOVIE_BYTES : null;
      return previous ? previous(rel) : null;
    };
  },
  routes: [
    {
      path: 'town/compose_avatar.php',
      auth: 'public',
      kind: 'bytes',
      handler({ app, params }) {
        const text = params.user_master_id ?? '';
        const user = DECIMAL.test(text) ? app.state.users.get(Number(text)) : undefined;
        if (!user) return reply.status(404, 'no such user');
        return png(placeholderPng({ width: THUMB, height: THUMB, box: [16, 8, 96, 112], shape: 'ellipse', rgba: userColour(user.user_master_id, user.sex) }));
      },
    },
    ...['upload/get_image_by_upload_image_reference_id.php', 'upload/get_movie_image.php'].map((path) => ({
      path,
      auth: 'public',
      kind: 'bytes',
      handler({ app, params }) {
        const upload = app.uploads.get(params.upload_image_reference_id);
        const wanted = path.includes('movie') ? 'movie' : 'picture';
        if (!upload || upload.type !== wanted) return reply.status(404, 'no such upload');
        return png(upload.picture);
      },
    })),
    {
      path: 'upload/get_movie_url.php',
      auth: 'public',
      kind: 'text',
      handler({ app, params }) {
        const upload = app.uploads.get(params.upload_image_reference_id);
        if (!upload || upload.type !== 'movie') return reply.status(404, 'no such movie');
        return reply.text(`${app.filesUrl()}movies/${upload.id}.mp4`);
      },
    },
    ...['town/get_url_image.php', 'town/get_url_image2.php'].map((path) => ({
      path,
      auth: 'public',
      kind: 'bytes',
      handler({ params }) {
        if (!params.url) return reply.status(400, 'no url');
        return png(placeholderPng({ width: 160, height: 120, box: [20, 20, 120, 80], shape: 'rect', rgba: [120, 170, 120, 255] }));
      },
    })),
    ...['town/get_url_info.php', 'town/get_url_info2.php'].map((path) => ({
      path,
      auth: 'public',
      handler({ params }) {
        const url = params.url ?? '';
        if (!url) return { title: '', description: '' };
        return { title: titleOf(url), description: url };
      },
    })),
  ],
};
