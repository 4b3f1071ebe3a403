'use strict';
// The HTTP side: one table of routes keyed by the path before "?", filled by the families
// in routes/. Every API reply is HTTP 200; refusals travel inside the JSON.

const { MalformedForm, parseRequestForm, versionOf } = require('./form');
const { parseBasicAuth, parseUserId, samePassword, authenticate } = require('./credential');
const reply = require('./reply');
const { refusalOf } = require('./refusals');
const { serveFile } = require('./files');

const TEXT = {
  credential: '認証に失敗しました。アプリを再起動してください。',
  malformed: 'リクエストが正しくありません。',
  tooLarge: '送信データが大きすぎます。',
  unknown: 'このリクエストには対応していません。',
  failed: 'サーバーでエラーが発生しました。時間をおいて再度お試しください。',
};

const DEFAULT_MAX_BODY = 256 * 1024;
const KINDS = new Set(['json', 'text', 'bytes', 'html']);

// A route: {path, handler(ctx), auth: "user" (default) | "public", kind: "json" (default) |
// "text" | "bytes" | "html", refusal: the name of its reply family in lib/refusals.js
// (default "message"), maxBody (bytes), formBody: false to leave the body unparsed
// (uploads: params then come from the query only and ctx.body holds the bytes)}.
// route.refuse(message) and ctx.refuse(message) give the family's refusal object; a route
// cannot bring a shape of its own.
function normalizeRoute(def) {
  if (!def || typeof def.path !== 'string' || typeof def.handler !== 'function') {
    throw new Error('a route needs a path and a handler');
  }
  const route = {
    auth: 'user',
    kind: 'json',
    maxBody: DEFAULT_MAX_BODY,
    formBody: true,
    refusal: 'message',
    ...def,
  };
  if ('refuse' in def) throw new Error(`${route.path}: name a refusal family instead of a refuse function`);
  route.refuse = refusalOf(route.refusal);
  route.path = route.path.replace(/^\/+/, '').split('?')[0];
  if (!['user', 'public'].includes(route.auth)) throw new Error(`${route.path}: auth must be "user" or "public"`);
  if (!KINDS.has(route.kind)) throw new Error(`${route.path}: unknown kind ${route.kind}`);
  return route;
}

function send(res, r) {
  if (res.headersSent || res.destroyed) return;
  res.writeHead(r.status, {
    'Content-Type': r.type,
    'Content-Length': r.body.length,
    'Cache-Control': 'no-store',
    ...r.headers,
  });
  res.end(r.body);
}

// Reads the body up to `limit` bytes; resolves {body} or {tooLarge: true} once the client has
// finished sending (the rest of an oversized body is drained, so the client gets its reply).
function readBody(req, limit) {
  return new Promise((resolve) => {
    const chunks = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) tooLarge = true;
      else chunks.push(chunk);
    });
    req.on('end', () => resolve(tooLarge ? { tooLarge } : { body: Buffer.concat(chunks) }));
    req.on('error', () => resolve({ aborted: true }));
  });
}

// The refusal of a route in the form its kind allows: its JSON family's error object, or for
// the non-JSON kinds a failed status (the client treats it as a failed transfer).
function refusal(route, message, code = 400) {
  if (route.kind === 'json') return reply.json(route.refuse(message));
  if (route.kind === 'html') return reply.html(`<!DOCTYPE html><meta charset="utf-8"><p>${reply.escapeHtml(message)}</p>`);
  return reply.status(code, message);
}

// The acting user of a "user" route: the Basic credential must name a known user, and the
// request's own "user_master_id" and "password", where it carries them, must agree with it.
function checkCredential(app, header, params) {
  const cred = parseBasicAuth(header);
  if (!cred) return { why: header ? 'malformed Authorization header' : 'no Authorization header' };
  const user = authenticate(app.state.users, cred.id, cred.password);
  if (!user) return { why: `wrong credential for user ${cred.id}` };
  if ('user_master_id' in params && parseUserId(params.user_master_id) !== user.user_master_id) {
    return { why: `user_master_id does not match the credential of user ${cred.id}` };
  }
  // The header's password has just been checked against the store; the body's must equal it.
  if ('password' in params && !samePassword(params.password, cred.password)) {
    return { why: `body password does not match the credential of user ${cred.id}` };
  }
  return { user };
}

async function handle(app, req, res) {
  const started = Date.now();
  const raw = req.url || '/';
  const q = raw.indexOf('?');
  const path = (q < 0 ? raw : raw.slice(0, q)).replace(/^\/+/, '');
  const query = q < 0 ? '' : raw.slice(q + 1);
  const done = (r, note = '') => {
    send(res, r);
    app.log.info(`${req.method} ${path} ${r.status} ${Date.now() - started}ms${note}`);
  };

  if (path === 'files' || path.startsWith('files/')) {
    req.resume();
    return done(await serveFile(app.filesDir, path.slice('files/'.length), req.method, app.madeFile));
  }

  const route = app.routes.get(path);
  if (!route) {
    req.resume();
    if (path.endsWith('.php')) return done(reply.json({ error_message: TEXT.unknown }), ' unknown endpoint');
    return done(reply.status(404, 'not found'));
  }

  const { body, tooLarge, aborted } = await readBody(req, route.maxBody);
  if (aborted) return undefined;
  if (tooLarge) return done(refusal(route, TEXT.tooLarge, 413), ' body too large');

  let params;
  try {
    params = parseRequestForm(query, route.formBody ? body : null);
  } catch (e) {
    if (!(e instanceof MalformedForm)) throw e;
    return done(refusal(route, TEXT.malformed), ` malformed form: ${e.message}`);
  }

  let user = null;
  if (route.auth === 'user') {
    const check = checkCredential(app, req.headers.authorization, params);
    if (!check.user) return done(refusal(route, TEXT.credential), ` refused: ${check.why}`);
    user = check.user;
  }

  const ctx = { app, route, method: req.method, path, params, version: versionOf(params), user, body, req, refuse: route.refuse };
  try {
    const result = await route.handler(ctx);
    const r = result instanceof reply.Reply ? result : reply.json(result ?? {});
    return done(r, user ? ` user=${user.user_master_id}` : '');
  } catch (e) {
    app.log.error(`${path}: handler failed: ${e && e.stack ? e.stack : e}`);
    return done(route.kind === 'json' ? reply.json(route.refuse(TEXT.failed)) : reply.status(500, 'server error'));
  }
}

function createRequestListener(app) {
  return (req, res) => {
    handle(app, req, res).catch((e) => {
      app.log.error(`request failed: ${e && e.stack ? e.stack : e}`);
      send(res, reply.status(500, 'server error'));
    });
  };
}

module.exports = { createRequestListener, normalizeRoute, checkCredential, TEXT, DEFAULT_MAX_BODY };
