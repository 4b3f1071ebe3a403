'use strict';
// "user/" endpoints of the app chrome: the footer's data and its notice poll, and the main
// menu's profile card. The news and the gacha lines come from data/menu.json (optional), the
// notices from the store (lib/notices.js, kept by routes/notification.js):
//   menu.json    {"gacha_lines": [{"no": "<id>", "name"?}], "news": [{"info_id": "<id>", "date",
//                "title", "body", "link"?: "<path on this server>", "friend_user_master_id"?: id,
//                "user_master_ids"?: [id, …] (only these users see it; default everyone)}]}

const { readOptionalJson } = require('../lib/state');

// Lists in HTTP replies are objects keyed "0", "1", …
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));

function fail(file, message) {
  throw new Error(`${file}: ${message}`);
}

const isText = (v) => typeof v === 'string';
const { isId } = require('../lib/ids');
// A path on this server that a page may open outside the app ("web/list.php?id=1").
const LINK = /^[A-Za-z0-9_-][A-Za-z0-9._/-]*(\?[A-Za-z0-9._=&%-]*)?$/;

function loadMenu(dataDir) {
  const file = 'menu.json';
  const seed = readOptionalJson(dataDir, file, {});
  const gachaLines = seed.gacha_lines ?? [];
  const news = seed.news ?? [];
  if (!Array.isArray(gachaLines) || !Array.isArray(news)) fail(file, 'gacha_lines and news must be lists');
  const ids = new Set();
  gachaLines.forEach((g, i) => {
    if (!g || !isText(g.no) || g.no === '') fail(file, `gacha line ${i}: no must be a non-empty string`);
  });
  news.forEach((n, i) => {
    const where = `news ${i}`;
    if (!n || !isText(n.info_id) || n.info_id === '' || ids.has(n.info_id)) fail(file, `${where}: info_id must be a new non-empty string`);
    ids.add(n.info_id);
    for (const key of ['date', 'title', 'body']) if (!isText(n[key])) fail(file, `${where}: ${key} must be a string`);
    if (n.link !== undefined && !(isText(n.link) && LINK.test(n.link) && !n.link.split(/[/?]/).includes('..'))) {
      fail(file, `${where}: link must be a plain path on this server`);
    }
    if (n.friend_user_master_id !== undefined && !isId(n.friend_user_master_id)) fail(file, `${where}: friend_user_master_id must be a user id`);
    if (n.user_master_ids !== undefined && !(Array.isArray(n.user_master_ids) && n.user_master_ids.every(isId))) {
      fail(file, `${where}: user_master_ids must be a list of user ids`);
    }
  });
  return { gachaLines, news };
}

// The news a user sees: everything not aimed at particular users, and what is aimed at them.
function newsFor(menu, userId) {
  return menu.news.filter((n) => !n.user_master_ids || n.user_master_ids.includes(userId));
}

module.exports = {
  newsFor,
  init(app) {
    app.state.menu = loadMenu(app.state.dataDir);
  },
  routes: [
    {
      // Body "&user_master_id=<id>": the gacha lines and news for the "new" badges.
      path: 'user/get_footer_data.php',
      handler(ctx) {
        const { menu, notices } = ctx.app.state;
        const userId = ctx.user.user_master_id;
        return {
          gacha: numbered(menu.gachaLines.map((g) => ({ no: g.no }))),
          info_list: numbered(newsFor(menu, userId).map((n) => ({ info_id: n.info_id }))),
          notification: numbered(notices.forUser(userId).map((n) => ({ notification_list_id: n.notification_list_id }))),
        };
      },
    },
    {
      // "?&time=<epoch seconds the notice list was last opened, or empty>", body
      // "&user_master_id=<id>": is there a notice for the user newer than that?
      path: 'user/check_new_notification.php',
      handler(ctx) {
        const text = ctx.params.time ?? '';
        const since = /^[0-9]{1,15}$/.test(text) ? Number(text) : null;
        const userId = ctx.user.user_master_id;
        return { new_flg: ctx.app.state.notices.hasNewer(userId, since) };
      },
    },
    {
      // "?a=a", body "user_master_id=<id>": the menu's profile card. The coins go as text.
      path: 'user/get_profile_simple.php',
      handler(ctx) {
        return { user_name: ctx.user.user_name, coin: String(ctx.user.coins ?? 0) };
      },
    },
  ],
};
