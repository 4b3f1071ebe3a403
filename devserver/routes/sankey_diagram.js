'use strict';
// "sankey_diagram/": the screen-flow analytics. The client asks once per run for a flow id
// and then posts the numbered screen nodes of that flow, one per second. A reply with
// "post_stop_flg" true (or a non-empty "error_message") stops its posting for the run: the
// server sends it for users whose analytics are switched off and once a flow is full.
// Seed: data/sankey_diagram.json {"stopped_user_master_ids": [id, …], "max_nodes_per_flow": n,
// "max_flows_per_user": n} (all optional).

const { readOptionalJson } = require('../lib/state');

const NODE_MIN = 1;
const NODE_MAX = 15;

const TEXT = {
  noFlow: '送信先のデータが見つかりません。',
  badNode: '送信データが正しくありません。',
};

function positiveInt(value, where) {
  if (!Number.isSafeInteger(value) || value < 1) throw new Error(`sankey_diagram.json: ${where} must be a positive integer`);
  return value;
}

function loadSeed(dataDir) {
  const seed = readOptionalJson(dataDir, 'sankey_diagram.json', {});
  const stopped = seed.stopped_user_master_ids ?? [];
  if (!Array.isArray(stopped)) throw new Error('sankey_diagram.json: stopped_user_master_ids must be a list');
  return {
    stoppedUsers: new Set(stopped.map((id) => positiveInt(id, 'stopped_user_master_ids entries'))),
    maxNodes: positiveInt(seed.max_nodes_per_flow ?? 1000, 'max_nodes_per_flow'),
    maxFlowsPerUser: positiveInt(seed.max_flows_per_user ?? 20, 'max_flows_per_user'),
  };
}

const SCHEMA = `
CREATE TABLE IF NOT EXISTS sankey_flows (
  flow_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_master_id INTEGER NOT NULL,
  node_count INTEGER NOT NULL DEFAULT 0,
  stopped INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sankey_nodes (
  flow_id INTEGER NOT NULL REFERENCES sankey_flows (flow_id) ON DELETE CASCADE,
  node INTEGER NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sankey_flows_by_user ON sankey_flows (user_master_id, flow_id);
CREATE INDEX IF NOT EXISTS sankey_nodes_by_flow ON sankey_nodes (flow_id);`;

// The flows live in the store; the limits come from the seed file on every start.
function flowTables(store, limits) {
  const db = store.family('sankey', { schema: SCHEMA });
  const q = {
    insert: db.prepare('INSERT INTO sankey_flows (user_master_id, stopped) VALUES (?, ?)'),
    get: db.prepare('SELECT * FROM sankey_flows WHERE flow_id = ?'),
    trim: db.prepare(
      'DELETE FROM sankey_flows WHERE user_master_id = ? AND flow_id NOT IN (SELECT flow_id FROM sankey_flows WHERE user_master_id = ? ORDER BY flow_id DESC LIMIT ?)',
    ),
    addNode: db.prepare('INSERT INTO sankey_nodes (flow_id, node, at) VALUES (?, ?, ?)'),
    bump: db.prepare('UPDATE sankey_flows SET node_count = node_count + 1, stopped = (node_count + 1 >= ?) WHERE flow_id = ?'),
    nodes: db.prepare('SELECT node FROM sankey_nodes WHERE flow_id = ? ORDER BY rowid'),
    count: db.prepare('SELECT COUNT(*) AS n FROM sankey_flows'),
  };
  const sankey = {
    ...limits,
    // A new flow for the user; the user's oldest flows go once there are too many.
    start(userId) {
      return store.transaction(() => {
        const { lastInsertRowid } = q.insert.run(userId, sankey.stoppedUsers.has(userId) ? 1 : 0);
        q.trim.run(userId, userId, sankey.maxFlowsPerUser);
        return q.get.get(Number(lastInsertRowid));
      });
    },
    flow: (flowId) => q.get.get(flowId),
    // Stores a node of a flow that still takes them; gives the flow as it is afterwards.
    add(flowId, node) {
      return store.transaction(() => {
        const flow = q.get.get(flowId);
        if (flow && !flow.stopped) {
          q.addNode.run(flowId, node, Date.now());
          q.bump.run(sankey.maxNodes, flowId);
        }
        return q.get.get(flowId);
      });
    },
    nodes: (flowId) => q.nodes.all(flowId).map((r) => r.node),
    count: () => q.count.get().n,
  };
  return sankey;
}

module.exports = {
  init(app) {
    app.state.sankey = flowTables(app.state.store, loadSeed(app.state.dataDir));
  },
  routes: [
    {
      // Body "user_master_id=<id>". A new flow for each run of the client.
      path: 'sankey_diagram/post_init.php',
      handler(ctx) {
        const flow = ctx.app.state.sankey.start(ctx.user.user_master_id);
        return { error_message: '', sankey_diagram_user_flow_id: String(flow.flow_id), post_stop_flg: flow.stopped === 1 };
      },
    },
    {
      // Body "user_master_id=<id>&sankey_diagram_user_flow_id=<flow>&sankey_diagram_node_id=<n>".
      path: 'sankey_diagram/post_data.php',
      handler(ctx) {
        const sankey = ctx.app.state.sankey;
        const flowText = ctx.params.sankey_diagram_user_flow_id ?? '';
        const nodeText = ctx.params.sankey_diagram_node_id ?? '';
        const flow = /^[1-9][0-9]{0,14}$/.test(flowText) ? sankey.flow(Number(flowText)) : undefined;
        if (!flow || flow.user_master_id !== ctx.user.user_master_id) return { error_message: TEXT.noFlow, post_stop_flg: true };
        const node = /^[1-9][0-9]?$/.test(nodeText) ? Number(nodeText) : 0;
        if (node < NODE_MIN || node > NODE_MAX) return { error_message: TEXT.badNode, post_stop_flg: true };
        return { error_message: '', post_stop_flg: sankey.add(flow.flow_id, node).stopped === 1 };
      },
    },
  ],
};
