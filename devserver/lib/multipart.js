'use strict';
// Reads the parts of a multipart/form-data body: the uploader's single "file" part with its
// file name. Only what the body says is trusted as bytes; names are plain text.

const BOUNDARY = /(?:^|;)\s*boundary=(?:"([^"]{1,70})"|([^\s;"]{1,70}))/i;

function boundaryOf(contentType) {
  if (typeof contentType !== 'string' || !/^multipart\/form-data\s*;/i.test(contentType)) return null;
  const m = BOUNDARY.exec(contentType);
  return m ? m[1] ?? m[2] : null;
}

function parseHeaders(text) {
  const headers = {};
  for (const line of text.split('\r\n')) {
    const colon = line.indexOf(':');
    if (colon <= 0) continue;
    headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return headers;
}

function dispositionValue(disposition, key) {
  const m = new RegExp(`(?:^|;)\\s*${key}="([^"]*)"`, 'i').exec(disposition ?? '');
  return m ? m[1] : null;
}

// The parts of body: [{name, filename, type, data}], or null when the body is not the
// multipart form its content type announces.
function parseMultipart(contentType, body) {
  const boundary = boundaryOf(contentType);
  if (!boundary || !Buffer.isBuffer(body)) return null;
  const delimiter = Buffer.from(`--${boundary}`, 'latin1');
  const parts = [];
  let at = body.indexOf(delimiter);
  if (at < 0) return null;
  for (;;) {
    at += delimiter.length;
    if (body.slice(at, at + 2).toString('latin1') === '--') return parts;
    if (body.slice(at, at + 2).toString('latin1') !== '\r\n') return null;
    const headEnd = body.indexOf('\r\n\r\n', at + 2, 'latin1');
    if (headEnd < 0) return null;
    const headers = parseHeaders(body.slice(at + 2, headEnd).toString('utf8'));
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n', 'latin1'), delimiter]), headEnd + 4);
    if (next < 0) return null;
    parts.push({
      name: dispositionValue(headers['content-disposition'], 'name'),
      filename: dispositionValue(headers['content-disposition'], 'filename'),
      type: headers['content-type'] ?? '',
      data: body.slice(headEnd + 4, next),
    });
    at = next + 2;
  }
}

module.exports = { parseMultipart, boundaryOf };
