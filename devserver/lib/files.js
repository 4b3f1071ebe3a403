'use strict';
// The resource files: GET <base>files/<folder><filename> answers the file under the data
// folder's files/ with exactly its bytes. Nothing outside that folder is reachable: no "..",
// no absolute or empty segments, no symlinks out of it. A file that is not on disk may come
// from `made(rel)`, the files the server makes itself (placeholder pictures, archives).

const fs = require('fs');
const path = require('path');
const reply = require('./reply');

const TYPES = {
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.zip': 'application/zip',
  '.mp4': 'video/mp4',
  '.mp3': 'audio/mpeg',
};

// The file's path under `root` for the URL part `rel`, or null when it is not a plain path.
function resolveUnder(root, rel) {
  let decoded;
  try {
    decoded = decodeURIComponent(rel);
  } catch {
    return null;
  }
  const segments = decoded.split('/');
  if (segments.some((s) => s === '' || s === '.' || s === '..' || s.includes('\\') || s.includes('\0'))) return null;
  return path.join(root, ...segments);
}

function typeOf(name) {
  return TYPES[path.extname(name).toLowerCase()] || 'application/octet-stream';
}

function servedBytes(data, name, method) {
  const r = reply.bytes(method === 'HEAD' ? Buffer.alloc(0) : data, typeOf(name));
  if (method === 'HEAD') r.headers['Content-Length'] = data.length;
  return r;
}

async function serveFile(root, rel, method, made = null) {
  if (method !== 'GET' && method !== 'HEAD') return reply.status(405, 'method not allowed');
  const file = resolveUnder(root, rel);
  if (!file) return reply.status(404, 'not found');
  if (made) {
    const exists = await fs.promises.lstat(file).then(() => true, () => false);
    if (!exists) {
      const data = made(path.relative(root, file).split(path.sep).join('/'));
      return data ? servedBytes(data, file, method) : reply.status(404, 'not found');
    }
  }
  try {
    const [realRoot, realFile] = await Promise.all([fs.promises.realpath(root), fs.promises.realpath(file)]);
    if (!realFile.startsWith(realRoot + path.sep)) return reply.status(404, 'not found');
    const stat = await fs.promises.stat(realFile);
    if (!stat.isFile()) return reply.status(404, 'not found');
    const data = method === 'HEAD' ? Buffer.alloc(0) : await fs.promises.readFile(realFile);
    const r = reply.bytes(data, typeOf(realFile));
    if (method === 'HEAD') r.headers['Content-Length'] = stat.size;
    return r;
  } catch {
    return reply.status(404, 'not found');
  }
}

module.exports = { serveFile, resolveUnder };
