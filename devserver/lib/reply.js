'use strict';
// What a handler may answer. A plain object is sent as JSON; the other kinds of reply
// (the plain-text resource list, image bytes, web pages) are made with these helpers.

class Reply {
  constructor(status, type, body, headers = {}) {
    this.status = status;
    this.type = type;
    this.body = Buffer.isBuffer(body) ? body : Buffer.from(String(body), 'utf8');
    this.headers = headers;
  }
}

const json = (value) => new Reply(200, 'application/json; charset=utf-8', JSON.stringify(value));
const text = (body, type = 'text/plain; charset=utf-8') => new Reply(200, type, body);
const bytes = (body, type = 'application/octet-stream') => new Reply(200, type, body);
const html = (body) => new Reply(200, 'text/html; charset=utf-8', body);
const status = (code, message) => new Reply(code, 'text/plain; charset=utf-8', message);

function escapeHtml(value) {
  return String(value).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

module.exports = { Reply, json, text, bytes, html, status, escapeHtml };
