'use strict';
// The downloadable resources: the files the client keeps in its save folder, the resource
// list that names them, and the nine first-run archives.
//
// The served tree is, from the bottom up: the pictures that data/resources.json describes
// (made at start, kept in memory), the generated art set (the build's artset/tree, given
// with --art), and the files under <data>/files/ (a file on disk there wins). The nine
// archives are made from that tree, each holding the files under its folder, and are rebuilt
// whenever the files on disk change; an archive file on disk at the top replaces the made one.

const fs = require('fs');
const path = require('path');
const { crc32 } = require('./crc32');
const { makeZip } = require('./zip');
const { placeholderPng } = require('./png');

// The first-run archives in the order the client unpacks them, each with the folder it
// holds; other.zip takes every file that no other archive holds.
const ARCHIVES = [
  { filename: 'other.zip', folder: null },
  { filename: 'avatar_forward_clothes.zip', folder: 'download/Avatar/forward/clothes/' },
  { filename: 'avatar_forward_other.zip', folder: 'download/Avatar/forward/' },
  { filename: 'avatar_back_clothes.zip', folder: 'download/Avatar/back/clothes/' },
  { filename: 'avatar_back_other.zip', folder: 'download/Avatar/back/' },
  { filename: 'avatar_thumbnail.zip', folder: 'download/Avatar/thumbnail/' },
  { filename: 'stamp.zip', folder: 'download/stamp/' },
  { filename: 'town1.zip', folder: 'download/Town/back/' },
  { filename: 'town2.zip', folder: 'download/Town/' },
];
const ARCHIVE_NAMES = new Set(ARCHIVES.map((a) => a.filename));
// The client's own copy of the list lives in the save folder under this name.
const RESERVED = new Set([...ARCHIVE_NAMES, 'image_list.txt']);

// A list cell may hold no ",", "@", whitespace or anything a URL would need escaped.
const SEGMENT = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;
function listable(rel) {
  return rel.split('/').every((s) => SEGMENT.test(s) && s !== '..');
}

// The archive that holds the file `rel`: the one with the longest folder it lies in.
function archiveOf(rel) {
  let best = ARCHIVES[0];
  for (const a of ARCHIVES) {
    if (a.folder && rel.startsWith(a.folder) && (!best.folder || a.folder.length > best.folder.length)) best = a;
  }
  return best;
}

// "a/{b,c}/d{1,2}.png" → the four paths, in order.
function expandBraces(pattern) {
  const m = /\{([^{}]*)\}/.exec(pattern);
  if (!m) return [pattern];
  const head = pattern.slice(0, m.index);
  const tail = pattern.slice(m.index + m[0].length);
  return m[1].split(',').flatMap((alt) => expandBraces(head + alt + tail));
}

function colourOf(rel) {
  // A pale colour of its own for each path: hue from the path, fixed saturation and value.
  const h = (crc32(Buffer.from(rel)) % 360) / 60;
  const s = 0.45;
  const v = 0.92;
  const f = h - Math.floor(h);
  const [p, q, t] = [v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))];
  const rgb = [[v, t, p], [q, v, p], [p, v, t], [p, q, v], [t, p, v], [v, p, q]][Math.floor(h) % 6];
  return [...rgb.map((c) => Math.round(c * 255)), 255];
}

function parseColour(text, where) {
  const m = /^#([0-9a-fA-F]{6})$/.exec(text);
  if (!m) throw new Error(`${where}: color must be "#rrggbb"`);
  const n = parseInt(m[1], 16);
  return [n >> 16, (n >> 8) & 0xff, n & 0xff, 255];
}

// Made pictures by their parameters, so that servers started again in one process (the
// tests) do not make them again.
const pictureCache = new Map();
function picture(params) {
  const key = JSON.stringify(params);
  if (!pictureCache.has(key)) pictureCache.set(key, placeholderPng(params));
  return pictureCache.get(key);
}

// The pictures of resources.json: {"pictures": [{"paths": "<pattern with {a,b}>", "size":
// [w, h], "box"?: [x, y, w, h], "shape"?: "ellipse"|"rect", "color"?: "#rrggbb"}, …]}.
// Gives a Map from relative path to PNG bytes.
function makePictures(manifest, file) {
  const pictures = new Map();
  if (!manifest || !Array.isArray(manifest.pictures)) throw new Error(`${file}: expected {"pictures": [...]}`);
  manifest.pictures.forEach((group, i) => {
    const where = `${file} picture group ${i}`;
    if (!group || typeof group.paths !== 'string') throw new Error(`${where}: paths must be a string`);
    const size = group.size;
    if (!Array.isArray(size) || size.length !== 2 || !size.every((n) => Number.isInteger(n) && n > 0 && n <= 2048)) {
      throw new Error(`${where}: size must be [width, height] of 1 to 2048`);
    }
    const box = group.box ?? [0, 0, size[0], size[1]];
    if (!Array.isArray(box) || box.length !== 4 || !box.every(Number.isInteger)) throw new Error(`${where}: box must be [x, y, w, h]`);
    const shape = group.shape ?? 'rect';
    if (!['rect', 'ellipse'].includes(shape)) throw new Error(`${where}: shape must be "rect" or "ellipse"`);
    for (const rel of expandBraces(group.paths)) {
      if (!listable(rel) || !rel.endsWith('.png')) throw new Error(`${where}: ${rel} is not a plain relative .png path`);
      if (RESERVED.has(rel)) throw new Error(`${where}: ${rel} is a reserved name`);
      if (pictures.has(rel)) throw new Error(`${where}: ${rel} is listed twice`);
      const rgba = group.color ? parseColour(group.color, where) : colourOf(rel);
      pictures.set(rel, picture({ width: size[0], height: size[1], box, shape, rgba }));
    }
  });
  return pictures;
}

