// Serves a folder of static files on this machine only, for trying the web
// build and for its browser tests. Any static host does the same.
//   node scripts/web-serve.mjs FOLDER [PORT] [BASE]
// PORT 0 takes any free one; BASE (such as /games/poprange/) serves the
// folder under that path, as a host that keeps several sites would. Prints
// the address on the first line once it listens. Every answer carries the
// strict Content-Security-Policy that docs/web.md gives hosts, so the page
// is tried as it will be served.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

export const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; " +
  "base-uri 'self'";

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8000);
const base = ('/' + (process.argv[4] || '') + '/').replace(/\/+/g, '/');

async function answer(request, response) {
  let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  if (!path.startsWith(base)) {
    response.writeHead(path + '/' === base ? 301 : 404, { Location: base }).end();
    return;
  }
  path = path.slice(base.length - 1);
  let file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  try {
    if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
    const body = await readFile(file);
    response.writeHead(200, {
      'Content-Type': types[extname(file).toLowerCase()] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Content-Security-Policy': policy,
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not here\n');
  }
}

function refuse(text) {
  console.error(`web-serve: ${text}`);
  process.exit(1);
}

if (!Number.isInteger(port) || port < 0 || port > 65535)
  refuse(`"${process.argv[3]}" is no port: give a number from 1024 to 65535, or 0 for any free one.`);

const server = createServer((request, response) => {
  answer(request, response).catch(() => response.writeHead(500).end());
});
// Said in words: the usual one is a server left running on the same port.
const another = port === 8000 ? 8001 : 8000;
server.on('error', (error) => {
  if (error.code === 'EADDRINUSE')
    refuse(`port ${port} is taken: another program (perhaps this page, served before) listens on it. ` +
           `Choose another port, for example ./build.sh web ${another}, or 0 for any free one.`);
  if (error.code === 'EACCES')
    refuse(`port ${port} needs the administrator's rights. Choose one from 1024 up, for example ./build.sh web ${another}.`);
  refuse(`cannot serve on port ${port}: ${error.message}`);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}${base}`);
});
