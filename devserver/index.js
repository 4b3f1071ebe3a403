#!/usr/bin/env node
'use strict';
// node devserver --port N --data DIR [--art DIR] [--lifetime SECONDS] [--silence SECONDS] [--fresh]
// Starts the development server on 127.0.0.1:N (0 = a free port) with the state seeded from
// DIR, and prints "port <N> <base URL>" as its first line on stdout. A damaged store, or a
// missing or empty one in a folder served before, stops the start; --fresh sets the store
// aside and begins a new world on purpose. --silence: how long a town keeps a player who
// sends nothing (30 s); a test whose games run on their own clock, slower than the wall's on
// a busy machine, gives them longer.

const path = require('path');
const { createApp } = require('./lib/app');

function usage(message) {
  process.stderr.write(`${message}\nusage: node devserver --port N --data DIR [--art DIR] [--lifetime SECONDS] [--silence SECONDS] [--fresh]\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const args = { port: 0, data: path.join(__dirname, 'data'), art: null, lifetime: 0, silence: 30, fresh: false };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i];
    if (key === '--fresh') {
      args.fresh = true;
      continue;
    }
    const value = argv[i + 1];
    if (!['--port', '--data', '--art', '--lifetime', '--silence'].includes(key)) usage(`unknown argument ${key}`);
    if (value === undefined) usage(`${key} needs a value`);
    i++;
    if (key === '--data') args.data = path.resolve(value);
    else if (key === '--art') args.art = path.resolve(value);
    else if (!/^[0-9]+$/.test(value)) usage(`${key} needs a number`);
    else args[key.slice(2)] = Number(value);
  }
  if (args.port > 65535) usage('--port must be 0..65535');
  if (args.silence < 1) usage('--silence must be 1 or more');
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  let app;
  try {
    app = createApp({ dataDir: args.data, artDir: args.art, fresh: args.fresh, townSilenceMs: args.silence * 1000 });
  } catch (e) {
    process.stderr.write(`devserver: ${e.message}\n`);
    process.exit(1);
  }
  if (app.state.store.setAside) app.log.info(`started fresh: the old store is kept as ${app.state.store.setAside}`);
  const port = await app.listen(args.port);
  process.stdout.write(`port ${port} ${app.baseUrl()}\n`);
  app.log.info(`room socket ${app.roomSocketUrl()}, area sockets ${app.areaSocketUrl('<town_id>', '<channel_no>')}`);

  let stopping = false;
  const stop = (why) => {
    if (stopping) return;
    stopping = true;
    app.log.info(`stopping (${why})`);
    app.close().then(() => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
  // A server left behind by an interrupted test run still goes away by itself.
  if (args.lifetime > 0) setTimeout(() => stop('lifetime over'), args.lifetime * 1000).unref();
}

main().catch((e) => {
  process.stderr.write(`devserver: ${e && e.stack ? e.stack : e}\n`);
  process.exit(1);
});
