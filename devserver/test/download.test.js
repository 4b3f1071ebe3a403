'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawnSync } = require('child_process');
const { startServer, request, SUF, STALL_MS, serverForTheSuite } = require('./support/harness');
const { readZip } = require('./support/zip-reader');
const { makeZip, isSafeEntryName } = require('../lib/zip');
const { createResources, expandBraces } = require('../lib/resources');

const ARCHIVES = [
  ['other.zip', null],
  ['avatar_forward_clothes.zip', 'download/Avatar/forward/clothes/'],
  ['avatar_forward_other.zip', 'download/Avatar/forward/'],
  ['avatar_back_clothes.zip', 'download/Avatar/back/clothes/'],
  ['avatar_back_other.zip', 'download/Avatar/back/'],
  ['avatar_thumbnail.zip', 'download/Avatar/thumbnail/'],
  ['stamp.zip', 'download/stamp/'],
  ['town1.zip', 'download/Town/back/'],
  ['town2.zip', 'download/Town/'],
];

// The list as the client reads it: four "@@" parts, the table's rows by "@", cells by ",".
function parseList(text) {
  const parts = text.split('@@');
  const [header, ...lines] = parts[0].split('@');
  const cols = header.split(',');
  const rows = lines.map((line) => Object.fromEntries(line.split(',').map((cell, i) => [cols[i], cell])));
  return { parts, cols, rows, base: parts[3] };
}

async function getList(srv, zipMode) {
  const res = await request(`${srv.base}download/dl_list.php?zip_mode=${zipMode}${SUF}`, { method: 'GET' });
  assert.equal(res.status, 200);
  assert.match(res.headers['content-type'], /^text\/plain/);
  return { text: res.text, ...parseList(res.text) };
}

async function fetchFile(srv, rel) {
  const res = await request(`${srv.base}files/${rel}`, { method: 'GET' });
  assert.equal(res.status, 200, rel);
  return res.raw;
}

function checkListText(text, base) {
  assert.doesNotMatch(text, /\s/, 'no whitespace anywhere');
  const { parts, cols, rows } = parseList(text);
  assert.ok(!parts[0].endsWith('@') && !text.includes('@@@@@@@'), 'no "@" right before "@@"');
  assert.equal(parts.length, 4);
  assert.deepEqual(parts.slice(1, 3), ['', '']);
  assert.equal(parts[3], base);
  assert.deepEqual(cols, ['filename', 'folder', 'size']);
  for (const row of rows) {
    assert.deepEqual(Object.keys(row), cols);
    assert.match(row.size, /^(0|[1-9][0-9]*)$/);
    assert.ok(row.folder === '' || row.folder.endsWith('/'), row.folder);
    assert.ok(!row.folder.startsWith('/') && !row.folder.split('/').includes('..'));
  }
}

const PNG_FILE = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47]), Buffer.alloc(40, 1)]);

