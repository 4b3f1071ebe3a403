'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { request, basic, seedUsers, serverForTheSuite } = require('./support/harness');

const users = seedUsers();
const [sakura, takeru] = users;
const stoppedUser = users.find((u) => u.user_master_id === 4);
const auth = (u) => basic(u.user_master_id, u.password);

describe('screen-flow analytics', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  // The poster sends no version suffix.
  const init = (u, body = `user_master_id=${u.user_master_id}`, authorization = auth(u)) =>
    request(`${srv.base}sankey_diagram/post_init.php`, { body, authorization });
  const post = (u, flow, node, authorization = auth(u)) =>
    request(`${srv.base}sankey_diagram/post_data.php`, {
      body: `user_master_id=${u.user_master_id}&sankey_diagram_user_flow_id=${flow}&sankey_diagram_node_id=${node}`,
      authorization,
    });
  const nodesOf = (id) => srv.app.state.sankey.nodes(Number(id));

  it('gives each run a new flow id (text, never "0") and stores its nodes in the order posted', async () => {
    const a = await init(sakura);
    const b = await init(sakura);
    for (const r of [a, b]) {
      assert.equal(r.status, 200);
      assert.deepEqual(Object.keys(r.json).sort(), ['error_message', 'post_stop_flg', 'sankey_diagram_user_flow_id']);
      assert.equal(r.json.error_message, '');
      assert.equal(r.json.post_stop_flg, false);
      assert.match(r.json.sankey_diagram_user_flow_id, /^[1-9][0-9]*$/);
    }
    assert.notEqual(a.json.sankey_diagram_user_flow_id, b.json.sankey_diagram_user_flow_id);
    const flow = a.json.sankey_diagram_user_flow_id;
    const nodes = [12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11];
    for (const n of nodes) {
      const r = await post(sakura, flow, n);
      assert.deepEqual(r.json, { error_message: '', post_stop_flg: false });
    }
    assert.deepEqual(nodesOf(flow), nodes);
    assert.deepEqual(nodesOf(b.json.sankey_diagram_user_flow_id), []);
  });

  it('tells a user whose analytics are off to stop, at init and at every post, and keeps nothing', async () => {
    const r = await init(stoppedUser);
    assert.equal(r.json.error_message, '');
    assert.equal(r.json.post_stop_flg, true);
    const flow = r.json.sankey_diagram_user_flow_id;
    assert.match(flow, /^[1-9][0-9]*$/);
    assert.deepEqual((await post(stoppedUser, flow, 14)).json, { error_message: '', post_stop_flg: true });
    assert.deepEqual(nodesOf(flow), []);
  });

  it('tells the client to stop once a flow is full, and keeps no node beyond it', async () => {
    const { sankey } = srv.app.state;
    const saved = sankey.maxNodes;
    sankey.maxNodes = 3;
    try {
      const flow = (await init(takeru)).json.sankey_diagram_user_flow_id;
      assert.equal((await post(takeru, flow, 1)).json.post_stop_flg, false);
      assert.equal((await post(takeru, flow, 2)).json.post_stop_flg, false);
      assert.deepEqual((await post(takeru, flow, 3)).json, { error_message: '', post_stop_flg: true });
      assert.deepEqual((await post(takeru, flow, 4)).json, { error_message: '', post_stop_flg: true });
      assert.deepEqual(nodesOf(flow), [1, 2, 3]);
    } finally {
      sankey.maxNodes = saved;
    }
  });

  it("keeps a user's newest flows only, so repeated runs cannot grow the memory without end", async () => {
    const { sankey } = srv.app.state;
    const saved = sankey.maxFlowsPerUser;
    sankey.maxFlowsPerUser = 2;
    try {
      const ids = [];
      for (let i = 0; i < 3; i++) ids.push((await init(takeru)).json.sankey_diagram_user_flow_id);
      assert.ok((await post(takeru, ids[0], 1)).json.error_message !== '');
      for (const id of ids.slice(1)) assert.deepEqual((await post(takeru, id, 1)).json, { error_message: '', post_stop_flg: false });
    } finally {
      sankey.maxFlowsPerUser = saved;
    }
  });

  const badNodes = ['0', '16', '99', '-1', '01', '1.5', 'abc', '', '1%20'];
  for (const node of badNodes) {
    it(`refuses the node id ${JSON.stringify(node)} and keeps nothing`, async () => {
      const flow = (await init(sakura)).json.sankey_diagram_user_flow_id;
      const r = await post(sakura, flow, node);
      assert.equal(r.status, 200);
      assert.equal(typeof r.json.error_message, 'string');
      assert.notEqual(r.json.error_message, '');
      assert.equal(r.json.post_stop_flg, true);
      assert.deepEqual(nodesOf(flow), []);
    });
  }

  it("refuses a flow that does not exist or is another user's", async () => {
    const takerus = (await init(takeru)).json.sankey_diagram_user_flow_id;
    for (const flow of [takerus, '0', '999999', 'x', '']) {
      const r = await post(sakura, flow, 1);
      assert.notEqual(r.json.error_message, '', flow);
      assert.equal(r.json.post_stop_flg, true);
    }
    assert.deepEqual(nodesOf(takerus), []);
  });

  const refusals = [
    ['no credential', null],
    ['a wrong password', basic(1, 'wrongpassword1')],
    ["another user's credential", auth(takeru)],
    ['a malformed header', 'Basic %%%'],
  ];
  for (const [name, authorization] of refusals) {
    it(`refuses ${name} on both endpoints`, async () => {
      const before = srv.app.state.sankey.count();
      const i = await init(sakura, `user_master_id=${sakura.user_master_id}`, authorization);
      assert.equal(i.status, 200);
      assert.notEqual(i.json.error_message, '');
      assert.equal(i.json.sankey_diagram_user_flow_id, undefined);
      assert.equal(srv.app.state.sankey.count(), before);
      const flow = (await init(sakura)).json.sankey_diagram_user_flow_id;
      const p = await post(sakura, flow, 1, authorization);
      assert.notEqual(p.json.error_message, '');
      assert.deepEqual(nodesOf(flow), []);
    });
  }

  const malformed = [
    ['a bad escape', 'user_master_id=1&sankey_diagram_node_id=%zz'],
    ['bytes that are not UTF-8', 'user_master_id=1&x=%FF%FE'],
    ['an empty key', '=1&user_master_id=1'],
    ['binary garbage', Buffer.from([0, 1, 2, 0xff, 0x25, 0x26, 0x3d])],
    ['an oversized body', `user_master_id=1&x=${'a'.repeat(300 * 1024)}`],
  ];
  for (const [name, body] of malformed) {
    it(`answers ${name} with an error_message and keeps serving`, async () => {
      for (const path of ['sankey_diagram/post_init.php', 'sankey_diagram/post_data.php']) {
        const r = await request(srv.base + path, { body, authorization: auth(sakura) });
        assert.equal(r.status, 200);
        assert.notEqual(r.json.error_message, '');
      }
      assert.equal((await init(sakura)).json.error_message, '');
    });
  }
});