// Every regular file under `root` (symbolic links are not followed), as {rel, file, size, mtimeMs}.
function scanFiles(root) {
  const out = [];
  const walk = (dir, prefix) => {
    let names;
    try {
      names = fs.readdirSync(dir, { withFileTypes: true });
    } catch {
      return;
    }
    for (const d of names) {
      const file = path.join(dir, d.name);
      const rel = prefix + d.name;
      if (d.isDirectory()) walk(file, `${rel}/`);
      else if (d.isFile()) {
        try {
          const st = fs.statSync(file);
          out.push({ rel, file, size: st.size, mtimeMs: st.mtimeMs });
        } catch {
          // gone meanwhile
        }
      }
    }
  };
  walk(root, '');
  return out.sort((a, b) => (a.rel < b.rel ? -1 : a.rel > b.rel ? 1 : 0));
}

function splitRel(rel) {
  const cut = rel.lastIndexOf('/') + 1;
  return { folder: rel.slice(0, cut), filename: rel.slice(cut) };
}

// createResources({filesDir, artDir?, manifestFile, log}) → {current(), read(rel), listText(zipMode, base)}
function createResources({ filesDir, artDir = null, manifestFile, log }) {
  let pictures = new Map();
  if (manifestFile && fs.existsSync(manifestFile)) {
    let manifest;
    try {
      manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
    } catch (e) {
      throw new Error(`cannot read ${manifestFile}: ${e.message}`);
    }
    pictures = makePictures(manifest, path.basename(manifestFile));
  }

  let snapshot = null;
  let signature = null;

  function build(disk, art) {
    const onDisk = new Map(disk.map((f) => [f.rel, f]));
    const loose = new Map(); // rel → {size, read()}
    for (const [rel, data] of pictures) loose.set(rel, { size: data.length, read: () => data });
    const fromArt = new Map(); // rel → file of the art set that serves it
    for (const f of art) {
      if (RESERVED.has(f.rel) || !listable(f.rel) || onDisk.has(f.rel)) continue;
      loose.set(f.rel, { size: f.size, read: () => fs.readFileSync(f.file) });
      fromArt.set(f.rel, f.file);
    }
    for (const f of disk) {
      if (RESERVED.has(f.rel)) continue;
      if (!listable(f.rel)) {
        log?.warn?.(`resources: ${f.rel} is served but left out of the list (its name cannot be a list cell)`);
        continue;
      }
      loose.set(f.rel, { size: f.size, read: () => fs.readFileSync(f.file) });
    }
    const rels = [...loose.keys()].sort();
    const memory = new Map();
    for (const [rel, data] of pictures) if (!onDisk.has(rel) && !fromArt.has(rel)) memory.set(rel, data);

    const archives = ARCHIVES.map((a) => {
      const entries = rels.filter((rel) => archiveOf(rel) === a);
      const own = onDisk.get(a.filename);
      if (own) return { filename: a.filename, size: own.size, entries };
      const data = makeZip(entries.map((rel) => ({ name: rel, data: loose.get(rel).read() })));
      memory.set(a.filename, data);
      return { filename: a.filename, size: data.length, entries };
    });
    return {
      loose: rels.map((rel) => ({ ...splitRel(rel), size: loose.get(rel).size })),
      archives,
      memory,
      fromArt,
    };
  }

  // The tree as it is now (rebuilt when a file on disk was added, removed or changed).
  function current() {
    const disk = scanFiles(filesDir);
    const art = artDir ? scanFiles(artDir) : [];
    const sig = [...disk, { rel: '\0art' }, ...art].map((f) => `${f.rel}\0${f.size}\0${f.mtimeMs}`).join('\n');
    if (snapshot === null || sig !== signature) {
      snapshot = build(disk, art);
      signature = sig;
    }
    return snapshot;
  }

  // The resource list: with zipMode 1 the nine archives (empty folder), with 0 every file
  // of the tree. "TABLE@@@@@@BASE", rows joined by "@", cells by ",", no whitespace.
  function listText(zipMode, base) {
    const tree = current();
    const rows = zipMode === 1 ? tree.archives.map((a) => ({ filename: a.filename, folder: '', size: a.size })) : tree.loose;
    const table = ['filename,folder,size', ...rows.map((r) => `${r.filename},${r.folder},${r.size}`)].join('@');
    return `${table}@@@@@@${base}`;
  }

  current();
  log?.info?.(`resources: ${snapshot.loose.length} files, archives ${snapshot.archives.map((a) => `${a.filename} ${a.size}`).join(', ')}`);

  return {
    current,
    listText,
    // The bytes of a file that is not under <data>/files/ (a made archive or picture, or a
    // file of the art set) for the files URL part `rel`, or null. Only the archives need the
    // tree rescanned: a download asks for every file once, and rescanning the art set for
    // each would make the whole download quadratic.
    read: (rel) => {
      if (ARCHIVE_NAMES.has(rel)) return current().memory.get(rel) ?? null;
      if (artDir) {
        try {
          const file = path.join(artDir, ...rel.split('/'));
          if (fs.statSync(file).isFile()) return fs.readFileSync(file);
        } catch {
          // not in the art set
        }
      }
      return pictures.get(rel) ?? null;
    },
  };
}

module.exports = { createResources, ARCHIVES, archiveOf, expandBraces, listable, makePictures };