describe('resource list', () => {
  let srv;
  before(async () => {
    srv = await startServer({
      files: {
        'download/Town/back/building1.png': PNG_FILE,
        'download/Profile/Banner/gacha_banner.png': Buffer.alloc(77, 3), // replaces the made one
        'Mesh2D/common/pose.json': '{"type":"pose"}',
        'a b.txt': 'spaced',
        'download/x,y.png': 'comma',
        'download/x@y.png': 'at',
        'download/.hidden.png': 'dot',
        'image_list.txt': 'would replace the client copy',
      },
    });
  });
  after(() => srv.close());

  it('with zip_mode 0 lists every file of the served tree with its real size', async () => {
    const list = await getList(srv, 0);
    checkListText(list.text, `${srv.base}files/`);
    const rels = list.rows.map((r) => r.folder + r.filename);
    assert.deepEqual(rels, [...rels].sort(), 'sorted');
    assert.equal(new Set(rels).size, rels.length, 'no file twice');
    for (const rel of [
      'download/Town/back/building1.png',
      'download/Town/back/back1_0.png',
      'download/Profile/Banner/stamp_banner.png',
      'download/Profile/Banner/gacha_banner.png',
      'download/Avatar/forward/body.png',
      'download/Avatar/back/clothes/woman/1/upper_body.png',
      'download/Avatar/thumbnail/clothes/man/1/set_body.png',
      'download/stamp/1/1.png',
      'download/Town/category/subcategory1.png',
      'Mesh2D/common/pose.json',
    ]) {
      assert.ok(rels.includes(rel), `${rel} listed`);
    }
    for (const rel of [...ARCHIVES.map(([a]) => a), 'image_list.txt', 'a b.txt', 'download/x,y.png', 'download/x@y.png', 'download/.hidden.png']) {
      assert.ok(!rels.includes(rel), `${rel} not listed`);
    }
    for (const row of list.rows) {
      const bytes = await fetchFile(srv, row.folder + row.filename);
      assert.equal(bytes.length, Number(row.size), `${row.folder}${row.filename}`);
    }
    const banner = list.rows.find((r) => r.filename === 'gacha_banner.png');
    assert.equal(banner.size, '77', 'a file on disk wins over the made one');
  });

  it('with zip_mode 1 lists exactly the nine archives, in unpack order, with an empty folder and their real sizes', async () => {
    const list = await getList(srv, 1);
    checkListText(list.text, `${srv.base}files/`);
    assert.deepEqual(list.rows.map((r) => [r.filename, r.folder]), ARCHIVES.map(([a]) => [a, '']));
    for (const row of list.rows) assert.equal((await fetchFile(srv, row.filename)).length, Number(row.size), row.filename);
  });

  const badModes = [
    ['no zip_mode', ''],
    ['an empty zip_mode', 'zip_mode='],
    ['zip_mode 2', 'zip_mode=2'],
    ['a word', 'zip_mode=one'],
    ['a padded number', 'zip_mode=01'],
  ];
  for (const [name, query] of badModes) {
    it(`answers ${name} with a failed status, never a list or a control word`, async () => {
      const res = await request(`${srv.base}download/dl_list.php?${query}${SUF}`, { method: 'GET' });
      assert.equal(res.status, 400);
      assert.ok(!res.text.includes('@@') && !['maintenance', 'application_version_NG'].includes(res.text));
    });
  }

  it('answers a malformed query with a failed status and keeps serving', async () => {
    for (const query of ['zip_mode=%zz', 'zip_mode=1&%FF=1', '=1']) {
      const res = await request(`${srv.base}download/dl_list.php?${query}`, { method: 'GET' });
      assert.equal(res.status, 400, query);
    }
    await getList(srv, 1);
  });

  it('needs no credential and ignores the version pair when it is missing', async () => {
    const res = await request(`${srv.base}download/dl_list.php?zip_mode=0`, { method: 'GET' });
    assert.equal(res.status, 200);
    assert.ok(res.text.startsWith('filename,folder,size@'));
  });

  it('follows the files on disk: a new or changed file is listed with its new size, in its archive too', async () => {
    const rel = 'download/Avatar/thumbnail/eye/man/2.png';
    const file = path.join(srv.dataDir, 'files', rel);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.alloc(123, 9));
    let row = (await getList(srv, 0)).rows.find((r) => r.folder + r.filename === rel);
    assert.equal(row.size, '123');
    let archive = readZip(await fetchFile(srv, 'avatar_thumbnail.zip'));
    assert.deepEqual(archive.find((e) => e.name === rel).data, Buffer.alloc(123, 9));

    fs.writeFileSync(file, Buffer.alloc(50, 4));
    row = (await getList(srv, 0)).rows.find((r) => r.folder + r.filename === rel);
    assert.equal(row.size, '50');
    const listed = (await getList(srv, 1)).rows.find((r) => r.filename === 'avatar_thumbnail.zip');
    const bytes = await fetchFile(srv, 'avatar_thumbnail.zip');
    assert.equal(bytes.length, Number(listed.size));
    archive = readZip(bytes);
    assert.deepEqual(archive.find((e) => e.name === rel).data, Buffer.alloc(50, 4));

    fs.rmSync(file);
    assert.ok(!(await getList(srv, 0)).rows.some((r) => r.folder + r.filename === rel));
  });
});

