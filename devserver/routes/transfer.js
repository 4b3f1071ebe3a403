'use strict';
// "user/" device transfer: the old device issues a code ("user/new_code.php"), the new
// device redeems it ("user/new_models.php") and reports the move done
// ("user/finish_code.php").
//
// - Codes are issued only to the authenticated player (the credential), are 12 random
//   digits, single-use, and expire 7 days after issue; a new code replaces the player's
//   open one.
// - A redeem gives the new device the account's id and a new password: the account's
//   password changes, so the old device's credential stops working and the transfer is
//   closed right there. A lost finish therefore leaves nothing open, and finish itself
//   only confirms a transfer that was redeemed into the account.
// - The device that redeemed a code gets the same answer when it sends the redeem again
//   (a resend after a lost reply), not a used-code refusal. The store keeps only the
//   password's hash, so the issued password is not drawn at random but derived: an HMAC,
//   under the data folder's server key, of what the redeemed code's row fixes for good
//   (code, account, redeeming device, time of the redeem). A resend derives it again. A
//   resend after the account's password has changed once more (a later transfer) gets the
//   same, by then stale, password: never the account's current one.
// - A code is a bearer secret for the account while it is open, so the store keeps only
//   an HMAC of it under the server key (a lookup needs the same value every time, hence
//   keyed, not salted); the clear code travels only in the issue reply. The attempt
//   counts key on the same HMAC.
// - Redeem attempts are limited per requesting device and per code: at most
//   MAX_ATTEMPTS in ATTEMPT_WINDOW_SECONDS; a resend of a redeem that succeeded is not an
//   attempt.

const crypto = require('crypto');
const { derivedPassword } = require('../lib/credential');
const { refusalOf } = require('../lib/refusals');

const CODE_TTL_SECONDS = 7 * 24 * 3600;
const ATTEMPT_WINDOW_SECONDS = 15 * 60;
const MAX_ATTEMPTS = 5;

