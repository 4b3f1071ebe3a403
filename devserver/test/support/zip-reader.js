'use strict';
// Reads a zip archive the way an unpacker does (end record → central directory → local
// headers), checking what the client relies on; used to check the server's archives.

const zlib = require('zlib');
const { crc32: ownCrc } = require('../../lib/crc32');

const crc32 = zlib.crc32 ? (b) => zlib.crc32(b) >>> 0 : (b) => ownCrc(b);

// readZip(buffer) → [{name, data, method, unixMode}]. Throws on anything malformed.
function readZip(buf) {
  let end = -1;
  for (let i = buf.length - 22; i >= Math.max(0, buf.length - 22 - 0xffff); i--) {
    if (buf.readUInt32LE(i) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new Error('no end of central directory record');
  const count = buf.readUInt16LE(end + 10);
  if (buf.readUInt16LE(end + 8) !== count) throw new Error('multi-disk archive');
  const dirSize = buf.readUInt32LE(end + 12);
  const dirOffset = buf.readUInt32LE(end + 16);
  if (dirOffset + dirSize !== end) throw new Error('central directory is not right before its end record');
  const entries = [];
  let at = dirOffset;
  for (let n = 0; n < count; n++) {
    if (buf.readUInt32LE(at) !== 0x02014b50) throw new Error(`bad central header ${n}`);
    const madeBy = buf.readUInt16LE(at + 4) >> 8;
    const flags = buf.readUInt16LE(at + 8);
    const method = buf.readUInt16LE(at + 10);
    const crc = buf.readUInt32LE(at + 16);
    const csize = buf.readUInt32LE(at + 20);
    const usize = buf.readUInt32LE(at + 24);
    const nameLen = buf.readUInt16LE(at + 28);
    const extraLen = buf.readUInt16LE(at + 30);
    const commentLen = buf.readUInt16LE(at + 32);
    const external = buf.readUInt32LE(at + 38);
    const local = buf.readUInt32LE(at + 42);
    const name = buf.subarray(at + 46, at + 46 + nameLen).toString('utf8');
    at += 46 + nameLen + extraLen + commentLen;
    if (flags & 1) throw new Error(`${name}: encrypted`);
    if (buf.readUInt32LE(local) !== 0x04034b50) throw new Error(`${name}: bad local header`);
    const lNameLen = buf.readUInt16LE(local + 26);
    const lExtraLen = buf.readUInt16LE(local + 28);
    if (buf.subarray(local + 30, local + 30 + lNameLen).toString('utf8') !== name) throw new Error(`${name}: local name differs`);
    if (buf.readUInt32LE(local + 14) !== crc || buf.readUInt32LE(local + 18) !== csize) throw new Error(`${name}: local header differs`);
    const start = local + 30 + lNameLen + lExtraLen;
    const raw = buf.subarray(start, start + csize);
    let data;
    if (method === 0) data = Buffer.from(raw);
    else if (method === 8) data = zlib.inflateRawSync(raw);
    else throw new Error(`${name}: method ${method}`);
    if (data.length !== usize) throw new Error(`${name}: size ${data.length}, header says ${usize}`);
    if (crc32(data) !== crc) throw new Error(`${name}: CRC mismatch`);
    entries.push({ name, data, method, unixMode: madeBy === 3 ? external >>> 16 : null });
  }
  return entries;
}

module.exports = { readZip };
