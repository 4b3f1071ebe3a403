'use strict';
// The generated art set (--art) in the served tree: laid over the made pictures and under
// the data folder's files, listed with real sizes, served byte for byte and packed into the
// first-run archives. The last suite runs over the build's own set when QM_ARTSET_DIR names it.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer, request, SUF } = require('./support/harness');
const { readZip } = require('./support/zip-reader');
const { ARCHIVES, archiveOf } = require('../lib/resources');

async function list(srv, zipMode) {
  const res = await request(`${srv.base}download/dl_list.php?zip_mode=${zipMode}${SUF}`, { method: 'GET' });
  assert.equal(res.status, 200);
  const [table] = res.text.split('@@');
  const [, ...rows] = table.split('@');
  return new Map(
    rows.map((r) => {
      const [filename, folder, size] = r.split(',');
      return [folder + filename, Number(size)];
    }),
  );
}

async function fetchRaw(srv, rel) {
  const res = await request(`${srv.base}files/${rel}`, { method: 'GET' });
  return res.status === 200 ? res.raw : null;
}

function writeTree(root, files) {
  for (const [rel, content] of Object.entries(files)) {
    const file = path.join(root, rel);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, content);
  }
}

function treeFiles(root, prefix = '') {
  const out = [];
  for (const d of fs.readdirSync(path.join(root, prefix), { withFileTypes: true })) {
    const rel = prefix + d.name;
    if (d.name.startsWith('.')) continue; // the generator's own marker, never a list cell
    if (d.isDirectory()) out.push(...treeFiles(root, `${rel}/`));
    else if (d.isFile()) out.push(rel);
  }
  return out;
}

describe('art set layering', () => {
  let art;
  let srv;
  const ART = {
    'download/Avatar/forward/body.png': Buffer.from('art body, over the made picture'),
    'Mesh2D/common/forward1.512.model.json': '{"model": "forward1.moc"}',
    'Mesh2D/common/pose.json': 'art pose, under the data folder',
    'download/Town/back/back9_0.png': Buffer.alloc(3000, 7),
    'download/odd name.png': 'not a list cell',
  };
  before(async () => {
    art = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-art-'));
    writeTree(art, ART);
    srv = await startServer({ artDir: art, files: { 'Mesh2D/common/pose.json': 'data pose' } });
  });
  after(async () => {
    await srv.close();
    fs.rmSync(art, { recursive: true, force: true });
  });

  it('lists and serves each file from the highest layer that has it', async () => {
    const rows = await list(srv, 0);
    const cases = [
      // [path, bytes served, why]
      ['download/Avatar/forward/body.png', Buffer.from(ART['download/Avatar/forward/body.png']), 'art over a made picture'],
      ['Mesh2D/common/forward1.512.model.json', Buffer.from(ART['Mesh2D/common/forward1.512.model.json']), 'art only'],
      ['Mesh2D/common/pose.json', Buffer.from('data pose'), 'the data folder over art'],
      ['download/Town/back/back9_0.png', ART['download/Town/back/back9_0.png'], 'art only, in a town archive'],
      ['download/Avatar/back/body.png', null, 'a made picture that art does not replace'],
    ];
    for (const [rel, bytes, why] of cases) {
      const served = await fetchRaw(srv, rel);
      assert.ok(served, `${rel} is served (${why})`);
      assert.equal(rows.get(rel), served.length, `${rel} is listed with the size served (${why})`);
      if (bytes) assert.deepEqual(served, bytes, why);
    }
    assert.ok(![...rows.keys()].some((r) => r.includes(' ')), 'a name that cannot be a list cell is left out');
  });

  it('packs the art files into the archive of their folder, with the bytes served', async () => {
    const seen = new Map();
    for (const a of ARCHIVES) {
      for (const e of readZip(await fetchRaw(srv, a.filename))) seen.set(e.name, { archive: a.filename, data: e.data });
    }
    for (const rel of ['download/Avatar/forward/body.png', 'Mesh2D/common/forward1.512.model.json', 'Mesh2D/common/pose.json', 'download/Town/back/back9_0.png']) {
      assert.ok(seen.has(rel), rel);
      assert.equal(seen.get(rel).archive, archiveOf(rel).filename, rel);
      assert.deepEqual(seen.get(rel).data, await fetchRaw(srv, rel), rel);
    }
    assert.equal(seen.get('download/Town/back/back9_0.png').archive, 'town1.zip');
  });

  it('follows the art folder: a new file is listed and packed, a removed one is gone', async () => {
    writeTree(art, { 'download/stamp/9/1.png': 'new stamp' });
    fs.rmSync(path.join(art, 'download/Town/back/back9_0.png'));
    const rows = await list(srv, 0);
    assert.equal(rows.get('download/stamp/9/1.png'), 'new stamp'.length);
    assert.ok(!rows.has('download/Town/back/back9_0.png'));
    assert.equal(await fetchRaw(srv, 'download/Town/back/back9_0.png'), null);
    const stamps = readZip(await fetchRaw(srv, 'stamp.zip')).map((e) => e.name);
    assert.ok(stamps.includes('download/stamp/9/1.png'), stamps.join());
  });
});

const generated = process.env.QM_ARTSET_DIR;
describe('the generated art set', { skip: !generated || !fs.existsSync(generated) ? 'QM_ARTSET_DIR names no art set' : false }, () => {
  let srv;
  let files;
  before(async () => {
    srv = await startServer({ artDir: generated });
    files = treeFiles(generated);
  });
  after(() => srv?.close());

  it('is listed whole with the real sizes and served byte for byte', async () => {
    const rows = await list(srv, 0);
    assert.ok(files.length > 100, `${files.length} files`);
    for (const rel of files) {
      const bytes = fs.readFileSync(path.join(generated, rel));
      assert.equal(rows.get(rel), bytes.length, rel);
      assert.deepEqual(await fetchRaw(srv, rel), bytes, rel);
    }
  });

  it('comes whole out of the nine first-run archives', async () => {
    const packed = new Map();
    for (const a of ARCHIVES) {
      for (const e of readZip(await fetchRaw(srv, a.filename))) {
        assert.ok(!packed.has(e.name), `${e.name} is packed once`);
        packed.set(e.name, e.data);
      }
    }
    for (const rel of files) assert.deepEqual(packed.get(rel), fs.readFileSync(path.join(generated, rel)), rel);
  });
});
