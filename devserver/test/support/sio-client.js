'use strict';
// A small Socket.IO client for the tests: Engine.IO 4 over a WebSocket, with Node's built-in
// modules only. It speaks to one namespace (the URL's path), as the game's client does, and
// queues what arrives so a test can await events in order.

const crypto = require('crypto');
const http = require('http');
const { STALL_MS } = require('./waits');

class ConnectError extends Error {}

function encodeFrame(opcode, payload) {
  const data = Buffer.from(payload);
  const mask = crypto.randomBytes(4);
  let header;
  if (data.length < 126) {
    header = Buffer.from([0x80 | opcode, 0x80 | data.length]);
  } else if (data.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = 0x80 | opcode;
    header[1] = 0x80 | 126;
    header.writeUInt16BE(data.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x80 | opcode;
    header[1] = 0x80 | 127;
    header.writeBigUInt64BE(BigInt(data.length), 2);
  }
  const masked = Buffer.alloc(data.length);
  for (let i = 0; i < data.length; i++) masked[i] = data[i] ^ mask[i % 4];
  return Buffer.concat([header, mask, masked]);
}

class SioClient {
  constructor(socket, namespace) {
    this.socket = socket;
    this.namespace = namespace;
    this.buffer = Buffer.alloc(0);
    this.fragments = [];
    this.queue = []; // [event, payload] not yet taken by next()
    this.waiters = [];
    this.closed = false;
    this.onConnectReply = null;
    socket.on('data', (chunk) => this.onData(chunk));
    socket.on('close', () => this.onClosed());
    socket.on('error', () => this.onClosed());
  }

  // Opens url ("http://127.0.0.1:P/room") and connects its namespace with `auth`. Resolves
  // the client once the server accepted; rejects with ConnectError on a connect error, and
  // when the server stays silent for the stall limit.
  static connect(url, auth, { timeoutMs = STALL_MS } = {}) {
    const u = new URL(url);
    const namespace = u.pathname === '' ? '/' : u.pathname;
    return new Promise((resolve, reject) => {
      const key = crypto.randomBytes(16).toString('base64');
      const req = http.request({
        host: u.hostname,
        port: u.port,
        path: '/socket.io/?EIO=4&transport=websocket',
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key, 'Sec-WebSocket-Version': '13' },
      });
      const timer = setTimeout(() => {
        req.destroy();
        reject(new Error(`connect to ${url} timed out`));
      }, timeoutMs);
      req.on('error', (e) => {
        clearTimeout(timer);
        reject(e);
      });
      req.on('response', (res) => {
        clearTimeout(timer);
        res.resume();
        reject(new Error(`no WebSocket upgrade: HTTP ${res.statusCode}`));
      });
      req.on('upgrade', (res, socket, head) => {
        const accept = crypto.createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
        if (res.headers['sec-websocket-accept'] !== accept) {
          socket.destroy();
          clearTimeout(timer);
          reject(new Error('bad Sec-WebSocket-Accept'));
          return;
        }
        const client = new SioClient(socket, namespace);
        client.onConnectReply = (error) => {
          clearTimeout(timer);
          if (error) {
            client.close();
            reject(new ConnectError(error));
          } else resolve(client);
        };
        client.onClosedBeforeConnect = () => {
          clearTimeout(timer);
          reject(new Error('closed before the namespace connected'));
        };
        client.auth = auth;
        if (head && head.length) client.onData(head);
      });
      req.end();
    });
  }

  prefix() {
    return this.namespace === '/' ? '' : `${this.namespace},`;
  }

  sendText(text) {
    if (!this.closed) this.socket.write(encodeFrame(0x1, text));
  }

  // Emits `event` with the given arguments (JSON values), as a client emit does.
  emit(event, ...args) {
    this.sendText(`42${this.prefix()}${JSON.stringify([event, ...args])}`);
  }

  // Resolves the next received event as {event, payload}; rejects when the connection closes
  // first, or after timeoutMs (the stall limit unless a test looks for silence).
  next({ timeoutMs = STALL_MS } = {}) {
    if (this.queue.length) return Promise.resolve(this.queue.shift());
    if (this.closed) return Promise.reject(new Error('connection closed'));
    return new Promise((resolve, reject) => {
      const waiter = {
        resolve: (v) => {
          clearTimeout(waiter.timer);
          resolve(v);
        },
        reject: (e) => {
          clearTimeout(waiter.timer);
          reject(e);
        },
      };
      waiter.timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        reject(new Error('no event in time'));
      }, timeoutMs);
      waiter.timer.unref();
      this.waiters.push(waiter);
    });
  }

  // Resolves once the server has disconnected the namespace or closed the connection.
  whenDisconnected({ timeoutMs = STALL_MS } = {}) {
    if (this.closed || this.disconnected) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('still connected')), timeoutMs);
      timer.unref();
      this.onDisconnect = () => {
        clearTimeout(timer);
        resolve();
      };
    });
  }

  close() {
    if (this.closed) return;
    try {
      this.socket.write(encodeFrame(0x8, Buffer.alloc(0)));
    } catch {
      // already gone
    }
    this.socket.destroy();
    this.onClosed();
  }

  onClosed() {
    if (this.closed) return;
    this.closed = true;
    if (this.onConnectReply && this.onClosedBeforeConnect) this.onClosedBeforeConnect();
    for (const w of this.waiters.splice(0)) w.reject(new Error('connection closed'));
    if (this.onDisconnect) this.onDisconnect();
  }

  onData(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      if (this.buffer.length < 2) return;
      const fin = (this.buffer[0] & 0x80) !== 0;
      const opcode = this.buffer[0] & 0x0f;
      let len = this.buffer[1] & 0x7f;
      let offset = 2;
      if (len === 126) {
        if (this.buffer.length < 4) return;
        len = this.buffer.readUInt16BE(2);
        offset = 4;
      } else if (len === 127) {
        if (this.buffer.length < 10) return;
        len = Number(this.buffer.readBigUInt64BE(2));
        offset = 10;
      }
      if (this.buffer.length < offset + len) return;
      const payload = this.buffer.subarray(offset, offset + len);
      this.buffer = this.buffer.subarray(offset + len);
      if (opcode === 0x8) {
        this.close();
        return;
      }
      if (opcode === 0x9) {
        this.socket.write(encodeFrame(0xa, payload));
        continue;
      }
      if (opcode === 0x0 || opcode === 0x1) {
        this.fragments.push(payload);
        if (fin) {
          const text = Buffer.concat(this.fragments).toString('utf8');
          this.fragments = [];
          this.onEnginePacket(text);
        }
      }
    }
  }

  onEnginePacket(text) {
    const type = text[0];
    if (type === '0') {
      // Engine open: connect the namespace with the auth object.
      this.sendText(`40${this.prefix()}${this.auth === undefined ? '' : JSON.stringify(this.auth)}`);
    } else if (type === '2') {
      this.sendText('3');
    } else if (type === '1') {
      this.close();
    } else if (type === '4') {
      this.onSocketPacket(text.slice(1));
    }
  }

  onSocketPacket(text) {
    const type = text[0];
    let rest = text.slice(1);
    const prefix = this.prefix();
    if (prefix) {
      if (!rest.startsWith(prefix)) return; // another namespace
      rest = rest.slice(prefix.length);
    }
    if (type === '0' || type === '4') {
      const reply = this.onConnectReply;
      this.onConnectReply = null;
      if (type === '0') this.sid = JSON.parse(rest).sid;
      if (reply) reply(type === '4' ? (JSON.parse(rest).message || 'connect error') : null);
    } else if (type === '1') {
      this.disconnected = true;
      for (const w of this.waiters.splice(0)) w.reject(new Error('namespace disconnected'));
      if (this.onDisconnect) this.onDisconnect();
    } else if (type === '2') {
      const [event, ...args] = JSON.parse(rest);
      const item = { event, payload: args[0], args };
      const waiter = this.waiters.shift();
      if (waiter) waiter.resolve(item);
      else this.queue.push(item);
    }
  }
}

module.exports = { SioClient, ConnectError };
