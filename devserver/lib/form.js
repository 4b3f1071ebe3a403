'use strict';
// Form bodies and query strings as the game writes them: key=value pairs joined by "&".
// Bodies often start with "&", some carry the version pair twice, and values are mostly
// raw. So: empty pairs are skipped, a pair splits at its first "=", the first occurrence
// of a key wins, and only %XX is decoded ("+" stays a plus sign).

class MalformedForm extends Error {}

const HEX = /^[0-9A-Fa-f]{2}$/;
const utf8 = new TextDecoder('utf-8', { fatal: true });

// Decodes one key or value given as a latin1 string (one char per byte), so raw UTF-8
// bytes pass through and %XX escapes become bytes; the result must be valid UTF-8.
function decodeComponent(text) {
  const bytes = Buffer.allocUnsafe(text.length);
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x25) {
      const hex = text.slice(i + 1, i + 3);
      if (!HEX.test(hex)) throw new MalformedForm(`bad percent escape at ${i}`);
      bytes[n++] = parseInt(hex, 16);
      i += 2;
    } else {
      bytes[n++] = c;
    }
  }
  try {
    return utf8.decode(bytes.subarray(0, n));
  } catch {
    throw new MalformedForm('not UTF-8');
  }
}

// Parses the pairs of `text` (a latin1 string of the raw bytes) into `into`, keeping keys
// already present. Throws MalformedForm on a bad escape, bad UTF-8 or an empty key.
function parseInto(into, text) {
  for (const pair of text.split('&')) {
    if (pair === '') continue;
    const eq = pair.indexOf('=');
    const key = decodeComponent(eq < 0 ? pair : pair.slice(0, eq));
    const value = eq < 0 ? '' : decodeComponent(pair.slice(eq + 1));
    if (key === '') throw new MalformedForm('empty key');
    if (!(key in into)) into[key] = value;
  }
  return into;
}

// One map of the query's and the body's keys (the query read first). `body` is a Buffer.
function parseRequestForm(query, body) {
  const params = Object.create(null);
  parseInto(params, query);
  if (body && body.length) parseInto(params, body.toString('latin1'));
  return params;
}

// The version pair both client layers append ("&application_version=1.01&os=android");
// absent on the analytics poster, the web pages and the file fetches.
function versionOf(params) {
  return {
    application_version: params.application_version ?? null,
    os: params.os ?? null,
  };
}

module.exports = { MalformedForm, decodeComponent, parseInto, parseRequestForm, versionOf };
