'use strict';
// A second player in a town channel for the chat suites that run against the development
// server: connects the area socket of <town>/<channel> as the player, enters at point 1,
// keeps the player present with "live:" and prints "entered" once the relay has answered.
// Ends, letting the socket go, when its standard input closes.
//   node area_peer.js <server base URL> <user id> <password> <town> <channel>
const path = require('path');
const { SioClient } = require(path.join(__dirname, '..', '..', '..', 'devserver', 'test', 'support', 'sio-client.js'));

async function main() {
  const [base, user, password, town, channel] = process.argv.slice(2);
  const c = await SioClient.connect(`${base}area/${town}/${channel}`, { user_master_id: user, password });
  await c.next({ timeoutMs: 10000 });  // connection_ok
  c.emit('user_auth', [Number(user)]);
  await c.next({ timeoutMs: 10000 });  // user_auth_ok
  c.emit('town_command', { command: `enter:${user},${town},${channel},1` });
  for (;;) {
    const e = await c.next({ timeoutMs: 10000 });
    if (e.event === 'town_command' && e.payload.command.startsWith(`enter:${user},`)) break;
  }
  process.stdout.write('entered\n');
  const live = setInterval(() => c.emit('town_command', { command: 'live:' }), 5000);
  process.stdin.resume();
  process.stdin.on('end', () => {
    clearInterval(live);
    c.close();
    process.exit(0);
  });
}

main().catch((e) => {
  process.stderr.write(`area_peer: ${e && e.stack ? e.stack : e}\n`);
  process.exit(1);
});
