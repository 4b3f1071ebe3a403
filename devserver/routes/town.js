'use strict';
// "town/get_town_data.php": the map of one town (lib/towns.js) and the channel the player
// is put in. Body "user_master_id=<id>&town_id=<n>&channel_no=<stored channel>": the stored
// channel is kept while it is a channel of the town with room left; otherwise the least
// full channel (the lowest number among equals). Lists go out numbered ("0", "1", …), the
// point and connection lists as comma-separated text, NPC values as strings. The reply
// carries the login bonus (routes/login_bonus.js), which its first reply of the day claims.
//
// "town/get_channel_list.php?a=a": the channels of a town ("town_id"), in groups of ten
// ("websocket_group_list": name, min, max) and one by one ("websocket_server_list": no, name,
// traffic). The traffic is the channel's load as the town relay sees it (players entered and
// not yet gone): 0 empty, then 1 to 3 by thirds of the channel's room.
//
// "town/get_channel.php?a=a": the area socket of one channel ("town_id", "channel_no"):
// "uri" and "channel_no" as a number; a town or channel that does not exist is refused.
//
// "town/get_area_user_list.php?a=a": the players present in the caller's channel of the town
// ("town_id"), the caller included, in the order they entered: "user_list" numbered, each
// with "user_master_id" (a number) and "user_name". A caller present in no channel of the
// town gets an empty list.
//
// "town/get_category_list.php?a=a": the town category map, one entry per town of
// data/town_categories.json (button position, the town id as text, the town's name), the
// room and area socket addresses, the login bonus as the town data carries it, and no
// invited-friend reward (the friend page asks for that). The file is optional: without it
// the map has no buttons.

const { loadTowns } = require('../lib/towns');
const { readOptionalJson } = require('../lib/state');

const TEXT = { noTown: 'この町には入れません。', noChannel: 'このチャンネルには入れません。' };
const GROUP_SIZE = 10;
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

// The load level of a channel holding `count` players, as its button picture shows it.
function trafficOf(count, max) {
  if (count <= 0) return 0;
  return Math.min(3, 1 + Math.floor((3 * count) / max));
}

function townOf(app, params) {
  const text = params.town_id ?? '';
  return DECIMAL.test(text) ? app.state.towns.get(Number(text)) : undefined;
}

function channelList(app, town) {
  const relay = app.townRelay;
  const groups = [];
  for (let min = 1; min <= town.channels; min += GROUP_SIZE) {
    const max = Math.min(town.channels, min + GROUP_SIZE - 1);
    groups.push({ name: `${min}〜${max}`, min, max });
  }
  const servers = [];
  for (let no = 1; no <= town.channels; no += 1) {
    const count = relay ? relay.present(town.town_id, no).size : 0;
    servers.push({ no, name: `ch${no}`, traffic: trafficOf(count, town.max_players_per_channel) });
  }
  return { websocket_group_list: numbered(groups), websocket_server_list: numbered(servers) };
}

function areaUsers(app, town, userId) {
  const relay = app.townRelay;
  if (!relay) return [];
  for (let no = 1; no <= town.channels; no += 1) {
    const present = relay.present(town.town_id, no);
    if (!present.has(userId)) continue;
    return [...present.keys()].map((id) => ({ user_master_id: id, user_name: app.state.users.get(id)?.user_name ?? '' }));
  }
  return [];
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
  trafficOf,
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
    {
      // Body "&resource_version=<v>&user_master_id=<id>&town_id=<n>".
      path: 'town/get_channel_list.php',
      handler({ app, params }) {
        const town = townOf(app, params);
        if (!town) return { error_message: TEXT.noTown };
        return channelList(app, town);
      },
    },
    {
      // Body "&resource_version=<v>&user_master_id=<id>&town_id=<n>&channel_no=<c>".
      path: 'town/get_channel.php',
      handler({ app, params }) {
        const town = townOf(app, params);
        if (!town) return { error_message: TEXT.noTown };
        const text = params.channel_no ?? '';
        const channel = DECIMAL.test(text) ? Number(text) : 0;
        if (channel < 1 || channel > town.channels) return { error_message: TEXT.noChannel };
        return { uri: app.areaSocketUrl(town.town_id, channel), channel_no: channel };
      },
    },
    {
      // Body "&resource_version=<v>&user_master_id=<id>&town_id=<n>".
      path: 'town/get_area_user_list.php',
      handler({ app, params, user }) {
        const town = townOf(app, params);
        if (!town) return { error_message: TEXT.noTown };
        return { user_list: numbered(areaUsers(app, town, user.user_master_id)) };
      },
    },
  ],
};
