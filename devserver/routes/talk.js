'use strict';
// The media reads of the chat hub, public and read-only (their query id is a target, not
// the caller): avatar thumbnails ("town/compose_avatar.php"), uploaded pictures, movie
// stills and movie URLs ("upload/get_*"), and link previews ("town/get_url_image*.php",
// "town/get_url_info*.php"). Uploads are seeded from data/uploads.json into the store:
//   {"uploads": [{"upload_image_reference_id": n, "owner": user id, "type": "picture"|"movie",
//                 "width", "height", "rgba": [r, g, b, a]}]}
// A movie's still is its picture; its URL is a file under /files/movies/ (the uploaded
// bytes, or a few placeholder bytes for a seeded movie). Link
// previews are made from the link's own text: this server never fetches a URL it is
// given. An unknown or malformed id gets a failed status, never a 200 that is not an image.
//
// Uploads ("upload/upload_chat_picture.php", "upload/upload_chat_movie.php"): the platform
// uploader posts one multipart part "file", with the player's id in the query and no
// credential, so an upload is taken only for a player who holds a live authenticated socket;
// an Authorization header, where one is sent all the same, must be that player's credential.
// A picture must be a PNG that decodes (the uploader re-encodes every pick as PNG); a movie
// is kept as its bytes and gets a still. The answer is {"upload_success": true,
// "upload_image_reference_id": "<n>"}, a refusal {"upload_success": false, "error_message"}.

const { readOptionalJson } = require('../lib/state');
const { placeholderPng, decodePng } = require('../lib/png');
const { parseMultipart } = require('../lib/multipart');
const { parseUserId } = require('../lib/credential');
const { checkCredential } = require('../lib/http');
const reply = require('../lib/reply');
const { refusalOf } = require('../lib/refusals');

const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;
const THUMB = 128;
const MAX_SIDE = 1024;
// A few bytes that stand for a movie; the player is a stand-in too.
const MOVIE_BYTES = Buffer.from('quillmoor placeholder movie\n', 'utf8');
const MOVIE_FILE = /^movies\/(0|[1-9][0-9]{0,8})\.mp4$/;
const MAX_PICTURE_BYTES = 8 * 1024 * 1024;
const MAX_MOVIE_BYTES = 16 * 1024 * 1024;
// An uploaded picture's sides; the uploader scales to 1000 x 1000, so this only stops a
// small file that claims a huge picture.
const MAX_UPLOAD_SIDE = 2048;
const STILL = { width: 320, height: 180 };
const UPLOAD_TEXT = {
  noSocket: 'ログインしていないためアップロードできません。',
  noFile: 'ファイルがありません。',
  notPicture: '画像を読み込めませんでした。',
  tooLarge: 'ファイルが大きすぎます。',
};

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

const refuseUpload = refusalOf('upload');

// One upload route: the checks every upload shares, then keep(bytes) → the stored row id.
function uploadRoute(path, type, maxBytes) {
  return {
    path,
    auth: 'public',
    formBody: false,
    // The multipart wrapping around the file.
    maxBody: maxBytes + 64 * 1024,
    refusal: 'upload',
    handler({ app, params, body, req }) {
      const userId = parseUserId(params.user_master_id ?? '');
      if (userId === null || !app.state.users.get(userId) || app.sessions.authenticated(undefined, userId).length === 0) {
        app.log.info(`${path}: refused: no live socket of user ${JSON.stringify(params.user_master_id ?? '')}`);
        return refuseUpload(UPLOAD_TEXT.noSocket);
      }
      // The uploader sends no credential of its own; one that is sent must be this player's.
      const header = req.headers.authorization;
      if (header !== undefined) {
        const check = checkCredential(app, header, { user_master_id: userId });
        if (!check.user) {
          app.log.warn(`${path}: refused: ${check.why}`);
          return refuseUpload(UPLOAD_TEXT.noSocket);
        }
      }
      const parts = parseMultipart(req.headers['content-type'], body);
      const file = parts?.find((p) => p.name === 'file');
      if (!file || file.data.length === 0) return refuseUpload(UPLOAD_TEXT.noFile);
      if (file.data.length > maxBytes) return refuseUpload(UPLOAD_TEXT.tooLarge);
      let id;
      if (type === 'picture') {
        if (!decodePng(file.data, { maxSide: MAX_UPLOAD_SIDE })) return refuseUpload(UPLOAD_TEXT.notPicture);
        id = app.uploads.add({ owner: userId, type, picture: Buffer.from(file.data), movie: null });
      } else {
        const user = app.state.users.get(userId);
        const still = placeholderPng({ ...STILL, box: [40, 20, 240, 140], shape: 'rect', rgba: userColour(userId, user.sex) });
        id = app.uploads.add({ owner: userId, type, picture: still, movie: Buffer.from(file.data) });
      }
      app.log.info(`${path}: user ${userId} uploaded ${type} ${id} (${file.data.length} bytes)`);
      return { upload_success: true, upload_image_reference_id: String(id) };
    },
  };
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
    app.state.store.addColumn('uploads', 'movie', 'BLOB');
    const byId = db.prepare(
      'SELECT upload_image_reference_id AS id, owner, type, picture, movie FROM uploads WHERE upload_image_reference_id = ?',
    );
    const insert = db.prepare('INSERT INTO uploads (owner, type, picture, movie) VALUES (?, ?, ?, ?)');
    app.uploads = {
      get(text) {
        return DECIMAL.test(text ?? '') ? byId.get(Number(text)) : undefined;
      },
      // Stores one upload; its new id (a number).
      add({ owner, type, picture, movie }) {
        return Number(insert.run(owner, type, picture, movie).lastInsertRowid);
      },
    };
    // The movie files are made on request, like the downloaded resources.
    const previous = app.madeFile;
    app.madeFile = (rel) => {
      const m = MOVIE_FILE.exec(rel);
      if (m) {
        const upload = app.uploads.get(m[1]);
        if (upload?.type !== 'movie') return null;
        return upload.movie ?? MOVIE_BYTES;
      }
      return previous ? previous(rel) : null;
    };
  },
  routes: [
    uploadRoute('upload/upload_chat_picture.php', 'picture', MAX_PICTURE_BYTES),
    uploadRoute('upload/upload_chat_movie.php', 'movie', MAX_MOVIE_BYTES),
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
