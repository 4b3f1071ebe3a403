'use strict';
// Spending requests that may arrive twice. The request queue resends a request after any
// failure, also after a read time-out when the server has already carried it out, so a
// spending request carries "X-Request-Token: <32 hex digits>", made once per confirmed tap
// and kept by every resend. The server remembers (user, token) with the first reply and a
// fingerprint of the request (path and body) and answers a repeat with that reply, without
// spending again; the same token with another request is refused. Requests without the
// header are carried out as before.
//
// The spending and the remembered reply are written in one transaction, so a reply is
// either carried out and remembered, or neither.

const crypto = require('crypto');

const TOKEN = /^[0-9a-fA-F]{32}$/;
const HEADER = 'x-request-token';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS request_tokens (
  user_master_id INTEGER NOT NULL,
  token TEXT NOT NULL,
  fingerprint TEXT NOT NULL,
  reply TEXT NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  PRIMARY KEY (user_master_id, token)
);`;

const TEXT = {
  malformed: '通信エラーが発生しました。',
  reused: 'この操作はすでに受け付けられています。',
};

function fingerprint(ctx) {
  return crypto.createHash('sha256').update(`${ctx.path}\n`).update(ctx.body ?? '').digest('hex');
}

// requestTokens(store) → { once(ctx, run) }: run() gives the reply of a request carried
// out now (synchronously, inside the transaction); once() gives the reply to send.
function requestTokens(store) {
  const db = store.family('request_tokens', { schema: SCHEMA });
  const find = db.prepare('SELECT fingerprint, reply FROM request_tokens WHERE user_master_id = ? AND token = ?');
  const remember = db.prepare(
    'INSERT INTO request_tokens (user_master_id, token, fingerprint, reply) VALUES (?, ?, ?, ?)',
  );
  return {
    once(ctx, run, refuse = ctx.refuse) {
      const header = ctx.req.headers[HEADER];
      if (header === undefined) return store.transaction(run);
      if (typeof header !== 'string' || !TOKEN.test(header)) return refuse(TEXT.malformed);
      const token = header.toLowerCase();
      const userId = ctx.user.user_master_id;
      const print = fingerprint(ctx);
      return store.transaction(() => {
        const seen = find.get(userId, token);
        if (seen) return seen.fingerprint === print ? JSON.parse(seen.reply) : refuse(TEXT.reused);
        const reply = run();
        remember.run(userId, token, print, JSON.stringify(reply));
        return reply;
      });
    },
  };
}

module.exports = { requestTokens, HEADER };
