'use strict';
// "town/get_town_data.php": the map of one town (lib/towns.js) and the channel the player
// is put in. Body "user_master_id=<id>&town_id=<n>&channel_no=<stored channel>": the stored
// channel is kept while it is a channel of the town with room left; otherwise the least
// full channel (the lowest number among equals). Lists go out numbered ("0", "1", …), the
// point and connection lists as comma-separated text, NPC values as strings. The reply
// carries the login bonus (routes/login_bonus.js), which its first reply of the day claims.
//
// "town/get_category_list.php?a=a": the town category map, one entry per town of
// data/town_categories.json (button position, the town id as text, the town's name), the
// room and area socket addresses, the login bonus as the town data carries it, and no
// invited-friend reward (the friend page asks for that). The file is optional: without it
// the map has no buttons.

const { loadTowns } = require('../lib/towns');
const { readOptionalJson } = require('../lib/state');

const TEXT = { noTown: 'この町には入れません。' };
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));
const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;

// The channel of town for a player who asks for `wanted` (a number or null).
function chooseChannel(app, town, wanted, userId) {
  const relay = app.townRelay;
  const load = (c) => (relay ? relay.presentCount(town.town_id, c, userId) : 0);
  if (wanted !== null && wanted >= 1 && wanted <= town.channels && load(wanted) < town.max_players_per_channel) return wanted;
  let best = 1;
  for (let c = 2; c <= town.channels; c += 1) if (load(c) < load(best)) best = c;
  return best;
}

function townData(app, town, channel, user) {
  return {
    socket_uri: app.roomSocketUrl(),
    socket_area_uri: app.areaSocketUrl(town.town_id, channel),
    channel_no: channel,
    hex_width: town.hex_width,
    hex_height: town.hex_height,
    start_index: town.start_index,
    ng_user_list: numbered((app.state.ngUsers?.get(user.user_master_id) ?? []).map((id) => ({ to_user_master_id: String(id) }))),
    town_event_name: town.town_event_name,
    building_list: numbered(town.buildings.map(({ filename, x, y, z }) => ({ filename, x, y, z }))),
    animation_list: numbered(town.animations.map(({ filename, x, y, z }) => ({ filename, x, y, z }))),
    town_point_list: town.points.flat().join(','),
    town_connection_index_list: town.connections.flat().join(','),
    town_thread_list: numbered(
      town.boards.map((b) => ({ category_sub_id: b.category_sub_id, x: b.x, y: b.y, z: b.z, index_list: b.index_list.join(','), name: b.name })),
    ),
    town_npc_data: numbered(town.npcs),
    login_bonus: app.state.loginBonus ? app.state.loginBonus.reply(user.user_master_id) : { is_login_bonus: false },
  };
}

function loadCategories(dataDir, towns) {
  const seed = readOptionalJson(dataDir, 'town_categories.json', { categories: [] });
  if (!seed || !Array.isArray(seed.categories)) throw new Error('town_categories.json: expected {"categories": [...]}');
  return seed.categories.map((c, i) => {
    const town = towns.get(c.category_main_id);
    if (!town) throw new Error(`town_categories.json entry ${i}: category_main_id must be a town of towns.json`);
    if (![c.x, c.y].every(Number.isSafeInteger)) throw new Error(`town_categories.json entry ${i}: x and y must be whole numbers`);
    return { x: c.x, y: c.y, category_main_id: String(town.town_id), name: town.name };
  });
}

module.exports = {
  chooseChannel,
  init(app) {
    app.state.towns = loadTowns(app.state.dataDir);
    app.state.townCategories = loadCategories(app.state.dataDir, app.state.towns);
  },
  routes: [
    {
      // Body "&resource_version=<v>&user_master_id=<id>&device_token=<token>".
      path: 'town/get_category_list.php',
      handler({ app, user }) {
        return {
          category_main: numbered(app.state.townCategories),
          login_bonus: app.state.loginBonus ? app.state.loginBonus.reply(user.user_master_id) : { is_login_bonus: false },
          friend_area_present: { result_message: '' },
          socket_uri: app.roomSocketUrl(),
          socket_area_uri: app.areaSocketUrl(1, 1),
        };
      },
    },
    {
      path: 'town/get_town_data.php',
      handler(ctx) {
        const { app, params, user } = ctx;
        const townText = params.town_id ?? '';
        const town = DECIMAL.test(townText) ? app.state.towns.get(Number(townText)) : undefined;
        if (!town) return { error_message: TEXT.noTown };
        const channelText = params.channel_no ?? '';
        const wanted = DECIMAL.test(channelText) ? Number(channelText) : null;
        return townData(app, town, chooseChannel(app, town, wanted, user.user_master_id), user);
      },
    },
  ],
};
