'use strict';
// "event/": the town events of data/events.json and each player's runs of them.
//
// A player plays the events in list order: in a town, the running event is the first one
// that lists the town and that the player has not finished. The player's run of an event
// has its own "event_log_id" (made on the first asking, kept until finished); the pickups
// and the finish name it, and only the player's own unfinished run is accepted, otherwise
// the reply says "event_flg" false (the event is over for the client).
//
// The data folder's events.json is optional: without it no event runs. Its "played" list
// seeds finished runs ({"user_master_id", "event_ids"}), so that a seeded player starts
// further down the list (with no reward granted for them): a test that needs one kind of
// event running has a player of its own for it.
//
// - "event/get_event_data.php" (user_master_id, town_id): {"event_flg", "event_data": {"0":
//   the running event with this player's progress}}; "event_flg" is always sent.
// - "event/treasure_event_get_treasure.php" (user_master_id, town_id, no, event_log_id): a
//   treasure point of the event is counted once ("get_flg" true the first time only);
//   "finish_flg" once "target_count" are found.
// - "event/hunting_event_get_npc.php" (user_master_id, npc_chara_id, event_log_id): a hunted
//   character is counted once; "finish_flg" once every one is caught.
// - "event/finish_event.php" (user_master_id, town_id, event_log_id): finishes the run and
//   grants its reward, once per run: a resent finish of a run already rewarded gets the same
//   reward text without a second grant. A treasure or hunting run is finished only when its
//   finds are complete ("reward_flg" false otherwise), a meeting only when the town relay
//   saw as many players as the meeting point's people count together in the player's
//   channel during the run; coins and postings happen on the device, so their finish is
//   taken as it comes.

const { readOptionalJson } = require('../lib/state');

const KINDS = ['collection', 'treasure', 'meeting', 'meeting_friend', 'hunting', 'screenshot_posting', 'thread_posting'];
const DECIMAL = /^(0|[1-9][0-9]{0,8})$/;
const numbered = (items) => Object.fromEntries(items.map((item, i) => [String(i), item]));

const SCHEMA = `
CREATE TABLE IF NOT EXISTS event_runs (
  event_log_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_master_id INTEGER NOT NULL,
  event_id INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  finished INTEGER NOT NULL DEFAULT 0,
  rewarded_coins INTEGER,
  UNIQUE (user_master_id, event_id)
);
CREATE TABLE IF NOT EXISTS event_finds (
  event_log_id INTEGER NOT NULL REFERENCES event_runs (event_log_id),
  kind TEXT NOT NULL,
  ref TEXT NOT NULL,
  PRIMARY KEY (event_log_id, kind, ref)
);`;

function loadEvents(seed) {
  if (!seed || !Array.isArray(seed.events)) throw new Error('events.json: expected {"events": [...]}');
  const ids = new Set();
  return seed.events.map((e, i) => {
    const where = `events.json entry ${i}`;
    if (!Number.isSafeInteger(e.event_id) || e.event_id < 1 || ids.has(e.event_id)) throw new Error(`${where}: event_id must be a new number of 1 or more`);
    ids.add(e.event_id);
    if (!KINDS.includes(e.event_type)) throw new Error(`${where}: event_type must be one of ${KINDS.join(', ')}`);
    if (!Array.isArray(e.towns) || !e.towns.every(Number.isSafeInteger)) throw new Error(`${where}: towns must be a list of town ids`);
    const reward = e.reward ?? {};
    if (!Number.isSafeInteger(reward.coins) || reward.coins < 0) throw new Error(`${where}: reward.coins must be a whole number of 0 or more`);
    const points = (e.target_point ?? []).map((p) => ({ town_id: p.town_id, no: p.no, people_count: p.people_count ?? 0, scale: p.scale ?? 1 }));
    for (const p of points) if (!Number.isSafeInteger(p.town_id) || !Number.isSafeInteger(p.no)) throw new Error(`${where}: a target point needs town_id and no`);
    const npcs = e.target_npc ?? [];
    if (!npcs.every(Number.isSafeInteger)) throw new Error(`${where}: target_npc must be a list of npc_chara_id numbers`);
    const treasures = e.event_type === 'treasure';
    return {
      ...e,
      target_point: points,
      target_npc: npcs,
      // A treasure run cannot need more finds than it has points.
      target_count: treasures ? Math.min(e.target_count ?? points.length, points.length) : e.target_count ?? 0,
      get_rate: e.get_rate ?? 0,
      reward: { name: String(reward.name ?? ''), coins: reward.coins, image_path: String(reward.image_path ?? '') },
    };
  });
}