describe('first-run archives', () => {
  let srv;
  let loose;
  const archives = new Map();
  before(async () => {
    srv = await startServer({ files: { 'Mesh2D/common/pose.json': '{}', 'download/Town/animation/fountain/fountain.ssbp': 'anim' } });
    loose = (await getList(srv, 0)).rows.map((r) => r.folder + r.filename);
    for (const [name] of ARCHIVES) archives.set(name, await fetchFile(srv, name));
  });
  after(() => srv.close());

  it('are valid zips whose entries stay inside their folder: no "..", no absolute path, no link, no folder entry', () => {
    for (const [name, folder] of ARCHIVES) {
      const entries = readZip(archives.get(name));
      assert.ok(entries.length >= 1, `${name} has entries`);
      for (const e of entries) {
        assert.ok(!e.name.startsWith('/') && !/^[A-Za-z]:/.test(e.name) && !e.name.includes('\\'), e.name);
        assert.ok(!e.name.split('/').some((s) => s === '..' || s === '.' || s === ''), e.name);
        if (e.unixMode !== null) assert.equal(e.unixMode & 0o170000, 0o100000, `${e.name} is a regular file`);
        if (folder) assert.ok(e.name.startsWith(folder), `${e.name} lies in ${folder}`);
        for (const [other, otherFolder] of ARCHIVES) {
          // A file belongs to the archive of the deepest folder it lies in.
          if (otherFolder && e.name.startsWith(otherFolder) && (!folder || otherFolder.length > folder.length)) {
            assert.fail(`${e.name} of ${name} belongs in ${other}`);
          }
        }
      }
    }
  });

  it('hold together every listed file exactly once, with the bytes the files URL serves', async () => {
    const seen = new Map();
    for (const [name] of ARCHIVES) {
      for (const e of readZip(archives.get(name))) {
        assert.ok(!seen.has(e.name), `${e.name} in ${name} and ${seen.get(e.name)}`);
        seen.set(e.name, name);
        assert.deepEqual(e.data, await fetchFile(srv, e.name), e.name);
      }
    }
    assert.deepEqual([...seen.keys()].sort(), [...loose].sort());
    assert.equal(seen.get('Mesh2D/common/pose.json'), 'other.zip');
    assert.equal(seen.get('download/Town/animation/fountain/fountain.ssbp'), 'town2.zip');
  });

  it('are read the same by an independent unpacker', (t) => {
    if (spawnSync('python3', ['--version']).status !== 0) return t.skip('python3 is not installed');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-zip-'));
    try {
      for (const [name] of ARCHIVES) {
        const file = path.join(dir, name);
        fs.writeFileSync(file, archives.get(name));
        const out = execFileSync('python3', ['-c', 'import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint("\\n".join(z.namelist()))', file], {
          encoding: 'utf8',
          timeout: STALL_MS,
        });
        assert.deepEqual(out.trim().split('\n'), readZip(archives.get(name)).map((e) => e.name), name);
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('are the same bytes from a second server on the same files', async () => {
    const again = await startServer({ files: { 'Mesh2D/common/pose.json': '{}', 'download/Town/animation/fountain/fountain.ssbp': 'anim' } });
    try {
      for (const [name] of ARCHIVES) assert.deepEqual(await fetchFile(again, name), archives.get(name), name);
    } finally {
      await again.close();
    }
  });

  it('an archive file on disk replaces the made one, in the list and on the files URL', async () => {
    const own = await startServer({ files: { 'stamp.zip': makeZip([{ name: 'download/stamp/9/1.png', data: PNG_FILE }]) } });
    try {
      const row = (await getList(own, 1)).rows.find((r) => r.filename === 'stamp.zip');
      const bytes = await fetchFile(own, 'stamp.zip');
      assert.equal(bytes.length, Number(row.size));
      assert.deepEqual(readZip(bytes).map((e) => e.name), ['download/stamp/9/1.png']);
    } finally {
      await own.close();
    }
  });
});

// The chunks of a PNG, each CRC checked; the IDAT data inflated.
function readPng(buf) {
  assert.deepEqual(buf.subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  const chunks = [];
  let at = 8;
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.subarray(at + 4, at + 8).toString('latin1');
    const data = buf.subarray(at + 8, at + 8 + len);
    const crc = buf.readUInt32BE(at + 8 + len);
    assert.equal(crc, zlib.crc32 ? zlib.crc32(buf.subarray(at + 4, at + 8 + len)) >>> 0 : crc, `${type} CRC`);
    chunks.push({ type, data });
    at += 12 + len;
  }
  const ihdr = chunks[0].data;
  return {
    types: chunks.map((c) => c.type),
    width: ihdr.readUInt32BE(0),
    height: ihdr.readUInt32BE(4),
    depth: ihdr[8],
    colour: ihdr[9],
    pixels: zlib.inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data))),
  };
}

describe('placeholder pictures', () => {
  let srv;
  serverForTheSuite((s) => (srv = s));

  const pictures = [
    ['download/Avatar/forward/body.png', 512, 512],
    ['download/Avatar/back/hair/woman/1.png', 512, 512],
    ['download/Avatar/forward/clothes/man/1/lower_body.png', 512, 512],
    ['download/Avatar/thumbnail/mouth/man/1.png', 128, 128],
    ['download/Profile/Banner/stamp_banner.png', 640, 160],
    ['download/Profile/Banner/gacha_banner.png', 640, 160],
    ['download/Town/back/back2_0.png', 720, 1280],
  ];
  for (const [rel, width, height] of pictures) {
    it(`${rel} is a ${width}x${height} RGBA PNG`, async () => {
      const png = readPng(await fetchFile(srv, rel));
      assert.deepEqual(png.types, ['IHDR', 'IDAT', 'IEND']);
      assert.deepEqual([png.width, png.height, png.depth, png.colour], [width, height, 8, 6]);
      assert.equal(png.pixels.length, height * (1 + width * 4));
    });
  }

  it('avatar parts are transparent around their shape, and the shape is opaque', async () => {
    const png = readPng(await fetchFile(srv, 'download/Avatar/forward/body.png'));
    const alpha = (x, y) => png.pixels[y * (1 + png.width * 4) + 1 + x * 4 + 3];
    assert.equal(alpha(0, 0), 0);
    assert.equal(alpha(511, 511), 0);
    assert.equal(alpha(256, 270), 255);
  });
});

describe('resource seed checks', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-resources-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const load = (manifest) => {
    const file = path.join(dir, 'resources.json');
    fs.writeFileSync(file, typeof manifest === 'string' ? manifest : JSON.stringify(manifest));
    return createResources({ filesDir: path.join(dir, 'files'), manifestFile: file });
  };
  const pic = (paths, extra = {}) => ({ pictures: [{ paths, size: [4, 4], ...extra }] });

  const bad = [
    ['not JSON', '{', /cannot read/],
    ['no pictures', {}, /expected/],
    ['a ".." path', pic('download/../x.png'), /not a plain relative/],
    ['an absolute path', pic('/etc/x.png'), /not a plain relative/],
    ['a space in a name', pic('download/a b.png'), /not a plain relative/],
    ['a comma in a name', pic('download/a,b.png'), /not a plain relative/],
    ['not a picture', pic('download/a.txt'), /not a plain relative/],
    ['an archive name', pic('other.zip'), /not a plain relative|reserved/],
    ['the list copy', pic('image_list.txt'), /not a plain relative|reserved/],
    ['a path twice', pic('download/{a,a}.png'), /twice/],
    ['a size of 0', pic('download/a.png', { size: [0, 4] }), /size/],
    ['a huge size', pic('download/a.png', { size: [100000, 4] }), /size/],
    ['a bad colour', pic('download/a.png', { color: 'red' }), /color/],
    ['an unknown shape', pic('download/a.png', { shape: 'star' }), /shape/],
  ];
  for (const [name, manifest, re] of bad) {
    it(`refuses a resources.json with ${name}`, () => assert.throws(() => load(manifest), re));
  }

  it('expands every brace group of a path pattern, in order', () => {
    assert.deepEqual(expandBraces('a/{b,c}/{1,2}.png'), ['a/b/1.png', 'a/b/2.png', 'a/c/1.png', 'a/c/2.png']);
    assert.deepEqual(expandBraces('plain.png'), ['plain.png']);
  });

  const names = [
    ['download/a.png', true],
    ['Mesh2D/common/pose.json', true],
    ['', false],
    ['/abs.png', false],
    ['../up.png', false],
    ['a/../b.png', false],
    ['a/./b.png', false],
    ['a//b.png', false],
    ['folder/', false],
    ['a\\b.png', false],
    ['C:/x.png', false],
    ['a/\u0000.png', false],
  ];
  for (const [name, safe] of names) {
    it(`the archive writer ${safe ? 'takes' : 'refuses'} the entry name ${JSON.stringify(name)}`, () => {
      assert.equal(isSafeEntryName(name), safe);
      if (safe) assert.deepEqual(readZip(makeZip([{ name, data: Buffer.from('x') }])).map((e) => e.name), [name]);
      else assert.throws(() => makeZip([{ name, data: Buffer.from('x') }]), /unsafe/);
    });
  }

  it('the archive writer stores what deflating would not shrink, deflates the rest, and refuses a name twice', () => {
    const random = require('crypto').randomBytes(300);
    const entries = readZip(makeZip([{ name: 'r.bin', data: random }, { name: 'z.bin', data: Buffer.alloc(5000) }, { name: 'e.bin', data: Buffer.alloc(0) }]));
    assert.deepEqual(entries.map((e) => [e.name, e.method, e.data.length]), [['r.bin', 0, 300], ['z.bin', 8, 5000], ['e.bin', 0, 0]]);
    assert.deepEqual(entries[0].data, random);
    assert.throws(() => makeZip([{ name: 'a', data: Buffer.alloc(1) }, { name: 'a', data: Buffer.alloc(1) }]), /twice/);
  });
});
