'use strict';
// One line per event on stderr (stdout carries only the start line). Payloads are shown
// through describe(), which hides every "password" value and cuts long texts.

const HIDDEN = '<hidden>';

function redact(value, depth = 0) {
  if (depth > 8) return '…';
  if (Array.isArray(value)) return value.map((v) => redact(v, depth + 1));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = /password/i.test(k) ? HIDDEN : redact(v, depth + 1);
    return out;
  }
  return value;
}

function describe(value, limit = 200) {
  let text;
  try {
    text = value === undefined ? 'undefined' : JSON.stringify(redact(value));
  } catch {
    text = String(value);
  }
  if (text === undefined) text = typeof value;
  return text.length > limit ? `${text.slice(0, limit)}…` : text;
}

// A logger writing to `sink` (a function taking one line); the default writes to stderr.
function createLog(sink) {
  const write = sink || ((line) => process.stderr.write(`${line}\n`));
  const at = (level) => (message) => write(`${new Date().toISOString()} ${level} ${message}`);
  return { info: at('info'), warn: at('warn'), error: at('error') };
}

module.exports = { createLog, describe, redact, HIDDEN };