// The runs of events.json's "played" list: [user id, event id] pairs of seeded players and
// listed events.
function loadPlayed(seed, events, users) {
  const played = seed.played ?? [];
  if (!Array.isArray(played)) throw new Error('events.json: played must be a list');
  const ids = new Set(events.map((e) => e.event_id));
  return played.flatMap((p, i) => {
    const where = `events.json played entry ${i}`;
    if (!p || !Number.isSafeInteger(p.user_master_id) || !users.get(p.user_master_id)) throw new Error(`${where}: user_master_id must be a seeded player`);
    if (!Array.isArray(p.event_ids) || !p.event_ids.every((id) => ids.has(id))) throw new Error(`${where}: event_ids must list events of events.json`);
    return p.event_ids.map((id) => [p.user_master_id, id]);
  });
}

function eventTables(app) {
  const { store, users } = app.state;
  const seed = readOptionalJson(app.state.dataDir, 'events.json', { events: [] });
  const events = loadEvents(seed);
  const played = loadPlayed(seed, events, users);
  const db = store.family('event', {
    schema: SCHEMA,
    seed(d) {
      const add = d.prepare('INSERT OR IGNORE INTO event_runs (user_master_id, event_id, started_at, finished, rewarded_coins) VALUES (?, ?, ?, 1, 0)');
      const now = Math.floor(Date.now() / 1000);
      for (const [userId, eventId] of played) add.run(userId, eventId, now);
    },
  });
  const q = {
    run: db.prepare('SELECT * FROM event_runs WHERE event_log_id = ?'),
    runOf: db.prepare('SELECT * FROM event_runs WHERE user_master_id = ? AND event_id = ?'),
    start: db.prepare('INSERT INTO event_runs (user_master_id, event_id, started_at) VALUES (?, ?, ?)'),
    finish: db.prepare('UPDATE event_runs SET finished = 1, rewarded_coins = ? WHERE event_log_id = ? AND finished = 0'),
    finds: db.prepare('SELECT ref FROM event_finds WHERE event_log_id = ? AND kind = ?'),
    find: db.prepare('INSERT OR IGNORE INTO event_finds (event_log_id, kind, ref) VALUES (?, ?, ?)'),
  };
  const byId = new Map(events.map((e) => [e.event_id, e]));
  return {
    events,
    // The running event of a town for a player, or undefined.
    running(userId, townId) {
      return events.find((e) => e.towns.includes(townId) && !q.runOf.get(userId, e.event_id)?.finished);
    },
    // The player's run of an event, made on the first asking.
    runFor(userId, event) {
      return store.transaction(() => {
        const run = q.runOf.get(userId, event.event_id);
        if (run) return run;
        q.start.run(userId, event.event_id, Math.floor(Date.now() / 1000));
        return q.runOf.get(userId, event.event_id);
      });
    },
    // The player's own unfinished run named by the text, with its event, or null.
    openRun(userId, idText) {
      if (!DECIMAL.test(idText ?? '')) return null;
      const run = q.run.get(Number(idText));
      if (!run || run.user_master_id !== userId || run.finished) return null;
      return { run, event: byId.get(run.event_id) };
    },
    // The player's run named by the text, finished or not, with its event, or null.
    ownRun(userId, idText) {
      if (!DECIMAL.test(idText ?? '')) return null;
      const run = q.run.get(Number(idText));
      return run && run.user_master_id === userId ? { run, event: byId.get(run.event_id) } : null;
    },
    finds: (run, kind) => new Set(q.finds.all(run.event_log_id, kind).map((r) => r.ref)),
    // True when the find is new.
    addFind: (run, kind, ref) => q.find.run(run.event_log_id, kind, ref).changes === 1,
    // Finishes the run and grants its coins, once: true when this call granted them.
    finish(run, event) {
      return store.transaction(() => {
        if (q.finish.run(event.reward.coins, run.event_log_id).changes !== 1) return false;
        const user = users.get(run.user_master_id);
        if (user) users.update(user.user_master_id, { coins: user.coins + event.reward.coins });
        return true;
      });
    },
  };
}

const treasureRef = (townId, no) => `${townId}:${no}`;

// Entry "0" of "event_data": the event as the town layer reads it, with the run's progress.
function eventEntry(tables, event, run) {
  const entry = {
    event_log_id: String(run.event_log_id),
    event_type: event.event_type,
    event_message: event.event_message ?? '',
    event_message_time: event.event_message_time ?? '',
  };
  if (event.event_type === 'collection') Object.assign(entry, { target_count: event.target_count, get_rate: event.get_rate });
  if (event.event_type === 'treasure') {
    const found = tables.finds(run, 'treasure');
    entry.target_count = event.target_count;
    entry.now_get_count = found.size;
    entry.target_point = numbered(event.target_point.map((p) => ({
      town_id: String(p.town_id), no: String(p.no), get_flg: found.has(treasureRef(p.town_id, p.no)) ? '1' : '0',
    })));
  }
  if (event.event_type === 'meeting' || event.event_type === 'meeting_friend') {
    entry.target_point = numbered(event.target_point.map((p) => ({
      town_id: String(p.town_id), no: String(p.no), people_count: String(p.people_count), scale: String(p.scale),
    })));
  }
  if (event.event_type === 'hunting') {
    const caught = tables.finds(run, 'npc');
    entry.target_npc = numbered(event.target_npc.map((id) => ({ npc_chara_id: String(id), get_flg: caught.has(String(id)) ? '1' : '0' })));
  }
  return entry;
}

