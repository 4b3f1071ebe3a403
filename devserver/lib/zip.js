'use strict';
// Writes zip archives: each entry deflated (or stored when deflating does not make it
// smaller), with the local headers, the central directory and its end record written by
// hand. Entries are plain files with relative names; the archive is the same bytes for
// the same entries (a fixed time stamp), so its size is stable across restarts.

const zlib = require('zlib');
const { crc32 } = require('./crc32');

// 2020-01-01 00:00:00 in the MS-DOS form of the headers.
const DOS_TIME = 0;
const DOS_DATE = ((2020 - 1980) << 9) | (1 << 5) | 1;

// True when `name` is a relative file path that stays inside the folder it is unpacked
// into: "/"-separated, no empty, "." or ".." segment, no backslash, colon or control
// character, and not a folder (no trailing "/").
function isSafeEntryName(name) {
  if (typeof name !== 'string' || name === '' || name.length > 0xffff) return false;
  if (/[\\:\u0000-\u001f\u007f]/.test(name)) return false;
  return name.split('/').every((s) => s !== '' && s !== '.' && s !== '..');
}

// makeZip([{name, data: Buffer}, …]) → Buffer. Throws on an unsafe or repeated name.
function makeZip(entries) {
  const locals = [];
  const centrals = [];
  const seen = new Set();
  let offset = 0;
  for (const { name, data } of entries) {
    if (!isSafeEntryName(name)) throw new Error(`unsafe zip entry name ${JSON.stringify(name)}`);
    if (seen.has(name)) throw new Error(`zip entry ${name} is listed twice`);
    seen.add(name);
    const nameBytes = Buffer.from(name, 'utf8');
    const deflated = zlib.deflateRawSync(data, { level: 9 });
    const stored = deflated.length >= data.length;
    const body = stored ? data : deflated;
    const crc = crc32(data);
    if (offset + 30 + nameBytes.length + body.length > 0xffffffff) throw new Error('zip archive too large');

    // The fields the local header (from 4) and the central directory's record (from 6) share.
    const shared = (header, at) => {
      header.writeUInt16LE(20, at); // version needed: 2.0
      header.writeUInt16LE(0x0800, at + 2); // names are UTF-8
      header.writeUInt16LE(stored ? 0 : 8, at + 4);
      header.writeUInt16LE(DOS_TIME, at + 6);
      header.writeUInt16LE(DOS_DATE, at + 8);
      header.writeUInt32LE(crc, at + 10);
      header.writeUInt32LE(body.length, at + 14);
      header.writeUInt32LE(data.length, at + 18);
      header.writeUInt16LE(nameBytes.length, at + 22);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    shared(local, 4);
    local.writeUInt16LE(0, 28);
    locals.push(local, nameBytes, body);

    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE((3 << 8) | 20, 4); // made by: Unix, 2.0 (so the mode below is read)
    shared(central, 6);
    // extra 30, comment 32, disk 34, internal attributes 36: all 0
    central.writeUInt32LE((0o100644 << 16) >>> 0, 38); // a regular file, rw-r--r--
    central.writeUInt32LE(offset, 42);
    centrals.push(central, nameBytes);

    offset += 30 + nameBytes.length + body.length;
  }
  if (entries.length > 0xffff) throw new Error('too many zip entries');
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

module.exports = { makeZip, isSafeEntryName };
