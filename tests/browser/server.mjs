// A static file server for the built site, on a port the system picks, so
// that tests running side by side never fight over one. The page needs a
// real http origin: the game's WebAssembly is streamed, which a file: URL
// does not allow, and streaming needs the application/wasm type.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The site the tests and the figures are about: LABIRINT_SITE, or the web
// preset's output.
export function siteFolder() {
  return resolve(repository, process.env.LABIRINT_SITE || join('build', 'web'));
}

// Options, each naming files by their path in the site ('page.js'):
// `missing`, answered 404 as a server without them would; `held`, answered
// only once release() is called, as over a slow network, with asked(name)
// settling when the page has asked for one; `headers`, sent with every file;
// `cacheable`, each file sent as python3 -m http.server sends it, with a
// Last-Modified long past and no Cache-Control, which lets a browser keep
// it a while without asking again. requests(name) counts the asks.
export async function serveSite(root = siteFolder(), { missing = [], held = [], headers = {}, cacheable = false } = {}) {
  const base = resolve(root);
  let release;
  const released = new Promise((done) => {
    release = done;
  });
  const askedFor = new Map();
  const counts = new Map();
  const asked = (name) => {
    if (!askedFor.has(name)) {
      let done;
      askedFor.set(name, Object.assign(new Promise((settle) => (done = settle)), { done }));
    }
    return askedFor.get(name);
  };
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403).end();
      return;
    }
    const name = file.slice(base.length + 1);
    asked(name).done();
    counts.set(name, (counts.get(name) || 0) + 1);
    if (held.includes(name)) {
      await released;
    }
    try {
      if (missing.includes(name)) {
        throw new Error(`${name} left out`);
      }
      const body = await readFile(file);
      // Every load is a cold one, unless asked otherwise: a cached file
      // would hide what the page costs a player who comes for the first time.
      const freshness = cacheable
        ? { 'Last-Modified': new Date(Date.UTC(2020, 0, 1)).toUTCString() }
        : { 'Cache-Control': 'no-store' };
      response.writeHead(200, {
        ...headers,
        ...freshness,
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', done);
  });
  const { port } = server.address();
  return {
    root: base,
    url: `http://127.0.0.1:${port}/`,
    release,
    asked,
    requests: (name) => counts.get(name) || 0,
    // Connections kept alive are cut too: the site is gone at once.
    close: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
  };
}