const over = { event_flg: false };

// True when a treasure or hunting run has every find it needs.
function complete(tables, event, run) {
  if (event.event_type === 'treasure') return tables.finds(run, 'treasure').size >= event.target_count;
  if (event.event_type === 'hunting') return event.target_npc.every((id) => tables.finds(run, 'npc').has(String(id)));
  return true;
}

// A meeting is finished only where the relay saw enough players together: in the player's
// channel of the town, at least the point's people count (the player included) at some time
// since the run began.
function met(app, event, run, townText) {
  if (event.event_type !== 'meeting' && event.event_type !== 'meeting_friend') return true;
  const townId = DECIMAL.test(townText ?? '') ? Number(townText) : null;
  const point = event.target_point.find((p) => p.town_id === townId);
  if (!point) return false;
  const seen = app.townRelay?.peakSince(townId, run.user_master_id, run.started_at * 1000) ?? 0;
  if (seen >= point.people_count) return true;
  app.log.warn(`event ${event.event_id} (${event.event_type}): finish of user ${run.user_master_id} refused: ${seen} of ${point.people_count} players met in town ${townId}`);
  return false;
}

module.exports = {
  init(app) {
    app.state.events = eventTables(app);
  },
  routes: [
    {
      path: 'event/get_event_data.php',
      refusal: 'event',
      handler({ app, params, user }) {
        const tables = app.state.events;
        const townText = params.town_id ?? '';
        if (!DECIMAL.test(townText)) return over;
        const event = tables.running(user.user_master_id, Number(townText));
        if (!event) return over;
        const run = tables.runFor(user.user_master_id, event);
        return { event_flg: true, event_data: { 0: eventEntry(tables, event, run) } };
      },
    },
    {
      path: 'event/treasure_event_get_treasure.php',
      refusal: 'event',
      handler({ app, params, user }) {
        const tables = app.state.events;
        const open = tables.openRun(user.user_master_id, params.event_log_id);
        if (!open || open.event.event_type !== 'treasure') return over;
        const { run, event } = open;
        const townText = params.town_id ?? '';
        const noText = params.no ?? '';
        const point = DECIMAL.test(townText) && DECIMAL.test(noText)
          ? event.target_point.find((p) => p.town_id === Number(townText) && p.no === Number(noText))
          : undefined;
        const getFlg = point ? tables.addFind(run, 'treasure', treasureRef(point.town_id, point.no)) : false;
        return { event_flg: true, get_flg: getFlg, finish_flg: complete(tables, event, run), get_no: noText };
      },
    },
    {
      path: 'event/hunting_event_get_npc.php',
      refusal: 'event',
      handler({ app, params, user }) {
        const tables = app.state.events;
        const open = tables.openRun(user.user_master_id, params.event_log_id);
        if (!open || open.event.event_type !== 'hunting') return over;
        const { run, event } = open;
        const idText = params.npc_chara_id ?? '';
        const hunted = DECIMAL.test(idText) && event.target_npc.includes(Number(idText));
        const getFlg = hunted ? tables.addFind(run, 'npc', idText) : false;
        return { event_flg: true, event_data: { 0: eventEntry(tables, event, run) }, get_flg: getFlg, finish_flg: complete(tables, event, run) };
      },
    },
    {
      path: 'event/finish_event.php',
      refusal: 'event',
      handler({ app, params, user }) {
        const tables = app.state.events;
        const own = tables.ownRun(user.user_master_id, params.event_log_id);
        if (!own) return over;
        const { run, event } = own;
        const reward = { event_flg: true, reward_flg: true, reward_image_path: event.reward.image_path, reward_name: event.reward.name };
        // A resent finish (its first reply was lost) hears the same reward; nothing is granted twice.
        if (run.finished) return reward;
        if (!complete(tables, event, run) || !met(app, event, run, params.town_id)) {
          return { event_flg: true, reward_flg: false, reward_image_path: '', reward_name: '' };
        }
        tables.finish(run, event);
        app.log.info(`event ${event.event_id} (${event.event_type}) finished by user ${user.user_master_id}: ${event.reward.coins} coins`);
        return reward;
      },
    },
  ],
};
