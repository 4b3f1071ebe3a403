// The socket.io peer of the network tests, started per test on a free loopback port.
//
//   node sio_peer.js '<options JSON>'
//
// Prints one JSON line {"port": N} once listening, then a JSON line for everything the
// tests may want to see (connections, disconnects, raw frames). Reads JSON commands,
// one per line, from standard input, and exits when standard input closes.
//
// Options: {"tls": {"key": path, "cert": path}, "pingInterval": ms, "pingTimeout": ms}
// for the socket.io server, or {"raw": {...}} for a bare WebSocket peer that plays a
// scripted Engine.IO conversation (for frames a real server never sends).
'use strict';

const fs = require('fs');
const http = require('http');
const https = require('https');
const readline = require('readline');

const options = JSON.parse(process.argv[2] || '{}');
const say = (obj) => process.stdout.write(JSON.stringify(obj) + '\n');

const httpServer = options.tls
  ? https.createServer({ key: fs.readFileSync(options.tls.key), cert: fs.readFileSync(options.tls.cert) })
  : http.createServer();

let io = null;
if (options.raw) {
  startRaw(options.raw);
} else {
  startSocketIo();
}

function startSocketIo() {
  const { Server } = require('socket.io');
  io = new Server(httpServer, {
    pingInterval: options.pingInterval || 25000,
    pingTimeout: options.pingTimeout || 20000,
  });

  const wire = (nsp) => {
    nsp.on('connection', (socket) => {
      say({ connection: nsp.name, id: socket.id, auth: socket.handshake.auth, query: socket.handshake.query.room || null });
      socket.emit('welcome', { auth: socket.handshake.auth, nsp: nsp.name });
      // Sends back every argument it got, unchanged.
      socket.on('echo', (...args) => socket.emit('echo', ...args));
      // Tells what kind of value the first argument arrived as.
      socket.on('kinds', (...args) => {
        const a = args[0];
        const kind = (v) => (Array.isArray(v) ? 'array' : v === null ? 'null' : typeof v);
        socket.emit('kinds', { count: args.length, kind: kind(a), first: Array.isArray(a) ? kind(a[0]) : null, value: a === undefined ? null : a });
      });
      socket.on('burst', (arg) => { for (let i = 0; i < arg.count; i++) socket.emit('seq', { i }); });
      socket.on('no_args', () => socket.emit('empty'));
      socket.on('two_args', () => socket.emit('pair', { first: true }, { second: true }));
      socket.on('send_message', (arg) => socket.send(arg));
      socket.on('broadcast', (arg) => nsp.emit('news', arg));
      socket.on('kick', () => socket.disconnect(true));
      socket.on('disconnect', (reason) => say({ disconnect: nsp.name, id: socket.id, reason }));
    });
  };
  wire(io.of('/'));
  wire(io.of('/room'));
  const secure = io.of('/secure');
  secure.use((socket, next) => {
    const a = socket.handshake.auth || {};
    if (a.user_master_id === '12345' && a.password === 'pw') next();
    else next(new Error('bad credential'));
  });
  wire(secure);
}

// A bare WebSocket peer: sends the open packet (options.open, or a default one),
// acknowledges the namespace connect unless ackConnect is false, then sends the frames
// of options.frames; reports every frame it receives and how the connection closed.
function startRaw(raw) {
  const { WebSocketServer } = require('ws');
  const wss = new WebSocketServer({ server: httpServer, path: '/socket.io/' });
  wss.on('connection', (ws, req) => {
    say({ rawConnection: req.url });
    ws.on('message', (data, isBinary) => {
      const text = data.toString();
      say({ received: text, binary: isBinary });
      if (text.startsWith('40') && raw.ackConnect !== false) {
        ws.send('40{"sid":"raw"}');
        for (const frame of raw.frames || []) ws.send(frame);
      }
    });
    ws.on('close', (code) => say({ closed: code }));
    const open = raw.open !== undefined ? raw.open
      : '0' + JSON.stringify({ sid: 'raw', upgrades: [], pingInterval: raw.pingInterval || 25000, pingTimeout: raw.pingTimeout || 20000, maxPayload: 1000000 });
    if (open !== null) ws.send(open);
    for (const frame of raw.beforeConnect || []) ws.send(frame);
  });
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (!line.trim()) return;
  const cmd = JSON.parse(line);
  if (cmd.cmd === 'shutdown') {
    if (io) io.close(); else httpServer.close();
    say({ shutdown: true });
  } else if (cmd.cmd === 'exit') {
    process.exit(0);
  } else if (cmd.cmd === 'emit') {
    io.of(cmd.nsp || '/').emit(cmd.event, ...(cmd.args || []));
  }
}).on('close', () => process.exit(0));

httpServer.listen(0, '127.0.0.1', () => say({ port: httpServer.address().port }));
