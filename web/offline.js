// The page's service worker: it keeps the page's files, so that a page
// once visited opens with no network, and New game, which loads the page
// again, starts a game. Each file comes from the server while there is
// one, asked again past the browser's own cache, so that a new release is
// never hidden behind an old copy; each file that comes is kept, whole,
// over the copy before it, and the copy answers only when there is no
// network.
'use strict';

const kept = 'labirint';
const files = ['page.js', 'labirint.js', 'labirint.wasm', 'xterm.js', 'xterm.css', 'addon-fit.js'];
// The page itself, kept under the address it was opened by ('./' or
// 'index.html'), and found under either with no network.
const pageNames = ['./', 'index.html'];

async function pageAddress() {
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const opened = windows.map((client) => new URL(client.url)).find((url) => url.origin === self.location.origin);
  return opened ? opened.pathname : './';
}

// The page has just loaded each file: the browser's own cache, where the
// server allows it, spares a second download.
self.addEventListener('install', (event) => {
  event.waitUntil(
    Promise.all([caches.open(kept), pageAddress()])
      .then(([cache, page]) =>
        cache.addAll([page, ...files].map((file) => new Request(file, { cache: 'force-cache' }))),
      )
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function keptCopy(request) {
  const copy = await caches.match(request, { ignoreSearch: true });
  if (copy || request.mode !== 'navigate') {
    return copy;
  }
  for (const name of pageNames) {
    const page = await caches.match(name);
    if (page) {
      return page;
    }
  }
  return undefined;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    fetch(request, { cache: 'no-cache' })
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(kept).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() => keptCopy(request).then((copy) => copy || Response.error())),
  );
});
