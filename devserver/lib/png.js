'use strict';
// Placeholder pictures: an RGBA PNG of a given size, transparent except for one filled
// shape (an ellipse or a rectangle) in one colour, encoded with the built-in zlib.

const zlib = require('zlib');
const { crc32 } = require('./crc32');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// One chunk: its length, type, data and CRC.
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(head.subarray(4), data), 0);
  return Buffer.concat([head, data, tail]);
}

// placeholderPng({width, height, box: [x, y, w, h], shape: "ellipse"|"rect", rgba: [r, g, b, a]})
function placeholderPng({ width, height, box = [0, 0, width, height], shape = 'rect', rgba }) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1 || width * height > 4096 * 4096) {
    throw new Error(`bad picture size ${width}x${height}`);
  }
  const [bx, by, bw, bh] = box;
  const stride = 1 + width * 4;
  const raw = Buffer.alloc(stride * height); // filter byte 0 ("none") on every row
  const cx = bx + bw / 2;
  const cy = by + bh / 2;
  const line = Buffer.alloc(width * 4);
  for (let x = 0; x < width; x++) line.set(rgba, x * 4);
  for (let y = 0; y < height; y++) {
    // The shape's pixels on this row: from x0 up to (not including) x1.
    let x0 = bx;
    let x1 = bx + bw;
    if (shape === 'ellipse') {
      const dy = (y + 0.5 - cy) / (bh / 2);
      if (bh <= 0 || dy * dy > 1) continue;
      const half = (bw / 2) * Math.sqrt(1 - dy * dy);
      x0 = Math.ceil(cx - half - 0.5);
      x1 = Math.floor(cx + half - 0.5) + 1;
    } else if (y < by || y >= by + bh) {
      continue;
    }
    x0 = Math.max(0, x0);
    x1 = Math.min(width, x1);
    if (x1 > x0) line.copy(raw, y * stride + 1 + x0 * 4, x0 * 4, x1 * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // colour type: RGBA
  // compression, filter and interlace methods: 0
  return Buffer.concat([
    SIGNATURE,
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Bits per pixel of each valid (colour type, bit depth) pair.
const PIXEL_BITS = {
  0: { 1: 1, 2: 2, 4: 4, 8: 8, 16: 16 },
  2: { 8: 24, 16: 48 },
  3: { 1: 1, 2: 2, 4: 4, 8: 8 },
  4: { 8: 16, 16: 32 },
  6: { 8: 32, 16: 64 },
};
// Adam7: [x start, y start, x step, y step] of each pass.
const ADAM7 = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

// The size of the decoded pixel data: rows of one filter byte and the packed pixels, per pass.
function rawSize(width, height, bits, interlaced) {
  const rowBytes = (w) => (w === 0 ? 0 : 1 + Math.ceil((w * bits) / 8));
  if (!interlaced) return rowBytes(width) * height;
  let total = 0;
  for (const [x0, y0, dx, dy] of ADAM7) {
    const w = Math.ceil((width - x0) / dx);
    const h = Math.ceil((height - y0) / dy);
    if (w > 0 && h > 0) total += rowBytes(w) * h;
  }
  return total;
}

// Checks that bytes are a whole PNG that decodes: the signature, every chunk's length and
// CRC, a valid header first, a palette where one is needed, the image data inflating to
// exactly the rows the header promises with a known filter on each, and the end chunk
// last. {width, height} when it does, null otherwise. maxSide bounds each side, so a small
// file cannot ask for a huge picture.
function decodePng(bytes, { maxSide = 4096 } = {}) {
  if (!Buffer.isBuffer(bytes) || bytes.length < SIGNATURE.length + 12 || !bytes.subarray(0, 8).equals(SIGNATURE)) return null;
  let at = 8;
  let header = null;
  let palette = false;
  let ended = false;
  const data = [];
  while (at + 12 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (length > bytes.length - at - 12) return null;
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (bytes.readUInt32BE(at + 8 + length) !== crc32(bytes.subarray(at + 4, at + 8), body)) return null;
    at += 12 + length;
    if (!header) {
      if (type !== 'IHDR' || length !== 13) return null;
      header = {
        width: body.readUInt32BE(0),
        height: body.readUInt32BE(4),
        depth: body[8],
        colour: body[9],
        interlaced: body[12] === 1,
      };
      if (body[10] !== 0 || body[11] !== 0 || body[12] > 1) return null;
      if (!PIXEL_BITS[header.colour] || !PIXEL_BITS[header.colour][header.depth]) return null;
      if (header.width < 1 || header.height < 1 || header.width > maxSide || header.height > maxSide) return null;
    } else if (type === 'PLTE') {
      palette = true;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      ended = true;
      break;
    }
  }
  if (!header || !ended || at !== bytes.length || data.length === 0) return null;
  if (header.colour === 3 && !palette) return null;
  const bits = PIXEL_BITS[header.colour][header.depth];
  const expected = rawSize(header.width, header.height, bits, header.interlaced);
  let raw;
  try {
    raw = zlib.inflateSync(Buffer.concat(data), { maxOutputLength: expected + 1 });
  } catch (e) {
    return null;
  }
  if (raw.length !== expected) return null;
  // Each row starts with its filter type, 0 to 4.
  const bpp = (w) => 1 + Math.ceil((w * bits) / 8);
  const passes = header.interlaced ? ADAM7 : [[0, 0, 1, 1]];
  let row = 0;
  for (const [x0, y0, dx, dy] of passes) {
    const w = Math.ceil((header.width - x0) / dx);
    const h = Math.ceil((header.height - y0) / dy);
    if (w <= 0 || h <= 0) continue;
    for (let y = 0; y < h; y++, row += bpp(w)) if (raw[row] > 4) return null;
  }
  return { width: header.width, height: header.height };
}

module.exports = { placeholderPng, decodePng, chunk, SIGNATURE };
