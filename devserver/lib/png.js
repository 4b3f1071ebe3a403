'use strict';
// Placeholder pictures: an RGBA PNG of a given size, transparent except for one filled
// shape (an ellipse or a rectangle) in one colour, encoded with the built-in zlib.

const zlib = require('zlib');
const { crc32 } = require('./crc32');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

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

module.exports = { placeholderPng, SIGNATURE };
