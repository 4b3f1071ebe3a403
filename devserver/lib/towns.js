'use strict';
// The towns of data/towns.json (optional): each town's map (points, connections, tap box,
// start point), its pictures (buildings, animations, boards) and its NPCs, checked at start
// so that every point number in the table is a point of its town.
//   {"towns": [{"town_id": n, "name", "hex_width", "hex_height", "start_index", "channels",
//     "max_players_per_channel", "town_event_name", "points": [[x, y], …], "connections": [[a, b], …],
//     "buildings": [{"filename", "x", "y", "z"}], "animations": [{"filename", "x", "y", "z"}],
//     "boards": [{"category_sub_id", "name", "x", "y", "z", "index_list": [p, …]}],
//     "npcs": [{"npc_chara_id", "start_index", "chara_type", "sex", "move_range", "fade_inout_flg",
//               "avatar_no_*"…: decimal strings}]}]}

const { readOptionalJson } = require('./state');

const FILE = 'towns.json';
const isInt = (v) => Number.isSafeInteger(v);
const isText = (v) => typeof v === 'string';
// Picture and animation names: plain names inside the town folders.
const NAME = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;
const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;

function fail(message) {
  throw new Error(`${FILE}: ${message}`);
}

function checkTown(t, i) {
  const where = `town ${i}`;
  if (!t || !isInt(t.town_id) || t.town_id < 1) fail(`${where}: town_id must be a positive integer`);
  for (const key of ['hex_width', 'hex_height', 'channels', 'max_players_per_channel']) {
    if (!isInt(t[key]) || t[key] < 1) fail(`${where}: ${key} must be a positive integer`);
  }
  if (!isText(t.name) || !isText(t.town_event_name ?? '')) fail(`${where}: name and town_event_name must be strings`);
  if (t.town_event_name && !NAME.test(t.town_event_name)) fail(`${where}: town_event_name must be a plain name`);
  if (!Array.isArray(t.points) || t.points.length === 0) fail(`${where}: points must be a non-empty list`);
  t.points.forEach((p, j) => {
    if (!Array.isArray(p) || p.length !== 2 || !p.every((v) => isInt(v) && v >= 0 && v <= 2000)) {
      fail(`${where}: point ${j} must be [x, y] inside the 2000x2000 map`);
    }
  });
  const isPoint = (p) => isInt(p) && p >= 0 && p < t.points.length;
  if (!isPoint(t.start_index)) fail(`${where}: start_index must be a point`);
  if (!Array.isArray(t.connections)) fail(`${where}: connections must be a list`);
  t.connections.forEach((c, j) => {
    if (!Array.isArray(c) || c.length !== 2 || !c.every(isPoint)) fail(`${where}: connection ${j} must join two points`);
  });
  for (const kind of ['buildings', 'animations']) {
    (t[kind] ?? []).forEach((b, j) => {
      if (!b || !isText(b.filename) || !NAME.test(b.filename) || ![b.x, b.y, b.z].every(isInt)) {
        fail(`${where}: ${kind} ${j} needs a plain filename and integer x, y, z`);
      }
    });
  }
  (t.boards ?? []).forEach((b, j) => {
    if (!b || !isInt(b.category_sub_id) || !isText(b.name) || ![b.x, b.y, b.z].every(isInt)) {
      fail(`${where}: board ${j} needs category_sub_id, name, x, y, z`);
    }
    if (!Array.isArray(b.index_list) || b.index_list.length === 0 || !b.index_list.every(isPoint)) {
      fail(`${where}: board ${j}: index_list must name points`);
    }
  });
  const ends = new Set(t.connections.flat());
  (t.npcs ?? []).forEach((n, j) => {
    if (!n || !Object.values(n).every(isText)) fail(`${where}: npc ${j}: every value must be a string`);
    for (const key of ['npc_chara_id', 'start_index', 'sex', 'move_range']) {
      if (!DECIMAL.test(n[key] ?? '')) fail(`${where}: npc ${j}: ${key} must be a decimal string`);
    }
    // The client shows an NPC only on a point that is the end of some connection.
    if (!ends.has(Number(n.start_index))) fail(`${where}: npc ${j} must start on a connected point`);
  });
  return { buildings: [], animations: [], boards: [], npcs: [], town_event_name: '', ...t };
}

// → Map town_id → town
function loadTowns(dataDir) {
  const seed = readOptionalJson(dataDir, FILE, {});
  const rows = seed.towns ?? [];
  if (!Array.isArray(rows)) fail('towns must be a list');
  const towns = new Map();
  rows.forEach((row, i) => {
    const town = checkTown(row, i);
    if (towns.has(town.town_id)) fail(`town ${town.town_id} is listed twice`);
    towns.set(town.town_id, town);
  });
  return towns;
}

module.exports = { loadTowns };