const TEXT = {
  credential: '認証に失敗しました。アプリを再起動してください。',
  unknown: '機種変更コードが正しくありません。',
  used: 'この機種変更コードは使用済みです。',
  expired: '機種変更コードの有効期限が切れています。',
  own: 'この端末のアカウントの機種変更コードです。引継ぎ先の端末で入力してください。',
  tooMany: '入力回数が多すぎます。しばらく時間をおいてから再度お試しください。',
  notTransferred: '引き継ぎが見つかりません。',
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS transfer_codes (
  code TEXT PRIMARY KEY,
  user_master_id INTEGER NOT NULL REFERENCES users (user_master_id),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  redeemed_by INTEGER,
  redeemed_at INTEGER,
  finished_at INTEGER
);
CREATE INDEX IF NOT EXISTS transfer_codes_by_user ON transfer_codes (user_master_id);
CREATE TABLE IF NOT EXISTS transfer_attempts (kind TEXT NOT NULL, key TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS transfer_attempts_by_key ON transfer_attempts (kind, key, at);`;

const nowSeconds = () => Math.floor(Date.now() / 1000);

function transferTables(app) {
  const { store, users, serverKey } = app.state;
  const codeKey = (code) => crypto.createHmac('sha256', serverKey).update(`transfer code\0${code}`).digest('hex');
  const issuedPassword = (row) =>
    derivedPassword(serverKey, `transfer\0${row.code}\0${row.user_master_id}\0${row.redeemed_by}\0${row.redeemed_at}`);
  const db = store.family('transfer', { schema: SCHEMA });
  const q = {
    dropOpen: db.prepare('DELETE FROM transfer_codes WHERE user_master_id = ? AND redeemed_by IS NULL'),
    insert: db.prepare('INSERT INTO transfer_codes (code, user_master_id, created_at, expires_at) VALUES (?, ?, ?, ?)'),
    get: db.prepare('SELECT * FROM transfer_codes WHERE code = ?'),
    redeem: db.prepare('UPDATE transfer_codes SET redeemed_by = ?, redeemed_at = ? WHERE code = ? AND redeemed_by IS NULL'),
    finish: db.prepare(
      'UPDATE transfer_codes SET finished_at = ? WHERE user_master_id = ? AND redeemed_by IS NOT NULL AND finished_at IS NULL',
    ),
    redeemedInto: db.prepare('SELECT 1 FROM transfer_codes WHERE user_master_id = ? AND redeemed_by IS NOT NULL LIMIT 1'),
    attempt: db.prepare('INSERT INTO transfer_attempts (kind, key, at) VALUES (?, ?, ?)'),
    attempts: db.prepare('SELECT COUNT(*) AS n FROM transfer_attempts WHERE kind = ? AND key = ? AND at > ?'),
    forget: db.prepare('DELETE FROM transfer_attempts WHERE at <= ?'),
  };

  // Codes written before they were kept as HMACs (12 digits in the clear) are brought over.
  store.transaction(() => {
    const rename = db.prepare('UPDATE transfer_codes SET code = ? WHERE code = ?');
    for (const { code } of db.prepare("SELECT code FROM transfer_codes WHERE length(code) = 12").all()) rename.run(codeKey(code), code);
    const rekey = db.prepare("UPDATE transfer_attempts SET key = ? WHERE kind = 'code' AND key = ?");
    for (const { key } of db.prepare("SELECT DISTINCT key FROM transfer_attempts WHERE kind = 'code' AND length(key) != 64").all()) rekey.run(codeKey(key), key);
  });

  function issue(userId) {
    return store.transaction(() => {
      q.dropOpen.run(userId);
      const now = nowSeconds();
      for (;;) {
        const code = String(crypto.randomInt(0, 1e12)).padStart(12, '0');
        if (q.get.get(codeKey(code))) continue;
        q.insert.run(codeKey(code), userId, now, now + CODE_TTL_SECONDS);
        return code;
      }
    });
  }

  // {err, user_master_id, password, message} for the device `deviceId` redeeming `code`.
  function redeem(deviceId, code) {
    return store.transaction(() => {
      const now = nowSeconds();
      const key = codeKey(code.slice(0, 64));
      const row = /^[0-9]{1,12}$/.test(code) ? q.get.get(key) : undefined;
      if (row && row.redeemed_by === deviceId) {
        return { err: 'true', user_master_id: String(row.user_master_id), password: issuedPassword(row), message: '' };
      }
      q.forget.run(now - ATTEMPT_WINDOW_SECONDS);
      const since = now - ATTEMPT_WINDOW_SECONDS;
      const tooMany =
        q.attempts.get('device', String(deviceId), since).n >= MAX_ATTEMPTS || q.attempts.get('code', key, since).n >= MAX_ATTEMPTS;
      if (tooMany) return refusal(TEXT.tooMany);
      q.attempt.run('device', String(deviceId), now);
      q.attempt.run('code', key, now);
      if (!row) return refusal(TEXT.unknown);
      if (row.redeemed_by !== null) return refusal(TEXT.used);
      if (row.expires_at <= now) return refusal(TEXT.expired);
      if (row.user_master_id === deviceId) return refusal(TEXT.own);
      q.redeem.run(deviceId, now, key);
      const password = issuedPassword({ ...row, redeemed_by: deviceId, redeemed_at: now });
      users.update(row.user_master_id, { password });
      return { err: 'true', user_master_id: String(row.user_master_id), password, message: '' };
    });
  }

  function finish(userId) {
    if (!q.redeemedInto.get(userId)) return false;
    q.finish.run(nowSeconds(), userId);
    return true;
  }

  return { issue, redeem, finish, code: (c) => q.get.get(codeKey(c)), codeKey, db };
}

const refusal = refusalOf('transfer');

module.exports = {
  CODE_TTL_SECONDS,
  MAX_ATTEMPTS,
  init(app) {
    app.state.transfer = transferTables(app);
  },
  routes: [
    {
      // Body "user_master_id=<id>": a new code for the authenticated player.
      path: 'user/new_code.php',
      refusal: 'transfer',
      handler(ctx) {
        return { err: '1', code: ctx.app.state.transfer.issue(ctx.user.user_master_id), next_time: '' };
      },
    },
    {
      // Body "user_master_id=<this device's id>&handling_code=<code>".
      path: 'user/new_models.php',
      refusal: 'transfer',
      handler(ctx) {
        return ctx.app.state.transfer.redeem(ctx.user.user_master_id, String(ctx.params.handling_code ?? ''));
      },
    },
    {
      // Body "user_master_id=<the transferred account>", sent with that account's new
      // credential. The client does not read the reply.
      path: 'user/finish_code.php',
      handler(ctx) {
        return { error_message: ctx.app.state.transfer.finish(ctx.user.user_master_id) ? '' : TEXT.notTransferred };
      },
    },
  ],
};
