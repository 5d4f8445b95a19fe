// The peer of the render service in the benchmark: what a site would run
// instead, a small Node service of the same shape on DiceBear and resvg,
// drawing the Lorelei style to PNG.
//
//   node peer_service.mjs --port N [--workers N]
//
// GET /v1/avatar.png?seed=TEXT[&size=N] answers the PNG; /healthz answers ok.
// With --workers above 1 the requests are spread over that many processes
// (Node's cluster module), one per core, as such a service is deployed.
import cluster from 'node:cluster';
import http from 'node:http';

import { createAvatar } from '@dicebear/core';
import * as lorelei from '@dicebear/lorelei';
import { Resvg } from '@resvg/resvg-js';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const port = Number(option('--port', '8090'));
const workers = Number(option('--workers', '1'));

function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://peer');
    if (url.pathname === '/healthz') {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end('ok\n');
      return;
    }
    const seed = url.searchParams.get('seed');
    const size = Number(url.searchParams.get('size') ?? '1024');
    if (url.pathname !== '/v1/avatar.png' || !seed || !(size >= 16 && size <= 2048)) {
      res.writeHead(400, { 'Content-Type': 'application/json' });
      res.end('{"error":"bad request"}\n');
      return;
    }
    const svg = createAvatar(lorelei, { seed, size }).toString();
    const png = new Resvg(svg, { fitTo: { mode: 'width', value: size } }).render().asPng();
    res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': png.length });
    res.end(png);
  });
  server.keepAliveTimeout = 60000;
  server.listen(port, '127.0.0.1');
}

if (workers > 1 && cluster.isPrimary) {
  for (let i = 0; i < workers; i++) cluster.fork();
  const stop = () => {
    for (const w of Object.values(cluster.workers)) w.kill();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  console.log(`peer: listening on http://127.0.0.1:${port} (${workers} workers)`);
} else {
  serve();
  if (workers <= 1) console.log(`peer: listening on http://127.0.0.1:${port} (1 process)`);
}
