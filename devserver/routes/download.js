'use strict';
// "download/": the resource list. The files it names are served under app.filesUrl(): the
// pictures and archives the server makes (lib/resources.js), the generated art set (--art)
// and the files of <data>/files/.

const path = require('path');
const { createResources } = require('../lib/resources');
const reply = require('../lib/reply');

module.exports = {
  init(app) {
    app.resources = createResources({
      filesDir: app.filesDir,
      artDir: app.artDir,
      manifestFile: path.join(app.state.dataDir, 'resources.json'),
      log: app.log,
    });
    app.madeFile = (rel) => app.resources.read(rel);
  },
  routes: [
    {
      // GET "download/dl_list.php?zip_mode=<0|1>" (+ the version pair). zip_mode 1 lists the
      // nine first-run archives, 0 the files themselves. Never a control reply: the client
      // would store it as its list.
      path: 'download/dl_list.php',
      auth: 'public',
      kind: 'text',
      handler(ctx) {
        const mode = ctx.params.zip_mode;
        if (mode !== '0' && mode !== '1') return reply.status(400, 'zip_mode must be 0 or 1');
        return reply.text(ctx.app.resources.listText(Number(mode), ctx.app.filesUrl()));
      },
    },
  ],
};
