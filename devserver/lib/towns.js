'use strict';
// The towns of data/towns.json: the art set's own table (tools/artset/towns.json, copied
// here unchanged so that the pictures and the town data can never disagree; the suite
// checks the two files are the same). For each town, keyed by its id: its map (points
// [x, y] with y up from the bottom of the picture, connections between point numbers, the
// tap box, the start point), its buildings and animations with their depth row z, its
// boards ("threads": category_sub_id, x, y, z, index_list as "p,q", name) and its NPCs as
// the town data sends them (every value a string). What the art set does not say, the
// server chooses: 3 channels of at most 50 players, and no event running (the event art
// the table names is drawn but only shown during an event).
// Checked at start: every point number names a point of its town, NPCs stand on connected
// points, file names are plain names.

const { readOptionalJson } = require('./state');

const FILE = 'towns.json';
const CHANNELS = 3;
const MAX_PLAYERS = 50;
const isInt = (v) => Number.isSafeInteger(v);
const isText = (v) => typeof v === 'string';
const NAME = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;
const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;

function fail(message) {
  throw new Error(`${FILE}: ${message}`);
}

function checkTown(key, t) {
  const where = `town ${key}`;
  if (!DECIMAL.test(key) || Number(key) < 1) fail(`${where}: the key must be a positive town id`);
  if (!t || typeof t !== 'object') fail(`${where}: expected an object`);
  for (const k of ['hex_width', 'hex_height']) if (!isInt(t[k]) || t[k] < 1) fail(`${where}: ${k} must be a positive integer`);
  if (!isText(t.name)) fail(`${where}: name must be a string`);
  if (!Array.isArray(t.points) || t.points.length === 0) fail(`${where}: points must be a non-empty list`);
  t.points.forEach((p, j) => {
    if (!Array.isArray(p) || p.length !== 2 || !p.every((v) => isInt(v) && v >= 0 && v <= 2000)) {
      fail(`${where}: point ${j} must be [x, y] on the map`);
    }
  });
  const isPoint = (p) => isInt(p) && p >= 0 && p < t.points.length;
  if (!isPoint(t.start_index)) fail(`${where}: start_index must be a point`);
  if (!Array.isArray(t.connections)) fail(`${where}: connections must be a list`);
  t.connections.forEach((c, j) => {
    if (!Array.isArray(c) || c.length !== 2 || !c.every(isPoint)) fail(`${where}: connection ${j} must join two points`);
  });
  const placed = (kind) =>
    (t[kind] ?? []).map((b, j) => {
      if (!b || !isText(b.filename) || !NAME.test(b.filename) || ![b.x, b.y, b.z].every(isInt)) {
        fail(`${where}: ${kind} ${j} needs a plain filename and integer x, y, z`);
      }
      return { filename: b.filename, x: b.x, y: b.y, z: b.z };
    });
  const boards = (t.threads ?? []).map((b, j) => {
    if (!b || !isInt(b.category_sub_id) || !isText(b.name) || ![b.x, b.y, b.z].every(isInt) || !isText(b.index_list)) {
      fail(`${where}: thread ${j} needs category_sub_id, name, x, y, z and index_list`);
    }
    const points = b.index_list.split(',').map((p) => (DECIMAL.test(p) ? Number(p) : -1));
    if (!points.every(isPoint)) fail(`${where}: thread ${j}: index_list must name points`);
    return { category_sub_id: b.category_sub_id, name: b.name, x: b.x, y: b.y, z: b.z, index_list: points };
  });
  const ends = new Set(t.connections.flat());
  const npcs = (t.npcs ?? []).map((n, j) => {
    if (!n || !Object.values(n).every(isText)) fail(`${where}: npc ${j}: every value must be a string`);
    for (const k of ['npc_chara_id', 'start_index', 'sex', 'move_range']) {
      if (!DECIMAL.test(n[k] ?? '')) fail(`${where}: npc ${j}: ${k} must be a decimal string`);
    }
    // The client shows an NPC only on a point that is the end of some connection.
    if (!ends.has(Number(n.start_index))) fail(`${where}: npc ${j} must start on a connected point`);
    return { ...n };
  });
  return {
    town_id: Number(key),
    name: t.name,
    hex_width: t.hex_width,
    hex_height: t.hex_height,
    start_index: t.start_index,
    channels: CHANNELS,
    max_players_per_channel: MAX_PLAYERS,
    town_event_name: '',
    points: t.points,
    connections: t.connections,
    buildings: placed('buildings'),
    animations: placed('animations'),
    boards,
    npcs,
  };
}

// → Map town_id → town
function loadTowns(dataDir) {
  const seed = readOptionalJson(dataDir, FILE, {});
  const table = seed.towns ?? {};
  if (!table || typeof table !== 'object' || Array.isArray(table)) fail('towns must be an object keyed by town id');
  const towns = new Map();
  for (const [key, row] of Object.entries(table)) {
    const town = checkTown(key, row);
    towns.set(town.town_id, town);
  }
  return towns;
}

module.exports = { loadTowns };
