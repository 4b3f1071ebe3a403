'use strict';
// "user/" of the title: registration of a new device, the user check (maintenance, forced
// update, ban, pass) and the start data.
//
// Seed: data/title.json (optional) {"maintenance": bool, "maintenance_text": str (with "¥n"
// for line breaks), "minimum_application_version": "1.01", "admin_debug_user_master_ids":
// [id, …], "avatar_delete_time_in_seconds": n, "ng_words": [str, …], "bans": [{
// "user_master_id": id, "ban_text": str}]}. The settings and bans live in the store, so a
// test (or a person) changes them there: app.state.title.set({...}), .ban(id, text),
// .unban(id).

const crypto = require('crypto');
const { readOptionalJson } = require('../lib/state');
const { newPassword } = require('../lib/credential');

const TEXT = {
  credential: '認証に失敗しました。アプリを再起動してください。',
  versionDefault: '1.01',
};

const SETTINGS = {
  maintenance: { type: 'boolean', value: false },
  maintenance_text: { type: 'string', value: 'ただいまメンテナンス中です。¥n終了までしばらくお待ちください。' },
  minimum_application_version: { type: 'string', value: TEXT.versionDefault },
  admin_debug_user_master_ids: { type: 'object', value: [] },
  avatar_delete_time_in_seconds: { type: 'number', value: 604800 },
  ng_words: { type: 'object', value: [] },
};

const SCHEMA = `
CREATE TABLE IF NOT EXISTS title_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS user_bans (
  user_master_id INTEGER PRIMARY KEY REFERENCES users (user_master_id),
  ban_text TEXT NOT NULL
);`;

function checkSetting(name, value) {
  const def = SETTINGS[name];
  if (!def) throw new Error(`title.json: unknown setting ${name}`);
  if (typeof value !== def.type || value === null) throw new Error(`title.json: ${name} must be a ${def.type === 'object' ? 'list' : def.type}`);
  if (def.type === 'object' && !Array.isArray(value)) throw new Error(`title.json: ${name} must be a list`);
  return value;
}

// "1.01" → [1, 1]; anything that is not dotted decimals → null.
function versionParts(text) {
  if (typeof text !== 'string' || !/^[0-9]{1,6}(\.[0-9]{1,6}){0,3}$/.test(text)) return null;
  return text.split('.').map(Number);
}

function olderThan(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const x = a[i] ?? 0;
    const y = b[i] ?? 0;
    if (x !== y) return x < y;
  }
  return false;
}

function titleTables(store, dataDir) {
  const db = store.family('title', {
    schema: SCHEMA,
    seed(handle) {
      const seed = readOptionalJson(dataDir, 'title.json', {});
      const put = handle.prepare('INSERT INTO title_settings (name, value) VALUES (?, ?)');
      for (const [name, value] of Object.entries(seed)) {
        if (name === 'bans') continue;
        put.run(name, JSON.stringify(checkSetting(name, value)));
      }
      const bans = seed.bans ?? [];
      if (!Array.isArray(bans)) throw new Error('title.json: bans must be a list');
      const ban = handle.prepare('INSERT INTO user_bans (user_master_id, ban_text) VALUES (?, ?)');
      bans.forEach((b, i) => {
        if (!b || !Number.isSafeInteger(b.user_master_id) || typeof b.ban_text !== 'string') {
          throw new Error(`title.json: bans entry ${i} needs user_master_id and ban_text`);
        }
        ban.run(b.user_master_id, b.ban_text);
      });
    },
  });
  const q = {
    get: db.prepare('SELECT value FROM title_settings WHERE name = ?'),
    put: db.prepare('INSERT INTO title_settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value'),
    ban: db.prepare('INSERT INTO user_bans (user_master_id, ban_text) VALUES (?, ?) ON CONFLICT (user_master_id) DO UPDATE SET ban_text = excluded.ban_text'),
    unban: db.prepare('DELETE FROM user_bans WHERE user_master_id = ?'),
    banText: db.prepare('SELECT ban_text FROM user_bans WHERE user_master_id = ?'),
  };
  return {
    setting(name) {
      const row = q.get.get(name);
      return row ? JSON.parse(row.value) : SETTINGS[name].value;
    },
    set(values) {
      store.transaction(() => {
        for (const [name, value] of Object.entries(values)) q.put.run(name, JSON.stringify(checkSetting(name, value)));
      });
    },
    ban: (id, text) => q.ban.run(id, text),
    unban: (id) => q.unban.run(id),
    banText: (id) => q.banText.get(id)?.ban_text ?? null,
  };
}

