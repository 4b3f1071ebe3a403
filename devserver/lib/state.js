'use strict';
// The server's memory. Everything starts from the JSON files of the data folder and lives
// only as long as the process; families keep their own parts of it beside the users.

const fs = require('fs');
const path = require('path');
const { parseUserId } = require('./credential');

const PASSWORD = /^[A-Za-z0-9]{8,64}$/;

function readJson(dataDir, name) {
  const file = path.join(dataDir, name);
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    throw new Error(`cannot read ${file}: ${e.message}`);
  }
}

// Like readJson, but a file that is not there gives `fallback` (the seed files of the
// families are optional; a broken one still stops the start).
function readOptionalJson(dataDir, name, fallback) {
  if (!fs.existsSync(path.join(dataDir, name))) return fallback;
  const value = readJson(dataDir, name);
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error(`${name}: expected a JSON object`);
  return value;
}

// Checks one seeded user and gives the record the server keeps for it.
function userFromSeed(row, index) {
  const where = `users.json entry ${index}`;
  const id = parseUserId(row && row.user_master_id);
  if (id === null || typeof row.user_master_id !== 'number') throw new Error(`${where}: user_master_id must be a positive integer`);
  if (typeof row.password !== 'string' || !PASSWORD.test(row.password)) {
    throw new Error(`${where}: password must be 8 to 64 characters of [A-Za-z0-9]`);
  }
  if (typeof row.user_name !== 'string') throw new Error(`${where}: user_name must be a string`);
  const coins = row.coins ?? 0;
  if (!Number.isSafeInteger(coins) || coins < 0) throw new Error(`${where}: coins must be a whole number of 0 or more`);
  return { ...row, user_master_id: id, registered: row.registered !== false, comment: row.comment ?? '', coins };
}

function loadState(dataDir) {
  const seed = readJson(dataDir, 'users.json');
  if (!seed || !Array.isArray(seed.users)) throw new Error('users.json: expected {"users": [...]}');
  const users = new Map();
  seed.users.forEach((row, i) => {
    const user = userFromSeed(row, i);
    if (users.has(user.user_master_id)) throw new Error(`users.json: user ${user.user_master_id} is listed twice`);
    users.set(user.user_master_id, user);
  });
  const nextUserId = Math.max(0, ...users.keys()) + 1;
  return { dataDir, users, nextUserId };
}

module.exports = { loadState, readJson, readOptionalJson };
