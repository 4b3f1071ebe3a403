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

module.exports = {
  init(app) {
    // flows: flow id → {flowId, userId, nodes: [{node, at}], stopped}
    app.state.sankey = { ...loadSeed(app.state.dataDir), flows: new Map(), nextFlowId: 1 };
  },
  routes: [
    {
      // Body "user_master_id=<id>". A new flow for each run of the client; the user's oldest
      // flows go once there are too many.
      path: 'sankey_diagram/post_init.php',
      handler(ctx) {
        const sankey = ctx.app.state.sankey;
        const userId = ctx.user.user_master_id;
        const flow = { flowId: sankey.nextFlowId++, userId, nodes: [], stopped: sankey.stoppedUsers.has(userId) };
        sankey.flows.set(flow.flowId, flow);
        const own = [...sankey.flows.values()].filter((f) => f.userId === userId);
        for (const old of own.slice(0, Math.max(0, own.length - sankey.maxFlowsPerUser))) sankey.flows.delete(old.flowId);
        return { error_message: '', sankey_diagram_user_flow_id: String(flow.flowId), post_stop_flg: flow.stopped };
      },
    },
    {
      // Body "user_master_id=<id>&sankey_diagram_user_flow_id=<flow>&sankey_diagram_node_id=<n>".
      path: 'sankey_diagram/post_data.php',
      handler(ctx) {
        const sankey = ctx.app.state.sankey;
        const flowText = ctx.params.sankey_diagram_user_flow_id ?? '';
        const nodeText = ctx.params.sankey_diagram_node_id ?? '';
        const flow = /^[1-9][0-9]{0,14}$/.test(flowText) ? sankey.flows.get(Number(flowText)) : undefined;
        if (!flow || flow.userId !== ctx.user.user_master_id) return { error_message: TEXT.noFlow, post_stop_flg: true };
        const node = /^[1-9][0-9]?$/.test(nodeText) ? Number(nodeText) : 0;
        if (node < NODE_MIN || node > NODE_MAX) return { error_message: TEXT.badNode, post_stop_flg: true };
        if (!flow.stopped) {
          flow.nodes.push({ node, at: Date.now() });
          if (flow.nodes.length >= sankey.maxNodes) flow.stopped = true;
        }
        return { error_message: '', post_stop_flg: flow.stopped };
      },
    },
  ],
};
