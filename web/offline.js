// The page's service worker: it keeps the page's files, so that a page
// once visited opens with no network, and New game, which loads the page
// again, starts a game. Each file comes from the network while there is
// one, so that a new release is never hidden behind an old copy; the copy
// kept answers only when the network does not.
'use strict';

const kept = 'labirint';
const files = [
  './',
  'index.html',
  'page.js',
  'labirint.js',
  'labirint.wasm',
  'xterm.js',
  'xterm.css',
  'addon-fit.js',
];

// The page has just loaded each file: the browser's own cache, where the
// server allows it, spares a second download.
self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(kept)
      .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'force-cache' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// A file the same as the copy kept is not written again: each visit would
// otherwise rewrite the whole page into the cache.
const sameFile = (a, b) =>
  ['content-length', 'last-modified', 'etag'].every((name) => a.headers.get(name) === b.headers.get(name));

async function keepIfNew(request, response) {
  const cache = await caches.open(kept);
  const copy = await cache.match(request, { ignoreSearch: true });
  if (!copy || !sameFile(copy, response)) {
    await cache.put(request, response);
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          event.waitUntil(keepIfNew(request, response.clone()));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((copy) => copy || Response.error()),
      ),
  );
});