// The version of the served resources: changes whenever a file is added, removed or
// resized, so a client holding another version downloads.
function resourceVersion(app) {
  const tree = app.resources.current();
  const hash = crypto.createHash('sha256');
  for (const f of tree.loose) hash.update(`${f.folder}${f.filename}\0${f.size}\n`);
  return hash.digest('hex').slice(0, 16);
}

function downloadInfo(app, clientVersion) {
  const current = resourceVersion(app);
  return { needs_download: clientVersion !== current, resource_version: current };
}

function ngWordList(title) {
  const list = {};
  title.setting('ng_words').forEach((text, i) => {
    list[String(i)] = { text: String(text) };
  });
  return list;
}

module.exports = {
  newPassword,
  init(app) {
    app.state.title = titleTables(app.state.store, app.state.dataDir);
  },
  routes: [
    {
      // GET "?a=a&resource_version=<rv>": a new account for a device that has none. The
      // password is the server's, random, and travels only in this reply: the store keeps
      // its hash.
      path: 'user/user_regist.php',
      auth: 'public',
      refusal: 'regist',
      handler(ctx) {
        const password = newPassword();
        const user = ctx.app.state.users.create({ password, registered: false });
        return {
          user_master_id: String(user.user_master_id),
          password,
          download_info: downloadInfo(ctx.app, ctx.params.resource_version ?? ''),
          ng_word_list: ngWordList(ctx.app.state.title),
          check_error_message: '',
        };
      },
    },
    {
      // "?resource_version=<rv>", body "user_master_id=<id>&password=<pw>" + the version
      // pair: may this account play? The first rule that holds wins on the client:
      // maintenance, forced update, ban, pass.
      path: 'user/user_check.php',
      refusal: 'check',
      handler(ctx) {
        const { title } = ctx.app.state;
        const id = ctx.user.user_master_id;
        const client = versionParts(ctx.version.application_version);
        const minimum = versionParts(title.setting('minimum_application_version'));
        const banText = title.banText(id);
        const maintenance = title.setting('maintenance');
        const outdated = !client || (minimum !== null && olderThan(client, minimum));
        return {
          admin_debug_flg: title.setting('admin_debug_user_master_ids').includes(id),
          maintenance_and_version_info: {
            app_maintenance_check: maintenance,
            app_status_detail: maintenance ? title.setting('maintenance_text') : '',
            app_version_check: outdated,
          },
          ban_check: banText !== null,
          ban_text: banText ?? '',
          check_flg: !maintenance && !outdated && banText === null,
          download_info: downloadInfo(ctx.app, ctx.params.resource_version ?? ''),
          check_error_message: '',
        };
      },
    },
    {
      // Body "user_master_id=<id>&password=<pw>": the player's name and comment, the age
      // limit of the avatar picture caches and the NG words.
      path: 'user/get_starting_data.php',
      handler(ctx) {
        const { title } = ctx.app.state;
        return {
          user_data_list: { 0: { user_name: ctx.user.user_name, comment: ctx.user.comment } },
          avatar_delete_time_in_seconds: title.setting('avatar_delete_time_in_seconds'),
          ng_word_list: ngWordList(title),
        };
      },
    },
  ],
};
